#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the first Solver.solve of a new JVM with the release jar alone: with an empty cache (the
# bundled library is copied out of the jar first) and with a warm one (the copy is checked against
# its hash and loaded), and, for comparison, with the library named by kestrovan.solver.library
# (loaded as it is). Prints the median of RUNS runs of each, in milliseconds, and the jar's size.
# Usage: bash bench/first-solve.sh RELEASE_JAR [RUNS]
set -euo pipefail
jar=$(realpath "$1")
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/classes" "$work/empty"
cat >"$work/src/FirstSolve.java" <<'JAVA'
import org.kestrovan.Model;
import org.kestrovan.Solver;

public class FirstSolve {
    public static void main(String[] args) {
        Model model = new Model();
        int x = model.addColumn(0, Double.POSITIVE_INFINITY, 1);
        int row = model.addRow(1, Double.POSITIVE_INFINITY);
        model.set(row, x, 1);
        long start = System.nanoTime();
        Solver.solve(model);
        System.out.println((System.nanoTime() - start) / 1e6);
    }
}
JAVA
javac -d "$work/classes" -cp "$jar" "$work/src/FirstSolve.java"
first() {
  env -u LD_LIBRARY_PATH java -Djava.library.path="$work/empty" -Dkestrovan.cache.dir="$1" "${@:2}" \
    -cp "$jar:$work/classes" FirstSolve
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
cold=$(for k in $(seq "$runs"); do first "$work/cold-$k"; done | median)
first "$work/warm" >/dev/null
warm=$(for k in $(seq "$runs"); do first "$work/warm"; done | median)
named=$(find "$work/warm" -name 'libkestrovan_solver.so' | head -n 1)
direct=$(for k in $(seq "$runs"); do first "$work/unused" -Dkestrovan.solver.library="$named"; done | median)
echo "jar: $(stat -c %s "$jar") bytes"
echo "first Solver.solve, empty cache: ${cold} ms (median of $runs)"
echo "first Solver.solve, warm cache:  ${warm} ms (median of $runs)"
echo "first Solver.solve, library named by -Dkestrovan.solver.library: ${direct} ms (median of $runs)"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Compiles a small program against an installed kestrovan.jar and runs it with
# no -D option naming a library, so org.kestrovan.Solver must find the installed
# libkestrovan_solver.so by itself; the program must print the optimum.
# Arguments: JAR [JVM options...]
set -euo pipefail
jar=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/InstalledSolve.java" <<'JAVA'
import org.kestrovan.Model;
import org.kestrovan.Solution;
import org.kestrovan.Solver;

public class InstalledSolve {
    public static void main(String[] args) {
        // max x + y, x + 2y <= 4, 3x + y <= 6: optimum 2.8 at (1.6, 1.2).
        Model m = new Model();
        m.addColumn(0, Double.POSITIVE_INFINITY, 1);
        m.addColumn(0, Double.POSITIVE_INFINITY, 1);
        m.addRow(Double.NEGATIVE_INFINITY, 4);
        m.addRow(Double.NEGATIVE_INFINITY, 6);
        m.set(0, 0, 1);
        m.set(0, 1, 2);
        m.set(1, 0, 3);
        m.set(1, 1, 1);
        m.setMaximize(true);
        Solution s = Solver.solve(m);
        System.out.printf("%s %.6f%n", s.status(), s.objective());
    }
}
JAVA
javac -d "$work" -cp "$jar" "$work/InstalledSolve.java"
(cd "$work" && java -Xcheck:jni -XX:+DisplayVMOutputToStderr "$@" -cp "$jar:$work" InstalledSolve) \
  >"$work/out" 2>"$work/err" || { cat "$work/out" "$work/err"; exit 1; }
[[ "$(cat "$work/out")" == "OPTIMAL 2.800000" ]] || { echo "unexpected output:"; cat "$work/out" "$work/err"; exit 1; }
[[ ! -s "$work/err" ]] || { cat "$work/err"; exit 1; }

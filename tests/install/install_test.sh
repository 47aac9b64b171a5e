#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary DESTDIR as the README says (stripped) and
# checks that both installed libraries carry no symbol table or debug info and
# that the installed jar finds them with no -D option: class kestrovan solves
# the example, and org.kestrovan.Solver a small model (solver_check.sh).
# Arguments: BUILD_DIR SOURCE_DIR PREFIX JNI_DIR JAVA_DIR (the last two relative to PREFIX).
set -euo pipefail
build=$1 source=$2 prefix=$3 jnidir=$4 javadir=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

DESTDIR="$work/root" cmake --install "$build" --strip >"$work/install.log"
root="$work/root$prefix"
lib="$root/$jnidir/libkestrovan.so"
solver_lib="$root/$jnidir/libkestrovan_solver.so"
jar="$root/$javadir/kestrovan.jar"
for file in "$lib" "$solver_lib" "$jar"; do
  [[ -f "$file" ]] || { echo "not installed: $file"; find "$work/root" -type f; exit 1; }
done
for file in "$lib" "$solver_lib"; do
  if sections=$(readelf -SW "$file" | grep -oE '\.(symtab|debug_[a-z_]+)'); then
    echo "installed library $file is not stripped: $(tr '\n' ' ' <<<"$sections")"; exit 1
  fi
done

# Solves the example and checks the report; extra arguments go to the JVM.
solve() {
  (cd "$work" && java -Xcheck:jni -XX:+DisplayVMOutputToStderr "$@" -jar "$jar" \
    "$source/examples/feed-mix.mps") >"$work/out" 2>"$work/err" || { cat "$work/err"; exit 1; }
  grep -q '^\* *[0-9]*: obj =   2.620001672e+02 ' "$work/out" || { echo "optimum missing"; cat "$work/out"; exit 1; }
  [[ "$(tail -c 35 "$work/out")" == *$'OPTIMAL LP SOLUTION FOUND\naqui????' ]] || { echo "no marker"; exit 1; }
  [[ ! -s "$work/err" ]] || { cat "$work/err"; exit 1; }
}

# As a user runs it: no options at all.
solve
# With nothing on java.library.path, so only the lookup relative to the jar
# can find the library: a library installed elsewhere on the system cannot
# make this pass.
mkdir "$work/empty"
solve "-Djava.library.path=$work/empty"
# The solve mode: the solver library beside the first, gson from the jar's manifest.
(cd "$work" && java -Djava.library.path="$work/empty" -jar "$jar" solve "$source/examples/feed-mix.mps") \
  >"$work/out" 2>"$work/err" || { echo "solve mode failed"; cat "$work/err"; exit 1; }
grep -q '^Objective  262.0001672$' "$work/out" || { echo "solve mode: optimum missing"; cat "$work/out"; exit 1; }
bash "$(dirname "$0")/solver_check.sh" "$jar" -Djava.library.path="$work/empty"

# The launcher: it finds the installed jar from its own place, without its class-data archive
# (a staged installation makes none), then with the archive that the package's postinst makes,
# which it then maps.
launcher="$root/bin/kestrovan" archive="$root/lib/kestrovan/kestrovan.jsa"
launch() {
  (cd "$work" && "$launcher" solve "$source/examples/feed-mix.mps") >"$work/out" 2>"$work/err" \
    || { echo "launcher failed"; cat "$work/err"; exit 1; }
  grep -q '^Objective  262.0001672$' "$work/out" || { echo "launcher: optimum missing"; cat "$work/out"; exit 1; }
  [[ ! -s "$work/err" ]] || { echo "launcher wrote to standard error"; cat "$work/err"; exit 1; }
}
[[ ! -e $archive ]] || { echo "a staged installation made a class-data archive: $archive"; exit 1; }
launch
sh "$source/cmake/make-archive.sh" "$launcher" "$root/share/kestrovan/feed-mix.mps" \
  || { echo "the class-data archive could not be made"; exit 1; }
[[ -s $archive ]] || { echo "no class-data archive at $archive"; exit 1; }
launch
KESTROVAN_JAVA_OPTIONS=-Xlog:cds=info:stdout launch
grep -q 'dynamic' "$work/out" || { echo "the launcher did not map its archive"; cat "$work/out"; exit 1; }

# Installed as the README does it, into a prefix unlike the configured one and without DESTDIR:
# the installation makes the archive under the prefix it installs into, with the launcher it has
# just installed there, and that launcher maps it.
other="$work/other-prefix"
[[ $other != "$prefix" ]]
cmake --install "$build" --strip --prefix "$other" >"$work/install-other.log" 2>&1 \
  || { echo "installation into $other failed"; cat "$work/install-other.log"; exit 1; }
if grep -q 'no class-data archive made' "$work/install-other.log"; then
  echo "the installation into $other made no class-data archive"; cat "$work/install-other.log"; exit 1
fi
launcher="$other/bin/kestrovan" archive="$other/lib/kestrovan/kestrovan.jsa"
[[ -s $archive ]] || { echo "no class-data archive at $archive"; cat "$work/install-other.log"; exit 1; }
KESTROVAN_JAVA_OPTIONS=-Xlog:cds=info:stdout launch
grep -q 'dynamic' "$work/out" || { echo "the launcher in $other did not map its archive"; cat "$work/out"; exit 1; }
echo "installed jar solved the example with the installed library, and a model with the installed solver library; the launcher solved it without and with its archive, also installed into another prefix"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Java API's example program, as a new user would take it: the first ```java
# block after the <!-- java-api-example --> marker of README.md (or, where the
# README has no such marker, of docs/java-api.md), compiled with javac against
# the built jar and run; what it prints must be the ```text block that follows it.
# Arguments: SOURCE_DIR JAR SOLVER_LIBRARY
set -euo pipefail
source_dir=$1 jar=$2 solver_library=$3
marker='<!-- java-api-example -->'
doc="$source_dir/README.md"
grep -qF -- "$marker" "$doc" || doc="$source_dir/docs/java-api.md"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# After the marker: the first java block is the program, the first text block after it the output.
awk -v marker="$marker" -v program="$work/program" -v expected="$work/expected" '
  index($0, marker) { seen = 1; next }
  !seen { next }
  block == "" && /^```java[[:space:]]*$/ && !done_java { block = "java"; next }
  block == "" && /^```text[[:space:]]*$/ && done_java && !done_text { block = "text"; next }
  block != "" && /^```[[:space:]]*$/ { if (block == "java") done_java = 1; else done_text = 1; block = ""; next }
  block == "java" { print > program }
  block == "text" { print > expected }
' "$doc"
[[ -s "$work/program" ]] || { echo "no java block after $marker in $doc"; exit 1; }
[[ -s "$work/expected" ]] || { echo "no text block after the program in $doc"; exit 1; }
class=$(sed -n 's/^public class \([A-Za-z_][A-Za-z0-9_]*\).*/\1/p' "$work/program" | head -n 1)
[[ -n $class ]] || { echo "the program in $doc declares no public class"; exit 1; }
lines=$(wc -l <"$work/program")
mkdir "$work/src"
cp "$work/program" "$work/src/$class.java"
javac -Xlint:all -Werror -d "$work/classes" -cp "$jar" "$work/src/$class.java"
(cd "$work" && java -Xcheck:jni -XX:+DisplayVMOutputToStderr -Dkestrovan.solver.library="$solver_library" \
  -cp "$jar:$work/classes" "$class") >"$work/out" 2>"$work/err" || { cat "$work/out" "$work/err"; exit 1; }
[[ ! -s "$work/err" ]] || { echo "the example wrote to standard error:"; cat "$work/err"; exit 1; }
if ! diff -u "$work/expected" "$work/out"; then
  echo "the example's output differs from the one $doc shows"
  exit 1
fi
echo "the example of $doc ($class, $lines lines) compiled and printed: $(cat "$work/out")"

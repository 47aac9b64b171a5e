#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What each release artifact holds, against its pom and against docs/natives.md's table of
# artifacts: the library jar holds the module and the solver's natives alone; the command line's
# jar holds class kestrovan, the command line and the call's natives, names its main class, and
# finds the library jar and gson through its manifest; its pom depends on both. Then the command
# line's jar run with java -jar from a folder of the release alone, with no library installed or
# on any path: the call and the solve mode.
# Usage: artifacts_test.sh SOURCE_DIR RELEASE_DIR VERSION WORK_DIR
set -euo pipefail
source_dir=$1 release=$(cd "$2" && pwd) version=$3 work=$4
library=$release/kestrovan-$version.jar
cli=$release/kestrovan-cli-$version.jar
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
rm -rf "$work"
mkdir -p "$work"

# The natives folder and library names each artifact has in the docs' table.
doc_row() {
  grep -F "| \`$1-VERSION.jar\` |" "$source_dir/docs/natives.md" ||
    { fail "docs/natives.md has no row for $1-VERSION.jar"; echo; }
}
# The entries of a jar, one name a line. Checked through here-strings, not pipes: grep -q stops
# reading at its match, which would fail a pipe under pipefail.
entries() {
  unzip -Z1 "$1"
}

check_natives() {
  local artifact=$1 jar=$2 row folder names found expected
  row=$(doc_row "$artifact")
  folder=$(awk -F'|' '{print $4}' <<<"$row" | tr -d ' `')
  names=$(awk -F'|' '{print $5}' <<<"$row" | tr -d ' `' | tr ',' '\n' | sort)
  # Every native library in the jar, wherever it is, is in the documented folder and named there.
  local listing
  listing=$(entries "$jar")
  found=$(grep -E '(\.so|\.dll|\.dylib)$' <<<"$listing" || true)
  [[ -n $found ]] || fail "$artifact: the jar holds no native library"
  while IFS= read -r entry; do
    [[ -z $entry ]] && continue
    [[ $entry == "$folder"*/* ]] || fail "$artifact: $entry is outside $folder, where docs/natives.md puts its natives"
    grep -qxF "${entry##*/}" <<<"$names" || fail "$artifact: holds ${entry##*/}, which docs/natives.md does not name for it"
  done <<<"$found"
  grep -qxF "${folder}natives.sha256" <<<"$listing" || fail "$artifact: no ${folder}natives.sha256"
  # The list names exactly the libraries the folder holds, with their hashes.
  mkdir -p "$work/$artifact"
  (cd "$work/$artifact" && unzip -q -o "$jar" "${folder}*" && cd "$folder" && sha256sum --quiet -c natives.sha256) ||
    fail "$artifact: the libraries do not match ${folder}natives.sha256"
  expected=$(sed 's/^[0-9a-f]*  //' "$work/$artifact/${folder}natives.sha256" | sort)
  [[ $expected == "$(sed "s|^$folder||" <<<"$found" | sort)" ]] ||
    fail "$artifact: ${folder}natives.sha256 lists other files than the folder holds"
}

# The library jar: the module, no class of the command line or of the call.
library_entries=$(entries "$library")
grep -qxF module-info.class <<<"$library_entries" || fail "kestrovan: no module-info.class"
grep -qxF org/kestrovan/Solver.class <<<"$library_entries" || fail "kestrovan: no org/kestrovan/Solver.class"
if grep -E '^(kestrovan\.class|org/kestrovan/cli/)' <<<"$library_entries"; then
  fail "kestrovan: holds the command line's classes above"
fi
check_natives kestrovan "$library"

# The command line's jar: class kestrovan and the command line, not the module's classes again.
cli_entries=$(entries "$cli")
for class in kestrovan.class org/kestrovan/cli/Main.class; do
  grep -qxF "$class" <<<"$cli_entries" || fail "kestrovan-cli: no $class"
done
if grep -E '^(module-info\.class|org/kestrovan/[A-Za-z]+\.class|org/kestrovan/internal/)' <<<"$cli_entries"; then
  fail "kestrovan-cli: holds the library's classes above, which its pom's dependency brings"
fi
check_natives kestrovan-cli "$cli"
manifest=$(unzip -p "$cli" META-INF/MANIFEST.MF | tr -d '\r' | sed -e ':a' -e 'N' -e '$!ba' -e 's/\n //g')
grep -qx 'Main-Class: org.kestrovan.cli.Main' <<<"$manifest" || fail "kestrovan-cli: no Main-Class org.kestrovan.cli.Main"
class_path=$(sed -n 's/^Class-Path: //p' <<<"$manifest")
[[ " $class_path " == *" kestrovan-$version.jar "* ]] || fail "kestrovan-cli: Class-Path does not name kestrovan-$version.jar"

# The poms: coordinates, and the command line's dependencies on the library and on the gson its
# manifest names.
pom_value() { # FILE XPATH-LIKE-TAG: the first value of the tag at the project's top level
  python3 - "$1" "$2" <<'PY'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
# The pom's elements are in Maven's namespace, whichever it is: "{*}" matches any.
print(" ".join(e.text.strip() for e in root.findall(sys.argv[2].replace("m:", "{*}"))))
PY
}
[[ $(pom_value "$release/kestrovan-$version.pom" m:artifactId) == kestrovan ]] || fail "kestrovan's pom: artifactId"
cli_pom=$release/kestrovan-cli-$version.pom
[[ $(pom_value "$cli_pom" m:artifactId) == kestrovan-cli ]] || fail "kestrovan-cli's pom: artifactId"
[[ $(pom_value "$cli_pom" m:version) == "$version" ]] || fail "kestrovan-cli's pom: version"
dependencies=$(pom_value "$cli_pom" "m:dependencies/m:dependency/m:artifactId")
versions=$(pom_value "$cli_pom" "m:dependencies/m:dependency/m:version")
[[ $dependencies == "kestrovan gson" ]] || fail "kestrovan-cli's pom depends on '$dependencies', not 'kestrovan gson'"
gson_version=${versions##* }
[[ ${versions%% *} == "$version" ]] || fail "kestrovan-cli's pom depends on kestrovan ${versions%% *}"
[[ " $class_path " == *" gson-$gson_version.jar "* ]] ||
  fail "kestrovan-cli: Class-Path does not name gson-$gson_version.jar, the gson its pom depends on"

# java -jar from a folder that holds the release alone: no library on any path, an empty cache.
run=$work/run
mkdir -p "$run/release" "$run/cache"
cp "$library" "$cli" "$run/release/"
cp "$source_dir/examples/feed-mix.mps" "$run/"
java_cli=(env -u LD_LIBRARY_PATH -u JAVA_TOOL_OPTIONS KESTROVAN_CACHE_DIR="$run/cache" java -jar "$run/release/kestrovan-cli-$version.jar")
(cd "$run" && "${java_cli[@]}" feed-mix.mps) >"$work/call.out" 2>"$work/call.err" ||
  fail "java -jar kestrovan-cli-$version.jar feed-mix.mps: $(cat "$work/call.err")"
grep -q '^OPTIMAL LP SOLUTION FOUND$' "$work/call.out" || fail "the call from the command line's jar did not solve feed-mix.mps"
tail -c 9 "$work/call.out" | grep -q '^aqui????$' || fail "the call's output does not end with its marker"
ls "$run"/cache/*/libkestrovan.so >/dev/null 2>&1 || fail "the call's library did not come out of the command line's jar"
(cd "$run" && "${java_cli[@]}" solve feed-mix.mps) >"$work/solve.out" 2>"$work/solve.err" ||
  fail "java -jar kestrovan-cli-$version.jar solve feed-mix.mps: $(cat "$work/solve.err")"
grep -q '^Objective  262.0001672$' "$work/solve.out" || fail "the solve mode from the command line's jar: $(cat "$work/solve.out")"
ls "$run"/cache/*/libkestrovan_solver.so >/dev/null 2>&1 || fail "the solver's library did not come out of the library jar"

if [[ $failures -ne 0 ]]; then
  echo "$failures checks of the release artifacts failed" >&2
  exit 1
fi
echo "the release artifacts hold what their poms and docs/natives.md say; java -jar kestrovan-cli-$version.jar ran the call and solve"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Maven example as a user meets it: the release artifacts installed into a local repository of
# this test's own, then the example (a copy of examples/maven, with no
# native library in it) built and run by Debian's Maven with no -D option and no LD_LIBRARY_PATH.
# Debian's plugins come from /usr/share/maven-repo, the only repository Maven is given (a mirror of
# every repository), so nothing is fetched from the network.
# Usage: maven_test.sh SOURCE_DIR RELEASE_DIR VERSION WORK_DIR
set -euo pipefail
source_dir=$1 release=$2 version=$3 work=$4
if ! command -v mvn >/dev/null || [[ ! -d /usr/share/maven-repo/org/codehaus/mojo/exec-maven-plugin ]]; then
  echo "skipped: Debian's maven and its plugins are not installed (scripts/install-deps.sh packages-test.txt)"
  exit 77
fi
if ! grep -q "<version>$version</version>" "$source_dir/examples/maven/pom.xml"; then
  echo "examples/maven/pom.xml does not name kestrovan $version, the version the build makes" >&2
  exit 1
fi
rm -rf "$work"
mkdir -p "$work"
cat >"$work/settings.xml" <<SETTINGS
<settings>
  <localRepository>$work/repository</localRepository>
  <mirrors>
    <mirror><id>debian</id><mirrorOf>*</mirrorOf><url>file:///usr/share/maven-repo</url></mirror>
  </mirrors>
</settings>
SETTINGS
name=kestrovan-$version
mvn=(env -u LD_LIBRARY_PATH -u MAVEN_OPTS KESTROVAN_CACHE_DIR="$work/cache" mvn -B -q -s "$work/settings.xml")

cd "$release"
"${mvn[@]}" install:install-file -Dfile="$name.jar" -DpomFile="$name.pom" -Dsources="$name-sources.jar" \
  -Djavadoc="$name-javadoc.jar" | sed 's/\x1b\[[0-9;]*m//g' | grep -v '^$' || true
for suffix in .jar .pom -sources.jar -javadoc.jar; do
  cmp "$name$suffix" "$work/repository/org/kestrovan/kestrovan/$version/$name$suffix"
done
"${mvn[@]}" install:install-file -Dfile="kestrovan-cli-$version.jar" -DpomFile="kestrovan-cli-$version.pom" |
  sed 's/\x1b\[[0-9;]*m//g' | grep -v '^$' || true
installed_cli=$work/repository/org/kestrovan/kestrovan-cli/$version/kestrovan-cli-$version.jar
cmp "kestrovan-cli-$version.jar" "$installed_cli"

cp -r "$source_dir/examples/maven" "$work/project"
cd "$work/project"
if find . -name '*.so' -o -name '*.dll' | grep -q .; then
  echo "the example folder holds a native library" >&2
  exit 1
fi
# Maven 3.8 colours even in batch mode; the colour codes and the empty lines they leave go.
output=$("${mvn[@]}" package exec:java | sed 's/\x1b\[[0-9;]*m//g' | grep -v '^$' || true)
expected="OPTIMAL 13.00: bread 2.00, milk 3.00"
if [[ $output != "$expected" ]]; then
  printf 'expected: %s\ngot:\n%s\n' "$expected" "$output" >&2
  exit 1
fi
# The solver library came out of the jar into the cache, not from anywhere on the system.
ls "$work"/cache/*/libkestrovan_solver.so >/dev/null
echo "$output"

# The command line's jar, run where the repository keeps it: its manifest finds the library jar
# in the repository's layout; the call's library comes out of the jar itself.
cp "$source_dir/examples/feed-mix.mps" "$work/"
cli=(env -u LD_LIBRARY_PATH KESTROVAN_CACHE_DIR="$work/cache" java -jar "$installed_cli")
call=$(cd "$work" && "${cli[@]}" feed-mix.mps)
grep -q '^OPTIMAL LP SOLUTION FOUND$' <<<"$call" || { echo "the call from the repository's kestrovan-cli failed: $call" >&2; exit 1; }
ls "$work"/cache/*/libkestrovan.so >/dev/null
solved=$(cd "$work" && "${cli[@]}" solve feed-mix.mps)
grep -q '^Objective  262.0001672$' <<<"$solved" || { echo "solve from the repository's kestrovan-cli failed: $solved" >&2; exit 1; }
echo "java -jar on the repository's kestrovan-cli-$version.jar ran the call and solve"

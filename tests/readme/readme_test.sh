#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the README's runnable shell blocks, in order, in a temporary copy of the
# working tree, as a reader pastes them after the quick start. A runnable block is
# a ```sh (or ```bash) block right below a line that reads <!-- runnable -->.
# Each block runs in its own bash with -euo pipefail, starting from the top of the
# copy, and must succeed and leave the shell there, so the next block pasted into
# the same terminal works too. The copy's build/ is a link to the existing build,
# so nothing is built again; HOME is a temporary folder, so a block that installs
# into ~/.local leaves the system alone.
# Arguments: SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$(cd "$1" && pwd) build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clone="$work/clone"
mkdir "$clone" "$work/home" "$work/blocks"

# The working tree as it is (edits not yet committed included), without build folders.
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source" && git ls-files -z --cached --others --exclude-standard \
    | while IFS= read -r -d '' file; do [[ -e $file || -L $file ]] && printf '%s\0' "$file"; done \
    | tar --null -T - -cf -) | tar -xf - -C "$clone"
else
  (cd "$source" && tar --exclude=./.git --exclude=./build --exclude='./build-*' -cf - .) | tar -xf - -C "$clone"
fi
rm -rf "$clone/build"
ln -s "$build" "$clone/build"

# Writes each runnable block to blocks/NNN.sh and its README line number to blocks/NNN.line.
awk -v out="$work/blocks" '
  function fail(message) { print "README.md:" NR ": " message > "/dev/stderr"; failed = 1; exit 1 }
  state == "block" && /^[ \t]*```[ \t]*$/ { state = ""; close(file); next }
  state == "block" { print > file; next }
  state == "marked" {
    if ($0 !~ /^```(sh|bash)[ \t]*$/) fail("<!-- runnable --> must stand right above a ```sh block")
    count++; file = sprintf("%s/%03d.sh", out, count)
    print NR + 1 > sprintf("%s/%03d.line", out, count); close(sprintf("%s/%03d.line", out, count))
    printf "" > file
    state = "block"; next
  }
  /^[ \t]*<!--[ \t]*runnable[ \t]*-->[ \t]*$/ { state = "marked"; next }
  END {
    if (failed) exit 1
    if (state == "marked") fail("<!-- runnable --> at the end of the file")
    if (state == "block") fail("a runnable block is not closed")
  }
' "$clone/README.md"

# The release block builds the release in a folder of its own from this build's libraries and
# GLPK (the four platforms' libraries are the release test's and the natives tests' to check), and
# installs it into the temporary home's Maven repository. The JVMs of Gradle take their user.home
# from the password file, not HOME: told the temporary home, as a user's own would be, and run
# without a daemon, so that no Gradle process outlives the test.
case $(uname -m) in
  x86_64) platform=linux-x86_64 ;;
  *) platform=linux-$(uname -m) ;;
esac
mkdir -p "$work/natives/$platform"
cp "$build/libkestrovan.so" "$build/libkestrovan_solver.so" "$work/natives/$platform/"
mkdir -p "$work/home/.gradle"
printf 'org.gradle.daemon=false\norg.gradle.jvmargs=-Duser.home=%s\n' "$work/home" >"$work/home/.gradle/gradle.properties"
release_env=(KESTROVAN_RELEASE_BUILD="$work/release-build" KESTROVAN_NATIVES_DIR="$work/natives"
  GLPK_ROOT="$(sed -n 's/^GLPK_ROOT:[A-Z]*=//p' "$build/CMakeCache.txt")"
  GRADLE_USER_HOME="$work/home/.gradle" GRADLE_OPTS="-Duser.home=$work/home")

blocks=("$work"/blocks/*.sh)
[[ -f ${blocks[0]} ]] || { echo 'README.md has no runnable block (a ```sh block right below <!-- runnable -->)'; exit 1; }

for block in "${blocks[@]}"; do
  line=$(<"${block%.sh}.line")
  log="${block%.sh}.log"
  start=$SECONDS
  # The block as pasted, then where its shell ended up.
  status=0
  (cd "$clone" && env -u KESTROVAN_BUILD HOME="$work/home" "${release_env[@]}" \
    bash -euo pipefail -c "$(cat "$block")"$'\n''printf "%s" "$PWD" >"$1"' "README.md:$line" "${block%.sh}.pwd") \
    </dev/null >"$log" 2>&1 || status=$?
  if [[ $status -ne 0 ]]; then
    echo "FAILED: the block at README.md:$line exited with status $status:"
    sed 's/^/    /' "$block"
    echo "  its output (last 40 lines):"
    tail -n 40 "$log" | sed 's/^/    /'
    exit 1
  fi
  [[ -f ${block%.sh}.pwd ]] || { echo "FAILED: the block at README.md:$line ends the shell it is pasted into (exit)"; exit 1; }
  ended=$(<"${block%.sh}.pwd")
  if [[ $ended != "$clone" ]]; then
    echo "FAILED: the block at README.md:$line leaves the shell in ${ended#"$clone"/}, not at the top of the clone:"
    sed 's/^/    /' "$block"
    exit 1
  fi
  echo "passed: the block at README.md:$line ($((SECONDS - start)) s)"
done

# The installing block put the launcher and the class-data archive under the home folder's
# prefix (not the configured one): the archive is there, and the launcher maps it.
installed=$work/home/.local
[[ -x $installed/bin/kestrovan ]] || { echo "FAILED: no README block installed the launcher into ~/.local"; exit 1; }
{
  archive=$installed/lib/kestrovan/kestrovan.jsa
  [[ -s $archive ]] || { echo "FAILED: the installation into ~/.local made no class-data archive ($archive)"; exit 1; }
  (cd "$clone" && HOME="$work/home" KESTROVAN_JAVA_OPTIONS=-Xlog:cds=info:stdout \
    "$installed/bin/kestrovan" solve examples/feed-mix.mps) >"$work/launch.log" 2>&1 \
    || { echo "FAILED: the installed launcher did not run"; cat "$work/launch.log"; exit 1; }
  grep -q 'dynamic' "$work/launch.log" \
    || { echo "FAILED: the installed launcher did not map its archive"; cat "$work/launch.log"; exit 1; }
  echo "passed: the installation into ~/.local made its class-data archive, and its launcher maps it"
}
# The release block installed into the temporary home's Maven repository, as HOME says.
repository=$work/home/.m2/repository/org/kestrovan
for artifact in kestrovan kestrovan-cli; do
  ls "$repository/$artifact"/*/"$artifact"-*.jar >/dev/null 2>&1 ||
    { echo "FAILED: no README block installed $artifact into \$HOME/.m2/repository"; exit 1; }
done
echo "passed: the release block installed kestrovan and kestrovan-cli into \$HOME/.m2/repository"
echo "${#blocks[@]} runnable blocks of README.md passed in a copy of the working tree"

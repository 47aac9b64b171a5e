#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the release into DIR, named as Maven names them:
#   kestrovan-VERSION.jar (.pom, -sources.jar, -javadoc.jar)  the module org.kestrovan, with the
#                                                            solver's native libraries of every platform
#   kestrovan-cli-VERSION.jar (.pom)                         the command line and the class kestrovan,
#                                                            with the call's native libraries
#   gson-GSONVERSION.jar                                     Debian's gson, which the command line's
#                                                            solve mode needs, so that
#                                                            java -jar DIR/kestrovan-cli-VERSION.jar runs
# With --install it then installs both artifacts into the local Maven repository
# ($HOME/.m2/repository), offline: Maven's plugins come from Debian's packages.
# Installs what is missing first (the build packages, the cross toolchains, and Maven with
# --install). The natives come from scripts/build-natives.sh, which builds each platform once and
# reuses its builds; the build folder (build/release-build, or KESTROVAN_RELEASE_BUILD) is kept and
# reused too. On a fresh machine the first run takes about 4 minutes on 2 cores (most of it the four
# platforms' GLPK and libraries); later runs a few seconds.
# Usage: bash scripts/release.sh [--install] DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
install=false
if [[ ${1:-} == --install ]]; then
  install=true
  shift
fi
out=${1:?usage: bash scripts/release.sh [--install] DIR}
build=${KESTROVAN_RELEASE_BUILD:-$top/build/release-build}
lists=(packages-build.txt)
$install && lists+=(packages-maven.txt)
bash "$top/scripts/install-deps.sh" "${lists[@]}"
# KESTROVAN_NATIVES_DIR names a folder of PLATFORM/ folders built already (as build-natives.sh
# writes them), GLPK_ROOT a patched GLPK built already (scripts/glpk-static.sh); each skips its build.
natives=${KESTROVAN_NATIVES_DIR:-}
if [[ -z $natives ]]; then
  natives=$build/natives
  bash "$top/scripts/build-natives.sh" "$natives"
fi
# The project's own build of the release needs GLPK with the project's patches, as every build does.
glpk_root=${GLPK_ROOT:-$(. "$top/scripts/glpk-static.sh" && glpk_for_host "$top/build")}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKESTROVAN_NATIVES_DIR="$natives" \
  -DGLPK_ROOT="$glpk_root" >/dev/null
cmake --build "$build" -j"$(nproc)" --target kestrovan_release >/dev/null
mkdir -p "$out"
cp "$build"/release/kestrovan-* "$out"/
# gson as Maven names it, beside the command line's jar, whose manifest names it so.
gson_version=$(sed -n 's/^KESTROVAN_GSON_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
cp /usr/share/java/gson.jar "$out/gson-$gson_version.jar"
ls -l "$out"/kestrovan-* "$out/gson-$gson_version.jar"

if $install; then
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
  # The settings mirror every repository to Debian's (/usr/share/maven-repo), so nothing is
  # fetched, and put the local repository under $HOME. Maven 3.8 writes colour codes even in batch
  # mode: they go, with the empty lines they leave.
  maven_install() {
    local log status=0
    log=$(cd "$out" && mvn -B -q -s "$top/examples/maven/offline-settings.xml" install:install-file "$@" 2>&1) ||
      status=$?
    sed 's/\x1b\[[0-9;]*m//g' <<<"$log" | grep -v '^$' || true
    return $status
  }
  maven_install -Dfile="kestrovan-$version.jar" -DpomFile="kestrovan-$version.pom" \
    -Dsources="kestrovan-$version-sources.jar" -Djavadoc="kestrovan-$version-javadoc.jar"
  maven_install -Dfile="kestrovan-cli-$version.jar" -DpomFile="kestrovan-cli-$version.pom"
  echo "Installed org.kestrovan:kestrovan:$version and org.kestrovan:kestrovan-cli:$version into $HOME/.m2/repository"
fi

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the release into DIR, named as Maven names them: kestrovan-VERSION.jar (the module
# org.kestrovan with the native libraries of every platform inside), its .pom, -sources.jar and
# -javadoc.jar. The natives come from scripts/build-natives.sh, which builds each platform once and
# reuses its builds; the build folder (build/release-build, or KESTROVAN_RELEASE_BUILD) is kept and
# reused too.
# Usage: bash scripts/release.sh DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: bash scripts/release.sh DIR}
build=${KESTROVAN_RELEASE_BUILD:-$top/build/release-build}
natives=$build/natives
if [[ -f $top/scripts/build-natives.sh ]]; then
  bash "$top/scripts/build-natives.sh" "$natives"
  natives_dir=$natives
else
  echo "release.sh: scripts/build-natives.sh is missing: the jar bundles this machine's own build alone" >&2
  natives_dir=
fi
# The project's own build of the release needs GLPK with the project's patches, as every build does.
glpk_root=$(. "$top/scripts/glpk-static.sh" && glpk_for_host "$top/build")
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKESTROVAN_NATIVES_DIR="$natives_dir" \
  -DGLPK_ROOT="$glpk_root" >/dev/null
cmake --build "$build" -j"$(nproc)" --target kestrovan_release >/dev/null
mkdir -p "$out"
cp "$build"/release/kestrovan-* "$out"/
ls -l "$out"/kestrovan-*

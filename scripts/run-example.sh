#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and solves the example model examples/feed-mix.mps from Java.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTROVAN_BUILD:-$top/build}
bash "$top/scripts/install-deps.sh" packages-build.txt
# GLPK with the project's patches (glpk-patches/), from Debian's source package, built once.
glpk_root=$(. "$top/scripts/glpk-static.sh" && glpk_for_host "$build")
cmake -S "$top" -B "$build" -DBUILD_TESTING=OFF -DGLPK_ROOT="$glpk_root" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
java -jar "$build/kestrovan.jar" "$top/examples/feed-mix.mps" "$@"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything with warnings as errors, and runs every test through ctest.
# The release libraries of every platform are built (and Wine prepared) by scripts/build-natives.sh
# before ctest, which then only runs them; set KESTROVAN_TEST_WINDOWS=OFF to leave the Windows builds
# and tests out.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTROVAN_BUILD:-$top/build}
windows=${KESTROVAN_TEST_WINDOWS:-ON}
bash "$top/scripts/install-deps.sh" packages-build.txt packages-test.txt packages-maven.txt packages-cluster.txt
platforms="linux-x86_64 linux-aarch64"
[[ $windows == ON ]] && platforms+=" windows-x86_64 windows-x86"
KESTROVAN_WERROR=ON KESTROVAN_WINE=ON KESTROVAN_PLATFORMS=$platforms \
  bash "$top/scripts/build-natives.sh" "$build/natives" "$build"
# Every build links GLPK with the project's patches (glpk-patches/), this one too: built for this
# machine from the source build-natives.sh fetched.
glpk_root=$(. "$top/scripts/glpk-static.sh" && glpk_for_host "$build")
# The heavy checks (sanitizer builds, fuzzing, the Slurm cluster, the release libraries under Wine
# and qemu-user) are switched on here; a plain ctest in a build configured without them leaves them
# out.
cmake -S "$top" -B "$build" -DBUILD_TESTING=ON -DKESTROVAN_WERROR=ON -DKESTROVAN_TEST_HEAVY=ON \
  -DKESTROVAN_TEST_CLUSTER=ON -DKESTROVAN_TEST_NATIVES=ON -DKESTROVAN_TEST_WINDOWS="$windows" \
  -DKESTROVAN_NATIVES_BUILD_DIR="$build" -DGLPK_ROOT="$glpk_root"
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"

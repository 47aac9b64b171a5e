#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the release libraries for every platform the jar carries, each with
# GLPK, libstdc++ and libgcc linked in, and leaves them in OUTDIR:
#
#   bash scripts/build-natives.sh OUTDIR [BUILD_DIR]      (default BUILD_DIR: build)
#
#   OUTDIR/linux-x86_64/libkestrovan.so, libkestrovan_solver.so
#   OUTDIR/linux-aarch64/libkestrovan.so, libkestrovan_solver.so
#   OUTDIR/windows-x86_64/kestrovan.dll, kestrovan_solver.dll
#   OUTDIR/windows-x86/kestrovan.dll, kestrovan_solver.dll
#
# KESTROVAN_PLATFORMS picks fewer of them (e.g. "linux-x86_64 linux-aarch64").
# Everything is built in BUILD_DIR and reused by later runs: GLPK once per
# platform from Debian's own source package (scripts/glpk-static.sh), and the
# libraries by CMake (natives/CMakeLists.txt) as usual. The Windows libraries
# come from windows/build.sh, in BUILD_DIR/windows as scripts/test.sh builds
# them; it prepares Wine only when KESTROVAN_WINE=ON. ARM64 Linux is built
# with Debian's cross toolchain. Every GLPK carries the project's patches
# (glpk-patches/), as the development build's does (scripts/test.sh).
#
# Set KESTROVAN_WERROR=ON to treat compiler warnings as errors.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:?usage: build-natives.sh OUTDIR [BUILD_DIR]}")
build=$(realpath -m "${2:-$top/build}")
platforms=${KESTROVAN_PLATFORMS:-linux-x86_64 linux-aarch64 windows-x86_64 windows-x86}
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))

bash "$top/scripts/install-deps.sh" packages-build.txt packages-natives.txt ../windows/packages.txt
. "$top/scripts/glpk-static.sh"

# One GLPK source for every platform, where windows/build.sh keeps it.
glpk_fetch_source "$build/windows/glpk"
glpk_src=$build/windows/glpk/src

# build_linux PLATFORM TRIPLE [TOOLCHAIN_FILE]: BUILD_DIR/PLATFORM/lib*.so.
build_linux() {
  local platform=$1 triple=$2 toolchain=${3:-}
  local dir=$build/$platform cc=gcc
  [[ -n $toolchain ]] && cc=$triple-gcc
  # Position-independent, to be linked into a shared library. No fused
  # multiply-add (ARM64 has it): GLPK then takes the same steps as on x86-64,
  # so its reports and results are the same on every platform.
  glpk_build_static "$glpk_src" "$dir/glpk" "$triple" "$cc" "$(glpk_cppflags "$glpk_src")" \
    "-O2 -fPIC -ffp-contract=off"
  cmake -S "$top/natives" -B "$dir/cmake" ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$toolchain"} \
    -DGLPK_ROOT="$dir/glpk/install" -DKESTROVAN_OUTPUT_DIR="$dir" \
    -DKESTROVAN_WERROR="${KESTROVAN_WERROR:-OFF}" >/dev/null
  cmake --build "$dir/cmake" -j"$jobs"
}

windows=()
for platform in $platforms; do
  case $platform in
    linux-x86_64) build_linux linux-x86_64 x86_64-linux-gnu ;;
    linux-aarch64) build_linux linux-aarch64 aarch64-linux-gnu "$top/natives/toolchain-aarch64-linux-gnu.cmake" ;;
    windows-x86_64) windows+=(x64) ;;
    windows-x86) windows+=(x86) ;;
    *) echo "unknown platform $platform" >&2; exit 2 ;;
  esac
done
if [[ ${#windows[@]} -eq 2 ]]; then
  KESTROVAN_WINE=${KESTROVAN_WINE:-OFF} bash "$top/windows/build.sh" all "$build/windows"
elif [[ ${#windows[@]} -eq 1 ]]; then
  KESTROVAN_WINE=${KESTROVAN_WINE:-OFF} bash "$top/windows/build.sh" "${windows[0]}" "$build/windows"
fi

for platform in $platforms; do
  case $platform in
    linux-*) from=$build/$platform files=(libkestrovan.so libkestrovan_solver.so) ;;
    windows-x86_64) from=$build/windows/x64 files=(kestrovan.dll kestrovan_solver.dll) ;;
    windows-x86) from=$build/windows/x86 files=(kestrovan.dll kestrovan_solver.dll) ;;
  esac
  rm -rf "${out:?}/$platform"
  mkdir -p "$out/$platform"
  for f in "${files[@]}"; do
    cp "$from/$f" "$out/$platform/$f"
    echo "$out/$platform/$f: $(stat -c %s "$out/$platform/$f") bytes"
  done
done

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds kestrovan.dll (runGLPK) and kestrovan_solver.dll (the solver API)
# for Windows on Debian with the MinGW-w64 cross toolchains, and prepares Wine
# to run them:
#
#   bash windows/build.sh [all|x86|x64] [BUILD_DIR]     (default: all, build/windows)
#
#   x86  32-bit DLLs (i686-w64-mingw32) for a 32-bit JVM: BUILD_DIR/x86/*.dll
#   x64  64-bit DLLs (x86_64-w64-mingw32) for a 64-bit JVM: BUILD_DIR/x64/*.dll
#
# 1. Installs what is missing (the cross compilers, Wine, mmdebstrap, cmake,
#    a JDK), from the lists in scripts/ and windows/packages.txt.
# 2. Fetches Debian's own GLPK 5.0 source package through a deb-src sources
#    file of its own, kept in the build folder, whose archive URI is the one the
#    system's apt sources name; the system's apt lists and caches are left alone.
# 3. Builds GLPK as a static library for each target. Static, because then
#    kestrovan.dll is one self-contained file: no GLPK DLL to ship next to it,
#    and no chance of the JVM picking up some other GLPK DLL on the PATH.
#    The GLPK builds are kept in the build folder; reruns reuse them
#    (scripts/glpk-static.sh, shared with the Linux release builds).
# 4. Builds both DLLs from the same sources as the Linux libraries, with
#    libstdc++, libgcc and the thread library linked in, and the test host
#    kestrovan-host.exe that the Wine tests run.
# 5. Prepares Wine: a Wine prefix for the 64-bit Wine of the system (Debian's
#    wine64), and for 32-bit programs an i386 Debian root in the build folder
#    (BUILD_DIR/i386-root, made with mmdebstrap) holding Debian's wine32 and
#    its own prefix. The root keeps the system's package configuration as it
#    is: no foreign architecture is added to dpkg and no host package is
#    upgraded to match i386 versions. Where this machine cannot run 32-bit
#    programs at all, the root is not made and one line says so.
#    KESTROVAN_WINE=OFF leaves Wine alone (a release build that runs nothing).
#
# Set KESTROVAN_WERROR=ON to treat compiler warnings as errors.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
targets=all
if [[ ${1:-} == @(all|x86|x64) ]]; then
  targets=$1
  shift
fi
build=$(realpath -m "${1:-$top/build/windows}")
[[ $targets == all ]] && targets="x86 x64"
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
. "$top/windows/wine-env.sh"

bash "$top/scripts/install-deps.sh" packages-build.txt ../windows/packages.txt

. "$top/scripts/glpk-static.sh"
debian_archive
glpk_fetch_source "$build/glpk"
glpk_src=$build/glpk/src

build_target() {
  local target=$1 triple
  case $target in
    x86) triple=i686-w64-mingw32 ;;
    x64) triple=x86_64-w64-mingw32 ;;
  esac
  local out=$build/$target glpk=$build/$target/glpk cflags=-O2
  # On x86, doubles are computed in SSE2 registers as on x86-64, rather than
  # in the x87 unit's 80-bit ones: with x87 arithmetic GLPK takes other
  # simplex steps on some models (finnis: 407 iterations instead of 406), so
  # its report would differ from the one on Linux. Every JVM for 32-bit
  # Windows needs SSE2 anyway. -mstackrealign, because a JVM need not call
  # native code with the stack aligned for SSE.
  [[ $target == x86 ]] && cflags="-O2 -msse2 -mfpmath=sse -mstackrealign"
  # __WOE__ selects GLPK's Windows code (for instance its own gmtime and
  # strerror instead of the POSIX _r variants MinGW lacks).
  # __USE_MINGW_ANSI_STDIO makes GLPK's printf MinGW's own C99 one (Debian's
  # MinGW-w64 does so by default; set here so it stays so): Windows'
  # msvcrt.dll printf writes three-digit exponents (1.5e+001), so GLPK's
  # report would differ from the one on Linux.
  local cppflags
  cppflags="-D__WOE__ -D__USE_MINGW_ANSI_STDIO=1 $(glpk_cppflags "$glpk_src")"
  glpk_build_static "$glpk_src" "$glpk" "$triple" "$triple-gcc-posix" "$cppflags" "$cflags"
  # Wine's C runtime writes two-digit exponents like Linux, so the Wine tests
  # cannot see a GLPK that uses the runtime's own printf; its symbols can.
  local runtime_printf
  runtime_printf=$("$triple-nm" -A "$glpk/install/lib/libglpk.a" |
    awk '$(NF-1) == "U" && $NF ~ /^_?(v?[sf]?n?printf|_vsnprintf|_vscprintf)$/ { print $NF }' | sort -u)
  if [[ -n $runtime_printf ]]; then
    echo "GLPK for $triple calls the C runtime's printf (${runtime_printf//$'\n'/ }), not MinGW's" >&2
    exit 1
  fi

  cmake -S "$top/natives" -B "$out/cmake" \
    -DCMAKE_TOOLCHAIN_FILE="$top/windows/toolchain-$triple.cmake" \
    -DGLPK_ROOT="$glpk/install" -DKESTROVAN_OUTPUT_DIR="$out" \
    -DKESTROVAN_WERROR="${KESTROVAN_WERROR:-OFF}" >/dev/null
  cmake --build "$out/cmake" -j"$jobs"
  echo "Built $out/kestrovan.dll and kestrovan_solver.dll ($triple)"
}

for target in $targets; do
  build_target "$target"
done

# Wine. Its first start in a new prefix sets the prefix up (10 to 15 s); that
# is done here, so the tests only run programs.
[[ ${KESTROVAN_WINE:-ON} == OFF ]] && exit 0
for target in $targets; do
  case $target in
    x64)
      if [[ ! -f $build/wine64-prefix/system.reg ]]; then
        echo "Setting up the 64-bit Wine prefix"
        wine64_run "$build" wineboot --init >/dev/null 2>&1
      fi
      ;;
    x86)
      if ! can_run_i386 "$build"; then
        echo "SKIPPED: this machine cannot run 32-bit (i386) programs, so no 32-bit Wine is set up;" \
          "the 32-bit DLL is built and its export table checked, but it is not run"
        continue
      fi
      root=$build/i386-root
      if [[ ! -f $root/.kestrovan-wine-ready ]]; then
        echo "Making an i386 Debian root with Wine in $root (mmdebstrap, from $archive_uri)"
        rm -rf --one-file-system "$root"
        mmdebstrap --quiet --arch=i386 --variant=apt --include=wine,wine32 \
          --aptopt='APT::Install-Recommends "false"' --keyring="$archive_key" \
          "$codename" "$root" "deb $archive_uri $codename main" >"$build/i386-root.log" 2>&1 ||
          { tail -n 30 "$build/i386-root.log" >&2; echo "mmdebstrap failed (log: $build/i386-root.log)" >&2; exit 1; }
        echo "Setting up the 32-bit Wine prefix"
        wine32_run "$build" wineboot --init >/dev/null 2>&1
        touch "$root/.kestrovan-wine-ready"
      fi
      ;;
  esac
done

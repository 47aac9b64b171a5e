#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# ctest: the model files' guard of a Windows build (tests/windows/guard_check.cpp)
# run under Wine, in a folder of files and links made here.
#
#   bash natives/guard-check.sh PLATFORM BUILD_DIR      (PLATFORM: windows-x86_64 or windows-x86)
#
# Exits 77 (skipped) only where this machine cannot run the platform's programs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: guard-check.sh PLATFORM BUILD_DIR"
platform=${1:?$usage}
build=$(realpath "${2:?$usage}")
. "$top/windows/wine-env.sh"
case $platform in
  windows-x86) dir=$build/windows/x86 ;;
  windows-x86_64) dir=$build/windows/x64 ;;
  *) echo "unknown platform $platform"; exit 2 ;;
esac
program=$dir/kestrovan-guard-check.exe
[[ -f $program ]] || { echo "FAILED: $program is missing: run scripts/build-natives.sh first"; exit 1; }

# make_fixture DIR: the folder the program runs in.
make_fixture() {
  rm -rf "${1:?}"
  mkdir -p "$1/in/sub" "$1/out"
  echo i >"$1/in/data.csv"
  echo secret >"$1/out/secret.csv"
  ln -s ../out/secret.csv "$1/in/link.csv"
  ln -s ../out "$1/in/dirlink"
}

case $platform in
  windows-x86_64)
    [[ -x /usr/lib/wine/wine64 ]] || { echo "FAILED: Debian's wine64 is missing: run windows/build.sh"; exit 1; }
    work=$build/test-$platform-guard
    make_fixture "$work"
    (cd "$work" && wine64_run "$build/windows" "$program")
    ;;
  windows-x86)
    if ! can_run_i386 "$build/test-$platform-guard-check"; then
      echo "SKIPPED: this machine cannot run 32-bit (i386) programs, so the 32-bit guard is not run under Wine"
      exit 77
    fi
    root=$build/windows/i386-root
    [[ -f $root/.kestrovan-wine-ready ]] || { echo "FAILED: no 32-bit Wine in $root: run windows/build.sh"; exit 1; }
    [[ $(id -u) -eq 0 ]] ||
      { echo "SKIPPED: the 32-bit Wine runs inside the i386 root with chroot, which needs root"; exit 77; }
    inside=/kestrovan-test-guard
    make_fixture "$root$inside"
    cp "$program" "$root$inside/"
    status=0
    wine32_run "$build/windows" --cd "$inside" "$inside/kestrovan-guard-check.exe" || status=$?
    rm -rf "${root:?}$inside"
    exit $status
    ;;
esac

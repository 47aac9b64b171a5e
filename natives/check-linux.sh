#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks a Linux release library (scripts/build-natives.sh):
#   - its dynamic symbol table defines the functions EXPORT and no other (nm -D
#     --defined-only); EXPORT is one name or several joined by commas;
#   - it needs no GLPK and no libstdc++ (readelf -d: they are linked in; only
#     the C library's own files and libgcc_s.so.1, which every glibc system
#     has, may be named);
#   - the newest glibc symbol version it needs (objdump -T) is no newer than
#     GLIBC, the oldest glibc the documentation promises.
#
#   bash natives/check-linux.sh linux-x86_64|linux-aarch64 LIBRARY EXPORT GLIBC
set -euo pipefail
usage="usage: check-linux.sh linux-x86_64|linux-aarch64 LIBRARY EXPORT GLIBC"
platform=${1:?$usage}
library=${2:?$usage}
export_name=${3:?$usage}
glibc=${4:?$usage}
case $platform in
  linux-x86_64) tools= machine="Advanced Micro Devices X86-64" ;;
  linux-aarch64) tools=aarch64-linux-gnu- machine=AArch64 ;;
  *) echo "unknown platform $platform"; exit 2 ;;
esac
[[ -f $library ]] || { echo "FAILED: $library is missing: run scripts/build-natives.sh first (scripts/test.sh does)"; exit 1; }
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

found_machine=$(${tools}readelf -h "$library" | sed -n 's/^ *Machine: *//p')
[[ $found_machine == "$machine" ]] || fail "machine is '$found_machine', expected $machine"

# "<address> T <name>": the defined functions (T, W and i mark code).
functions=$(${tools}nm -D --defined-only "$library" | awk '$2 ~ /^[TtWwi]$/ { print $3 }' | sort)
expected=$(tr ',' '\n' <<<"$export_name" | sort)
[[ $functions == "$expected" ]] || fail "exported functions are '${functions//$'\n'/ }', expected ${expected//$'\n'/ } alone"

needed=$(${tools}readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
echo "Needs: ${needed//$'\n'/ }"
for lib in $needed; do
  case $lib in
    libc.so.6 | libm.so.6 | ld-linux-*.so.* | libgcc_s.so.1) ;;
    *) fail "needs $lib; GLPK and libstdc++ must be linked in statically" ;;
  esac
done

newest=$(${tools}objdump -T "$library" | grep -o 'GLIBC_[0-9][0-9.]*' | sed 's/GLIBC_//' | sort -V | tail -n 1)
echo "Newest glibc symbol version needed: GLIBC_$newest"
if [[ $(printf '%s\n%s\n' "$newest" "$glibc" | sort -V | tail -n 1) != "$glibc" ]]; then
  fail "needs GLIBC_$newest, newer than the documented GLIBC_$glibc"
fi
if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "$library: exports $export_name alone, links GLPK and libstdc++ in, runs on glibc $glibc or newer"

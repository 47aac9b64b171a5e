#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks a DLL's export and import tables, as read by the target's objdump -p:
#   - exactly the exports named by EXPORTS (comma-separated), the first at
#     ordinal 1, the next at 2 and so on (kestrovan.dll's one export by
#     default: _Java_kestrovan_runGLPK@44 in the 32-bit DLL (x86) and
#     Java_kestrovan_runGLPK in the 64-bit one (x64));
#   - the DLL is of that target's machine type;
#   - no import of a MinGW runtime or GLPK DLL (they are linked in).
#
#   bash windows/check-exports.sh x86|x64 DLL [EXPORTS]
set -euo pipefail
target=${1:?usage: check-exports.sh x86\|x64 DLL [EXPORTS]}
dll=${2:?usage: check-exports.sh x86\|x64 DLL [EXPORTS]}
case $target in
  x86) triple=i686-w64-mingw32 format=pei-i386 expected_name=_Java_kestrovan_runGLPK@44 ;;
  x64) triple=x86_64-w64-mingw32 format=pei-x86-64 expected_name=Java_kestrovan_runGLPK ;;
  *) echo "unknown target $target" >&2; exit 2 ;;
esac
IFS=, read -r -a expected_names <<<"${3:-$expected_name}"
count=${#expected_names[@]}
[[ -f $dll ]] || { echo "FAILED: $dll is missing: run windows/build.sh first (scripts/test.sh does)"; exit 1; }

table=$($triple-objdump -p "$dll")
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

file_format=$(sed -n 's/.*file format \(.*\)$/\1/p' <<<"$table" | head -n 1)
[[ $file_format == "$format" ]] || fail "file format is '$file_format', expected $format"

# The lines that describe the exports, shown so a failure can be read.
awk '/^The Export Tables/ { on = 1 } /^(The Function Table|PE File Base Relocations)/ { on = 0 } on && NF' <<<"$table"

ordinal_base=$(awk '$1 == "Ordinal" && $2 == "Base" { print $3 }' <<<"$table")
address_count=$(awk '$1 == "Export" && $2 == "Address" && $3 == "Table" && NF == 4 { print $4; exit }' <<<"$table")
name_count=$(awk '/\[Name Pointer\/Ordinal\] Table/ { print $NF }' <<<"$table")
# "[   0] +base[   1] c800 Export RVA": every entry of the export address
# table, with its ordinal (the index plus the ordinal base).
ordinals=$(sed -n 's/^[[:space:]]*\[ *[0-9]*\] +base\[ *\([0-9]*\)\].*/\1/p' <<<"$table")
# "[   0] _Java_kestrovan_runGLPK@44": the named exports, by index into the
# address table.
names=$(echo "$table" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/^[[:space:]]*\[ *\([0-9]*\)\] \(.*\)$/\1 \2/p')

[[ -n $ordinal_base ]] || fail "no export table"
[[ $((16#${address_count:-0})) -eq $count ]] ||
  fail "export address table has ${address_count:-no} entries, expected $count"
[[ $((16#${name_count:-0})) -eq $count ]] || fail "name pointer table has ${name_count:-no} entries, expected $count"
[[ $ordinals == "$(seq 1 "$count")" ]] ||
  fail "export ordinals are '${ordinals//$'\n'/ }', expected exactly $(seq -s ' ' 1 "$count")"
# The name pointer table is sorted by name; each name must point at its own ordinal.
expected_table=$(for k in "${!expected_names[@]}"; do
  echo "$((k + 1 - ${ordinal_base:-1})) ${expected_names[$k]}"
done | sort -k2)
[[ $(sort -k2 <<<"$names") == "$expected_table" ]] ||
  fail "named exports are '${names//$'\n'/; }', expected '${expected_table//$'\n'/; }' (index into the address table, name)"

imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$table")
echo "Imports: ${imports//$'\n'/ }"
for dll_name in $imports; do
  case ${dll_name,,} in
    lib*.dll | *glpk*) fail "imports $dll_name, which must be linked in statically" ;;
  esac
done

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "Export table is right: only ${expected_names[*]}, at ordinals 1 to $count"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package. "contents": builds it with cpack and checks its files, its
# copyright file, the jar's manifest, that the library is stripped, and its
# dependencies. "install": installs it with dpkg, solves the example with
# /usr/share/java/kestrovan.jar (and a model through org.kestrovan.Solver) and
# removes it again; it changes the system, so
# it runs only as root with CI=true or when asked for (KESTROVAN_TEST_DEB_INSTALL),
# and otherwise reports itself skipped (exit 77).
# Arguments: contents|install BUILD_DIR SOURCE_DIR JNI_DIR ALLOW_INSTALL
set -euo pipefail
mode=$1 build=$2 source=$3 jnidir=$4 allow_install=$5
out="$build/package-test"

if [[ $mode == contents ]]; then
  rm -rf "$out"
  cpack -G DEB -B "$out" --config "$build/CPackConfig.cmake" >"$build/package-test.log" 2>&1 \
    || { cat "$build/package-test.log"; exit 1; }
  debs=("$out"/kestrovan_*.deb)
  [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "expected one .deb in $out"; exit 1; }
  deb=${debs[0]}
  files=$(dpkg-deb -c "$deb" | awk '{print $6}')
  for wanted in "./usr/$jnidir/libkestrovan.so" "./usr/$jnidir/libkestrovan_solver.so" ./usr/share/java/kestrovan.jar \
      ./usr/bin/kestrovan ./usr/share/kestrovan/feed-mix.mps; do
    grep -qx -- "$wanted" <<<"$files" || { echo "missing from the package: $wanted"; echo "$files"; exit 1; }
  done
  # The launcher's class-data archive is made by the postinst on the installed system.
  dpkg-deb -I "$deb" postinst | grep -q 'KESTROVAN_MAKE_ARCHIVE=1 /usr/bin/kestrovan' \
    || { echo "the package's postinst does not make the class-data archive"; exit 1; }
  depends=$(dpkg-deb -f "$deb" Depends)
  names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
  for wanted in java17-runtime-headless libc6 libstdc++6 libgoogle-gson-java; do
    grep -qxF -- "$wanted" <<<"$names" || { echo "Depends lacks $wanted: $depends"; exit 1; }
  done
  # The libraries carry GLPK with the project's patches, not Debian's library.
  if grep -qxF libglpk40 <<<"$names"; then echo "Depends names libglpk40: $depends"; exit 1; fi
  [[ $(dpkg-deb -f "$deb" Package) == kestrovan ]] || { echo "wrong package name"; exit 1; }

  # The copyright file: where Debian wants it, readable by all, and in Debian's
  # machine-readable format naming kestrovan's licence and GLPK's.
  copyright_line=$(dpkg-deb -c "$deb" | awk '$6 == "./usr/share/doc/kestrovan/copyright"')
  [[ -n $copyright_line ]] || { echo "missing from the package: ./usr/share/doc/kestrovan/copyright"; echo "$files"; exit 1; }
  [[ $copyright_line == -rw-r--r--* ]] || { echo "copyright file has the wrong mode: $copyright_line"; exit 1; }
  root="$out/root"
  dpkg-deb -x "$deb" "$root"
  [[ -x /usr/bin/python3 ]] || { echo "Debian's python3 and python3-debian are needed (scripts/packages-test.txt)"; exit 1; }
  /usr/bin/python3 - "$root/usr/share/doc/kestrovan/copyright" "$root/usr/share/java/kestrovan.jar" <<'PY'
import sys, zipfile
from debian.copyright import Copyright

faults = []
with open(sys.argv[1], encoding="utf-8") as f:
    copyright = Copyright(f, strict=True)
header = copyright.header
if header.upstream_name != "kestrovan":
    faults.append(f"Upstream-Name is {header.upstream_name!r}")
comment = " ".join((header.comment or "").split())
if "GLPK" not in comment or "GPL-3+" not in comment:
    faults.append(f"the header does not name GLPK's licence: {comment!r}")
files = {p.files: p.license.synopsis for p in copyright.all_files_paragraphs()}
if files.get(("*",)) != "GPL-3+":
    faults.append(f"Files: * is not under GPL-3+: {files}")
texts = {p.license.synopsis: p.license.text for p in copyright.all_license_paragraphs()}
if "/usr/share/common-licenses/GPL-3" not in texts.get("GPL-3+", ""):
    faults.append("no License: GPL-3+ paragraph pointing to /usr/share/common-licenses/GPL-3")

with zipfile.ZipFile(sys.argv[2]) as jar:
    manifest = jar.read("META-INF/MANIFEST.MF").decode("utf-8")
entries = dict(line.split(": ", 1) for line in manifest.replace("\r\n", "\n").replace("\n ", "").splitlines() if ": " in line)
if "kestrovan" not in entries.get("Copyright", ""):
    faults.append(f"the jar's manifest has no Copyright entry: {manifest!r}")
if entries.get("License") != "GPL-3.0-or-later":
    faults.append(f"the jar's manifest does not say License: GPL-3.0-or-later: {manifest!r}")
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
PY

  # CPACK_STRIP_FILES: the packaged libraries carry no symbol table or debug info.
  lib="$root/usr/$jnidir/libkestrovan.so"
  solver_lib="$root/usr/$jnidir/libkestrovan_solver.so"
  for file in "$lib" "$solver_lib"; do
    if sections=$(readelf -SW "$file" | grep -oE '\.(symtab|debug_[a-z_]+)'); then
      echo "packaged library $file is not stripped: $(tr '\n' ' ' <<<"$sections")"; exit 1
    fi
  done
  echo "package $deb: files, copyright, jar manifest, stripped libraries ($(stat -c %s "$lib") and $(stat -c %s "$solver_lib") bytes) and Depends as expected ($depends)"
  exit 0
fi

[[ $mode == install ]] || { echo "unknown mode $mode"; exit 2; }
if [[ $(id -u) -ne 0 || ( ${CI:-} != true && $allow_install != ON ) ]]; then
  echo "skipped: installs into the system only as root with CI=true or -DKESTROVAN_TEST_DEB_INSTALL=ON"
  exit 77
fi
if dpkg-query -W -f='${Status}' kestrovan 2>/dev/null | grep -q 'install ok installed'; then
  echo "skipped: a kestrovan package is installed already and is left alone"
  exit 77
fi
deb=$(ls "$out"/kestrovan_*.deb)
work=$(mktemp -d)
trap 'dpkg --purge kestrovan >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
DEBIAN_FRONTEND=noninteractive dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; exit 1; }
(cd "$work" && java -jar /usr/share/java/kestrovan.jar "$source/examples/feed-mix.mps") >"$work/out" 2>"$work/err" \
  || { cat "$work/err"; exit 1; }
grep -q '^\* *[0-9]*: obj =   2.620001672e+02 ' "$work/out" || { echo "optimum missing"; cat "$work/out"; exit 1; }
[[ "$(tail -c 35 "$work/out")" == *$'OPTIMAL LP SOLUTION FOUND\naqui????' ]] || { echo "no marker"; exit 1; }
[[ ! -s "$work/err" ]] || { cat "$work/err"; exit 1; }
(cd "$work" && java -jar /usr/share/java/kestrovan.jar solve "$source/examples/feed-mix.mps") >"$work/out" 2>"$work/err" \
  || { echo "solve mode failed"; cat "$work/err"; exit 1; }
grep -q '^Objective  262.0001672$' "$work/out" || { echo "solve mode: optimum missing"; cat "$work/out"; exit 1; }
bash "$(dirname "$0")/solver_check.sh" /usr/share/java/kestrovan.jar
dpkg --purge kestrovan >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; exit 1; }
[[ ! -e /usr/share/java/kestrovan.jar && ! -e "/usr/$jnidir/libkestrovan.so" && ! -e "/usr/$jnidir/libkestrovan_solver.so" ]] || { echo "files left after removal"; exit 1; }
echo "installed $deb, solved the example with /usr/share/java/kestrovan.jar, removed it"

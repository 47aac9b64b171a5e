#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# ctest: runs one Windows DLL under Wine through the Windows test host and the
# Linux library through the Linux build of the same host, on the same calls,
# and compares their text.
#
#   bash windows/test-wine.sh x86|x64 WINDOWS_BUILD_DIR LINUX_HOST LIBKESTROVAN_SO CALLS_DIR
#
# On Windows the library's text goes through the C runtime's stdout in text
# mode, so every "\n" arrives as "\r\n"; that is what a Windows console
# program and a Windows JVM's own System.out (line.separator "\r\n") write.
# So the Windows text must have no "\n" without "\r" before it, and with each
# "\r\n" read as "\n" it must equal the Linux text byte for byte.
# Exits 77 (skipped) only where this machine cannot run the 32-bit DLL.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
target=${1:?usage: test-wine.sh x86|x64 WINDOWS_BUILD_DIR LINUX_HOST LIBKESTROVAN_SO CALLS_DIR}
windir=$(realpath "$2")
linux_host=$(realpath "$3")
linux_lib=$(realpath "$4")
calls_dir=$(realpath "$5")
. "$here/wine-env.sh"

dll=$windir/$target/kestrovan.dll
host=$windir/$target/kestrovan-host.exe
for f in "$dll" "$host"; do
  [[ -f $f ]] || { echo "FAILED: $f is missing: run windows/build.sh first (scripts/test.sh does)"; exit 1; }
done
mapfile -t calls <"$calls_dir/calls.list"

out=$windir/test-$target
rm -rf "$out"
mkdir -p "$out"

# The Linux library first: the reference.
(cd "$calls_dir" && "$linux_host" "$linux_lib" "${calls[@]}") >"$out/linux.txt" 2>"$out/linux.err" ||
  { echo "FAILED: the Linux host exited with status $?"; cat "$out/linux.err"; exit 1; }

case $target in
  x64)
    [[ -x /usr/lib/wine/wine64 ]] || { echo "FAILED: Debian's wine64 is missing: run windows/build.sh"; exit 1; }
    status=0
    (cd "$calls_dir" && wine64_run "$windir" "$host" "$dll" "${calls[@]}") >"$out/windows.txt" 2>"$out/windows.err" ||
      status=$?
    ;;
  x86)
    if ! can_run_i386 "$out"; then
      echo "SKIPPED: this machine cannot run 32-bit (i386) programs, so the 32-bit DLL is not run under Wine" \
        "(its export table is still checked by windows.exports.x86)"
      exit 77
    fi
    root=$windir/i386-root
    [[ -f $root/.kestrovan-wine-ready ]] ||
      { echo "FAILED: no 32-bit Wine in $root: run windows/build.sh"; exit 1; }
    [[ $(id -u) -eq 0 ]] ||
      { echo "SKIPPED: the 32-bit Wine runs inside the i386 root with chroot, which needs root"; exit 77; }
    # The root sees only its own files: the DLL, the host and the calls are
    # copied into it.
    inside=/kestrovan-test
    rm -rf "${root:?}$inside"
    mkdir -p "$root$inside"
    cp "$dll" "$host" "$root$inside/"
    for c in "${calls[@]}"; do cp "$calls_dir/$c" "$root$inside/"; done
    status=0
    wine32_run "$windir" "$inside/kestrovan-host.exe" "$inside/kestrovan.dll" "${calls[@]/#/$inside/}" \
      >"$out/windows.txt" 2>"$out/windows.err" || status=$?
    rm -rf "${root:?}$inside"
    ;;
  *)
    echo "unknown target $target"
    exit 2
    ;;
esac
if [[ $status -ne 0 ]]; then
  echo "FAILED: the Windows host under Wine exited with status $status"
  cat "$out/windows.err"
  tail -n 20 "$out/windows.txt"
  exit 1
fi

failures=0
calls_run=$(grep -c '^=== returned: ' "$out/linux.txt" || true)
if [[ $calls_run -ne ${#calls[@]} ]]; then
  echo "FAILED: the Linux host reported $calls_run of ${#calls[@]} calls"
  failures=$((failures + 1))
fi
if LC_ALL=C grep -q $'\r' "$out/linux.txt"; then
  echo "FAILED: the Linux text has a carriage return"
  failures=$((failures + 1))
fi
bare=$(perl -0777 -ne 'my $n = () = /(?<!\r)\n/g; print $n' "$out/windows.txt")
if [[ $bare -ne 0 ]]; then
  echo "FAILED: the Windows text has $bare line end(s) without a carriage return"
  failures=$((failures + 1))
fi
perl -0777 -pe 's/\r\n/\n/g' "$out/windows.txt" >"$out/windows-lf.txt"
if ! cmp -s "$out/linux.txt" "$out/windows-lf.txt"; then
  echo "FAILED: the Windows text differs from the Linux text (Windows line ends read as \\n):"
  diff -u --label linux "$out/linux.txt" --label "windows-$target" "$out/windows-lf.txt" | head -n 40
  failures=$((failures + 1))
fi
if [[ $failures -ne 0 ]]; then
  echo "Outputs kept in $out"
  exit 1
fi
echo "$target: ${#calls[@]} calls, $(wc -c <"$out/windows.txt") bytes of Windows text equal to the Linux text" \
  "($(wc -l <"$out/linux.txt") lines, every line end \\r\\n on Windows)"

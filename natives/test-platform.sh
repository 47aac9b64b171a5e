#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# ctest: runs one release library of one platform through that platform's
# build of the JNI test host (tests/windows/jni_host.cpp), and the system
# build's library through the Linux build of the same host, on the same calls,
# and compares what they write.
#
#   bash natives/test-platform.sh PLATFORM BUILD_DIR LINUX_HOST LINUX_LIBRARY CALLS_DIR LIST
#
# PLATFORM is windows-x86 or windows-x86_64 (run under Wine), linux-aarch64
# (run under qemu-user) or linux-x86_64 (run here); BUILD_DIR is where
# scripts/build-natives.sh built them (the Windows ones in BUILD_DIR/windows).
# LINUX_LIBRARY, libkestrovan.so or libkestrovan_solver.so, names which of the
# platform's two libraries is run; LIST (in CALLS_DIR) names the call files.
# Every host runs in CALLS_DIR: the model-file calls name their files relative
# to it (CALLS_DIR/model-files), so GLPK's messages are the same everywhere.
#
# runGLPK's text must equal the Linux text byte for byte. On Windows it goes
# through the C runtime's stdout in text mode, so every "\n" arrives as "\r\n";
# that is what a Windows console program and a Windows JVM's own System.out
# (line.separator "\r\n") write. So the Windows text must have no "\n" without
# "\r" before it, and is compared with each "\r\n" read as "\n". The solver's
# results are compared number by number (natives/compare-outputs.py).
# Exits 77 (skipped) only where this machine cannot run the platform's programs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
usage="usage: test-platform.sh PLATFORM BUILD_DIR LINUX_HOST LINUX_LIBRARY CALLS_DIR LIST"
platform=${1:?$usage}
build=$(realpath "${2:?$usage}")
linux_host=$(realpath "${3:?$usage}")
linux_lib=$(realpath "${4:?$usage}")
calls_dir=$(realpath "${5:?$usage}")
list=${6:?$usage}
. "$top/windows/wine-env.sh"

name=$(basename "$linux_lib" .so)
name=${name#lib}
case $platform in
  windows-x86) dir=$build/windows/x86 library=$name.dll host=kestrovan-host.exe ;;
  windows-x86_64) dir=$build/windows/x64 library=$name.dll host=kestrovan-host.exe ;;
  linux-aarch64 | linux-x86_64) dir=$build/$platform library=lib$name.so host=kestrovan-host ;;
  *) echo "unknown platform $platform"; exit 2 ;;
esac
for f in "$dir/$library" "$dir/$host"; do
  [[ -f $f ]] || { echo "FAILED: $f is missing: run scripts/build-natives.sh first (scripts/test.sh does)"; exit 1; }
done
mapfile -t calls <"$calls_dir/$list"

# One folder per library and list: a library may be run on more than one list.
run=$name-${list%.list}
out=$build/test-$platform-$run
rm -rf "$out"
mkdir -p "$out"

# The Linux library first: the reference.
(cd "$calls_dir" && "$linux_host" "$linux_lib" "${calls[@]}") >"$out/linux.txt" 2>"$out/linux.err" ||
  { echo "FAILED: the Linux host exited with status $?"; cat "$out/linux.err"; exit 1; }

status=0
case $platform in
  windows-x86_64)
    [[ -x /usr/lib/wine/wine64 ]] || { echo "FAILED: Debian's wine64 is missing: run windows/build.sh"; exit 1; }
    (cd "$calls_dir" && wine64_run "$build/windows" "$dir/$host" "$dir/$library" "${calls[@]}") \
      >"$out/target.txt" 2>"$out/target.err" || status=$?
    ;;
  windows-x86)
    if ! can_run_i386 "$out"; then
      echo "SKIPPED: this machine cannot run 32-bit (i386) programs, so the 32-bit DLL is not run under Wine" \
        "(its export table is still checked by natives.exports.windows-x86)"
      exit 77
    fi
    root=$build/windows/i386-root
    [[ -f $root/.kestrovan-wine-ready ]] ||
      { echo "FAILED: no 32-bit Wine in $root: run windows/build.sh"; exit 1; }
    [[ $(id -u) -eq 0 ]] ||
      { echo "SKIPPED: the 32-bit Wine runs inside the i386 root with chroot, which needs root"; exit 77; }
    # The root sees only its own files: the DLL, the host, the calls and the
    # model files they name are copied into it, in a folder of this test's
    # own, where the host runs.
    inside=/kestrovan-test-$run
    rm -rf "${root:?}$inside"
    mkdir -p "$root$inside"
    cp "$dir/$library" "$dir/$host" "$root$inside/"
    for c in "${calls[@]}"; do cp "$calls_dir/$c" "$root$inside/"; done
    [[ -d $calls_dir/model-files ]] && cp -r "$calls_dir/model-files" "$root$inside/"
    wine32_run "$build/windows" --cd "$inside" "$inside/$host" "$inside/$library" "${calls[@]}" \
      >"$out/target.txt" 2>"$out/target.err" || status=$?
    rm -rf "${root:?}$inside"
    ;;
  linux-aarch64)
    command -v qemu-aarch64 >/dev/null ||
      { echo "FAILED: qemu-aarch64 is missing: run scripts/build-natives.sh (it installs qemu-user)"; exit 1; }
    (cd "$calls_dir" && qemu-aarch64 -L /usr/aarch64-linux-gnu "$dir/$host" "$dir/$library" "${calls[@]}") \
      >"$out/target.txt" 2>"$out/target.err" || status=$?
    ;;
  linux-x86_64)
    (cd "$calls_dir" && "$dir/$host" "$dir/$library" "${calls[@]}") >"$out/target.txt" 2>"$out/target.err" ||
      status=$?
    ;;
esac
if [[ $status -ne 0 ]]; then
  echo "FAILED: the $platform host exited with status $status"
  cat "$out/target.err"
  tail -n 20 "$out/target.txt"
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
if [[ $platform == windows-* ]]; then
  bare=$(perl -0777 -ne 'my $n = () = /(?<!\r)\n/g; print $n' "$out/target.txt")
  if [[ $bare -ne 0 ]]; then
    echo "FAILED: the Windows text has $bare line end(s) without a carriage return"
    failures=$((failures + 1))
  fi
  perl -0777 -pe 's/\r\n/\n/g' "$out/target.txt" >"$out/target-lf.txt"
else
  cp "$out/target.txt" "$out/target-lf.txt"
fi
if ! python3 "$here/compare-outputs.py" "$out/linux.txt" "$out/target-lf.txt" "$platform"; then
  failures=$((failures + 1))
fi
if [[ $failures -ne 0 ]]; then
  echo "Outputs kept in $out"
  exit 1
fi
echo "$platform $library: ${#calls[@]} calls, $(wc -c <"$out/target.txt") bytes of text agreeing with Linux's" \
  "($(wc -l <"$out/linux.txt") lines)"

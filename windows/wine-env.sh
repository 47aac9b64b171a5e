# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by windows/build.sh and the Wine tests (sourced, not run): where the
# Wine prefixes live and how a Windows program is started under each Wine.
# Everything stays inside the build folder given as first argument.

# Whether this machine runs 32-bit x86 programs (the kernel's IA-32
# emulation): a tiny static i386 program, assembled here so that no 32-bit C
# library is needed, must run and return 42.
can_run_i386() {
  local dir=$1/i386-check
  mkdir -p "$dir"
  printf '.globl _start\n_start:\n  movl $1, %%eax\n  movl $42, %%ebx\n  int $0x80\n' >"$dir/exit42.s"
  as --32 -o "$dir/exit42.o" "$dir/exit42.s" && ld -m elf_i386 -o "$dir/exit42" "$dir/exit42.o" || return 1
  local rc=0
  "$dir/exit42" 2>/dev/null || rc=$?
  [[ $rc -eq 42 ]]
}

# wine64_run BUILD_DIR PROGRAM ARGS...: Debian's 64-bit Wine (package wine64),
# with its prefix in the build folder. Wine's server is stopped when the
# program has ended, so nothing of the run is left behind.
wine64_run() {
  local build=$1 status=0
  shift
  export WINEPREFIX=$build/wine64-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  /usr/lib/wine/wine64 "$@" || status=$?
  /usr/lib/wine/wineserver64 -k 2>/dev/null || true
  return $status
}

# wine32_run BUILD_DIR [--cd DIR] PROGRAM ARGS...: the 32-bit Wine of the i386
# root in the build folder, run inside that root (as root: chroot), in a mount
# namespace of its own so the /proc it needs is mounted for this run only.
# Paths are those inside the root; the program starts in DIR (default: the
# root's /). Wine's server is stopped when the program has ended.
wine32_run() {
  local root=$1/i386-root cd=/
  shift
  if [[ ${1:-} == --cd ]]; then
    cd=$2
    shift 2
  fi
  unshare --mount --fork -- sh -c 'mount -t proc proc "$0/proc" && exec chroot "$0" "$@"' "$root" \
    env -i PATH=/usr/bin:/bin HOME=/root WINEPREFIX=/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    sh -c 'cd "$0" || exit 1; status=0; wine "$@" || status=$?; wineserver -k 2>/dev/null; exit $status' "$cd" "$@"
}

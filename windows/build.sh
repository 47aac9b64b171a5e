#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds kestrovan.dll for Windows on Debian with the MinGW-w64 cross
# toolchains, and prepares Wine to run it:
#
#   bash windows/build.sh [all|x86|x64] [BUILD_DIR]     (default: all, build/windows)
#
#   x86  32-bit DLL (i686-w64-mingw32) for a 32-bit JVM: BUILD_DIR/x86/kestrovan.dll
#   x64  64-bit DLL (x86_64-w64-mingw32) for a 64-bit JVM: BUILD_DIR/x64/kestrovan.dll
#
# 1. Installs what is missing (the cross compilers, Wine, mmdebstrap, cmake,
#    a JDK), from the lists in scripts/ and windows/packages.txt.
# 2. Fetches Debian's own GLPK 5.0 source package through a deb-src sources
#    file of its own, kept in the build folder, whose archive URI is the one the
#    system's apt sources name; the system's apt lists and caches are left alone.
# 3. Builds GLPK as a static library for each target. Static, because then
#    kestrovan.dll is one self-contained file: no GLPK DLL to ship next to it,
#    and no chance of the JVM picking up some other GLPK DLL on the PATH.
#    The GLPK builds are kept in the build folder; reruns reuse them.
# 4. Builds kestrovan.dll from the same sources as the Linux library, with
#    libstdc++, libgcc and the thread library linked in, and the test host
#    kestrovan-host.exe that the Wine tests run.
# 5. Prepares Wine: a Wine prefix for the 64-bit Wine of the system (Debian's
#    wine64), and for 32-bit programs an i386 Debian root in the build folder
#    (BUILD_DIR/i386-root, made with mmdebstrap) holding Debian's wine32 and
#    its own prefix. The root keeps the system's package configuration as it
#    is: no foreign architecture is added to dpkg and no host package is
#    upgraded to match i386 versions. Where this machine cannot run 32-bit
#    programs at all, the root is not made and one line says so.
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
glpk_version=5.0-1
. "$top/windows/wine-env.sh"

bash "$top/scripts/install-deps.sh" packages-build.txt ../windows/packages.txt

# The system's apt sources, as "TYPES|URI|SUITES|SIGNED-BY" lines: the deb822
# files in sources.list.d and the one-line sources.list format.
system_sources() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    awk 'function flush() { if (uris != "") { n = split(uris, u, " "); for (i = 1; i <= n; i++) print types "|" u[i] "|" suites "|" key }
                            types = uris = suites = key = "" }
         /^[[:space:]]*$/ { flush(); next }
         /^#/ { next }
         tolower($1) == "types:" { $1 = ""; types = $0 }
         tolower($1) == "uris:" { $1 = ""; uris = $0 }
         tolower($1) == "suites:" { $1 = ""; suites = $0 }
         tolower($1) == "signed-by:" { $1 = ""; key = $0 }
         END { flush() }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $f ]] || continue
    awk '$1 == "deb" || $1 == "deb-src" {
           type = $1; line = $0; sub(/^[^ \t]+[ \t]+/, "", line); key = ""
           if (line ~ /^\[/) {
             opts = substr(line, 2, index(line, "]") - 2); line = substr(line, index(line, "]") + 1)
             if (match(opts, /signed-by=[^ ]*/)) key = substr(opts, RSTART + 10, RLENGTH - 10)
           }
           split(line, f, " "); print type "|" f[1] "|" f[2] "|" key }' "$f"
  done
}

# The URI (and its key) of the system's source for the release's main suite,
# e.g. bookworm: the archive this machine already trusts for its own packages.
. /etc/os-release
codename=${VERSION_CODENAME:-bookworm}
archive=$(system_sources | awk -F'|' -v suite="$codename" '
  { n = split($3, s, " "); for (i = 1; i <= n; i++) if (s[i] == suite) { print $2 "|" $4; exit } }')
archive_uri=${archive%%|*}
read -r archive_key <<<"${archive#*|}" || true
if [[ -z $archive_uri ]]; then
  echo "No apt source for Debian $codename in /etc/apt/sources.list or /etc/apt/sources.list.d" >&2
  exit 1
fi
# Signed-By may also hold the key itself rather than a file name.
[[ -f $archive_key ]] || archive_key=/usr/share/keyrings/debian-archive-keyring.gpg

# GLPK's source, fetched and unpacked once for every target.
glpk_src=$build/glpk/src
if [[ ! -x $glpk_src/configure ]]; then
  echo "Fetching Debian's GLPK $glpk_version source package from $archive_uri"
  apt_dir=$build/glpk/apt
  mkdir -p "$apt_dir/lists/partial" "$build/glpk/download"
  cat >"$apt_dir/glpk-src.sources" <<EOF
Types: deb-src
URIs: $archive_uri
Suites: $codename
Components: main
Signed-By: $archive_key
EOF
  apt_own=(-q -o "Dir::Etc::sourcelist=$apt_dir/glpk-src.sources" -o Dir::Etc::sourceparts=/dev/null
           -o "Dir::State::Lists=$apt_dir/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=)
  # apt's sandbox user cannot run gpgv on some machines; root then checks the
  # signature itself.
  apt-get "${apt_own[@]}" update >/dev/null 2>&1 ||
    apt-get "${apt_own[@]}" -o APT::Sandbox::User=root update >/dev/null
  (cd "$build/glpk/download" &&
    apt-get "${apt_own[@]}" -o APT::Sandbox::User=root source --download-only "glpk=$glpk_version" >/dev/null)
  # Debian's patches swap GLPK's bundled zlib, AMD and COLAMD for system
  # libraries that MinGW does not have, so the upstream sources are used.
  # apt has checked the files against the signed archive index; dpkg-source
  # checks them against the .dsc (and only warns that it cannot check the
  # .dsc's own signature without the Debian developers' keyring).
  rm -rf "$glpk_src"
  if ! dpkg-source --skip-patches -x "$build/glpk/download/glpk_$glpk_version.dsc" "$glpk_src" \
      >"$build/glpk/unpack.log" 2>&1; then
    cat "$build/glpk/unpack.log" >&2
    exit 1
  fi
fi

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
  # The macro prefix map makes the file names in GLPK's error messages the
  # ones Debian's Linux build prints ("draft/glpipm.c"), and keeps this
  # machine's paths out of the DLL.
  local cppflags="-D__WOE__ -D__USE_MINGW_ANSI_STDIO=1 -fmacro-prefix-map=$glpk_src/src/="
  local glpk_stamp=$glpk/install/built-$glpk_version
  if [[ ! -f $glpk_stamp || $(cat "$glpk_stamp") != "$cppflags $cflags" ]]; then
    echo "Building GLPK $glpk_version for $triple (static)"
    rm -rf "$glpk"
    mkdir -p "$glpk/obj"
    (cd "$glpk/obj" &&
      "$glpk_src/configure" -q --host="$triple" --disable-shared --enable-static --prefix="$glpk/install" \
        CC="$triple-gcc-posix" CPPFLAGS="$cppflags" CFLAGS="$cflags" >/dev/null &&
      make -j"$jobs" >"$glpk/make.log" 2>&1 && make install >/dev/null) ||
      { tail -n 30 "$glpk/make.log" >&2 2>/dev/null; echo "GLPK build failed (logs in $glpk)" >&2; exit 1; }
    echo "$cppflags $cflags" >"$glpk_stamp"
  fi
  # Wine's C runtime writes two-digit exponents like Linux, so the Wine tests
  # cannot see a GLPK that uses the runtime's own printf; its symbols can.
  local runtime_printf
  runtime_printf=$("$triple-nm" -A "$glpk/install/lib/libglpk.a" |
    awk '$(NF-1) == "U" && $NF ~ /^_?(v?[sf]?n?printf|_vsnprintf|_vscprintf)$/ { print $NF }' | sort -u)
  if [[ -n $runtime_printf ]]; then
    echo "GLPK for $triple calls the C runtime's printf (${runtime_printf//$'\n'/ }), not MinGW's" >&2
    exit 1
  fi

  cmake -S "$top/windows" -B "$out/cmake" \
    -DCMAKE_TOOLCHAIN_FILE="$top/windows/toolchain-$triple.cmake" \
    -DGLPK_ROOT="$glpk/install" -DKESTROVAN_DLL_DIR="$out" \
    -DKESTROVAN_WERROR="${KESTROVAN_WERROR:-OFF}" >/dev/null
  cmake --build "$out/cmake" -j"$jobs"
  echo "Built $out/kestrovan.dll ($triple)"
}

for target in $targets; do
  build_target "$target"
done

# Wine. Its first start in a new prefix sets the prefix up (10 to 15 s); that
# is done here, so the tests only run programs.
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

# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by windows/build.sh and scripts/build-natives.sh (sourced, not run):
# GLPK built from Debian's own source package as a static library, once per
# target, so the libraries that link it in need no GLPK on the user's machine.
#
#   debian_archive                 sets codename, archive_uri and archive_key from
#                                  the system's apt sources
#   glpk_fetch_source DIR          Debian's GLPK source, unpacked into
#                                  DIR/upstream (kept: fetched once), and
#                                  DIR/src: that source with the project's
#                                  patches (glpk-patches/series) applied, made
#                                  again when the patches change
#   glpk_build_static SRC DIR HOST CC CPPFLAGS CFLAGS
#                                  GLPK from SRC built for HOST with CC into
#                                  DIR/install (lib/libglpk.a, include/glpk.h);
#                                  rebuilt only when the flags or the patches
#                                  change
#   glpk_for_host BUILD_DIR        GLPK for this machine, patched, static and
#                                  position-independent, for the development
#                                  build: prints its install prefix
glpk_version=5.0-1
glpk_patches=$(cd "$(dirname "${BASH_SOURCE[0]}")/../glpk-patches" && pwd)

# A digest of the series and the patches it names: the stamp of a patched
# source and of every GLPK built from it.
glpk_patches_digest() {
  local patch
  {
    cat "$glpk_patches/series"
    for patch in $(grep -v '^#' "$glpk_patches/series"); do cat "$glpk_patches/$patch"; done
  } | sha256sum | cut -c1-16
}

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
debian_archive() {
  local archive
  . /etc/os-release
  codename=${VERSION_CODENAME:-bookworm}
  archive=$(system_sources | awk -F'|' -v suite="$codename" '
    { n = split($3, s, " "); for (i = 1; i <= n; i++) if (s[i] == suite) { print $2 "|" $4; exit } }')
  archive_uri=${archive%%|*}
  read -r archive_key <<<"${archive#*|}" || true
  if [[ -z $archive_uri ]]; then
    echo "No apt source for Debian $codename in /etc/apt/sources.list or /etc/apt/sources.list.d" >&2
    return 1
  fi
  # Signed-By may also hold the key itself rather than a file name.
  [[ -f $archive_key ]] || archive_key=/usr/share/keyrings/debian-archive-keyring.gpg
}

# Fetches Debian's GLPK source package through a deb-src sources file of its
# own, kept in DIR, whose archive URI is the one the system's apt sources name;
# the system's apt lists and caches are left alone.
glpk_fetch_source() {
  local dir=$1
  # A folder from before the patches holds the upstream source as src.
  if [[ ! -d $dir/upstream && -x $dir/src/configure && ! -f $dir/src/.patches ]]; then
    mv "$dir/src" "$dir/upstream"
  fi
  if [[ ! -x $dir/upstream/configure ]]; then
    glpk_unpack "$dir" || return 1
  fi
  glpk_patch "$dir"
}

# The upstream source and the patches of glpk-patches/series, in DIR/src; kept
# while the patches are the same.
glpk_patch() {
  local dir=$1 digest patch
  digest=$(glpk_patches_digest)
  [[ -f $dir/src/.patches && $(cat "$dir/src/.patches") == "$digest" ]] && return 0
  rm -rf "$dir/src"
  cp -a "$dir/upstream" "$dir/src"
  for patch in $(grep -v '^#' "$glpk_patches/series"); do
    if ! patch -d "$dir/src" -p1 --quiet --forward <"$glpk_patches/$patch"; then
      echo "GLPK patch $patch does not apply" >&2
      return 1
    fi
  done
  echo "$digest" >"$dir/src/.patches"
}

glpk_unpack() {
  local dir=$1
  debian_archive || return 1
  echo "Fetching Debian's GLPK $glpk_version source package from $archive_uri"
  local apt_dir=$dir/apt
  mkdir -p "$apt_dir/lists/partial" "$dir/download"
  cat >"$apt_dir/glpk-src.sources" <<SOURCES
Types: deb-src
URIs: $archive_uri
Suites: $codename
Components: main
Signed-By: $archive_key
SOURCES
  local apt_own=(-q -o "Dir::Etc::sourcelist=$apt_dir/glpk-src.sources" -o Dir::Etc::sourceparts=/dev/null
                 -o "Dir::State::Lists=$apt_dir/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=)
  # apt's sandbox user cannot run gpgv on some machines; root then checks the
  # signature itself.
  apt-get "${apt_own[@]}" update >/dev/null 2>&1 ||
    apt-get "${apt_own[@]}" -o APT::Sandbox::User=root update >/dev/null || return 1
  (cd "$dir/download" &&
    apt-get "${apt_own[@]}" -o APT::Sandbox::User=root source --download-only "glpk=$glpk_version" >/dev/null) ||
    return 1
  # Debian's patches swap GLPK's bundled zlib, AMD and COLAMD for system
  # libraries that the other targets do not have, so the upstream sources are
  # used. apt has checked the files against the signed archive index;
  # dpkg-source checks them against the .dsc (and only warns that it cannot
  # check the .dsc's own signature without the Debian developers' keyring).
  rm -rf "$dir/upstream"
  if ! dpkg-source --skip-patches -x "$dir/download/glpk_$glpk_version.dsc" "$dir/upstream" \
      >"$dir/unpack.log" 2>&1; then
    cat "$dir/unpack.log" >&2
    return 1
  fi
}

# The macro prefix map makes the file names in GLPK's error messages the ones
# Debian's Linux build prints ("draft/glpipm.c"), and keeps this machine's
# paths out of the library; every target's CPPFLAGS start with it.
glpk_cppflags() {
  echo "-fmacro-prefix-map=$1/src/="
}

glpk_build_static() {
  local src=$1 dir=$2 host=$3 cc=$4 cppflags=$5 cflags=$6
  local stamp=$dir/install/built-$glpk_version jobs built
  jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
  # The folder is the target's own, so the flags and the patches say whether it is current.
  built="$cppflags $cflags patches=$(glpk_patches_digest)"
  if [[ -f $stamp && $(cat "$stamp") == "$built" ]]; then
    return 0
  fi
  echo "Building GLPK $glpk_version for $host (static)"
  rm -rf "$dir"
  mkdir -p "$dir/obj"
  (cd "$dir/obj" &&
    "$src/configure" -q --host="$host" --disable-shared --enable-static --prefix="$dir/install" \
      CC="$cc" CPPFLAGS="$cppflags" CFLAGS="$cflags" >/dev/null &&
    make -j"$jobs" >"$dir/make.log" 2>&1 && make install >/dev/null) ||
    { tail -n 30 "$dir/make.log" >&2 2>/dev/null; echo "GLPK build failed (logs in $dir)" >&2; return 1; }
  echo "$built" >"$stamp"
}

# The development build's GLPK: the source where the release builds keep it
# (BUILD_DIR/windows/glpk), built for this machine as the Linux release
# libraries build it, into BUILD_DIR/glpk-host.
glpk_for_host() {
  local build=$1 src
  src=$build/windows/glpk/src
  glpk_fetch_source "$build/windows/glpk" >&2 || return 1
  glpk_build_static "$src" "$build/glpk-host" "$(gcc -dumpmachine)" gcc "$(glpk_cppflags "$src")" \
    "-O2 -fPIC -ffp-contract=off" >&2 || return 1
  echo "$build/glpk-host/install"
}

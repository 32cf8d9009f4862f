#!/usr/bin/env bash
# Cross-builds the libraries Orvane links against for 64-bit Windows, from
# Debian's source packages in the versions the Linux build uses, into
# ~/.cache/orvane-win64/<hash> (ORVANE_WIN_CACHE overrides ~/.cache/orvane-win64).
# The directory is named after the toolchain files; each library's stamp holds
# the hash of its recipe, its Debian version and its dependencies' stamps, so
# a library already built is never built again and a stopped build resumes.
# Usage: scripts/windows/build-libs.sh [--prefix | --check | library...]
#   --prefix   print the cache directory and exit (nothing is built)
#   --check    exit with 0 when every library is in the cache (nothing is
#              built or fetched), with 1 otherwise
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

# Longest first, so that it is under way while the small ones are tried.
all=(qtbase zlib libpng libjpeg-turbo libdeflate libwebp tiff lcms2 libexif expat
     libffi pcre2 gettext glib vips freetype harfbuzz googletest nlohmann-json)

root=${ORVANE_WIN_CACHE:-$HOME/.cache/orvane-win64}
toolchain_hash=$(cat "$toolchain" "$here/meson-cross.ini" "$here/lib.sh" | sha256sum | cut -c1-16)
prefix=$root/$toolchain_hash
if [ "${1:-}" = --prefix ]; then echo "$prefix"; exit 0; fi
checking=
if [ "${1:-}" = --check ]; then checking=1; shift; fi
wanted=("$@")
[ ${#wanted[@]} -gt 0 ] || wanted=("${all[@]}")

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# Debian's sources, from a list of our own so the system's list stays as it is.
ensure_deb_src() {
  local list=/etc/apt/sources.list.d/orvane-deb-src.sources
  [ -f "$list" ] && return
  as_root tee "$list" >/dev/null <<'LIST'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
LIST
  as_root apt-get update -qq
}

# "source-package version" of the Linux package a recipe names: the installed
# one, or the one apt would install.
source_of() {
  if dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null | grep -q '^ii'; then
    dpkg-query -W -f='${source:Package} ${source:Version}\n' "$1"
  else
    apt-cache show --no-all-versions "$1" | awk '
      /^Package:/ { pkg = $2 } /^Version:/ { ver = $2 }
      /^Source:/ { pkg = $2; if ($3 ~ /^\(/) { src = substr($3, 2, length($3) - 2) } }
      END { print pkg, (src ? src : ver) }'
  fi
}

# The Debian version to build for a "source-package version": the Linux one,
# or, where its source cannot be fetched (the security archive's pool may be
# out of reach), the newest fetchable revision of the same upstream version.
# The choice is remembered so that a build in the cache needs no network.
resolved() {
  local pkg=$1 ver=$2 memo=$root/src/$1.resolved
  if [ -f "$memo" ] && read -r linux built <"$memo" && [ "$linux" = "$ver" ]; then
    echo "$built"; return
  fi
  [ -z "$checking" ] || return 1
  local upstream=$(upstream_of "$ver") v
  mkdir -p "$root/src"
  for v in "$ver" $(apt-cache showsrc "$pkg" | awk '/^Version:/ { print $2 }' | sort -urV); do
    [ "$(upstream_of "$v")" = "$upstream" ] || continue
    if unpack "$pkg" "$v"; then
      [ "$v" = "$ver" ] || echo "   ($pkg $ver's source is out of reach: building $v)" >&2
      echo "$ver $v" >"$memo"
      echo "$v"; return
    fi
  done
  echo "No source of $pkg $upstream could be fetched" >&2
  return 1
}

upstream_of() { local v=${1#*:}; [[ $v == *-* ]] && v=${v%-*}; echo "$v"; }

# Unpacks (and patches) a Debian source package into src/<pkg>-<upstream>,
# replacing another revision of it.
unpack() {
  local pkg=$1 ver=$2 dir=$root/src/$1-$(upstream_of "$2")
  [ "$(cat "$dir.version" 2>/dev/null)" = "$ver" ] && [ -d "$dir" ] && return
  rm -rf "$dir" "$dir.version"
  (cd "$root/src" && apt-get source -qq --only-source "$pkg=$ver" >/dev/null 2>"$pkg.log") || return 1
  echo "$ver" >"$dir.version"
}

key_of() { # library: hash of its recipe, its source version and its dependencies' keys
  local lib=$1 deps= from=
  deps=$(source "$here/libs/$lib.sh"; echo "${deps[*]}")
  from=$(source "$here/libs/$lib.sh"; echo "$from")
  {
    cat "$here/libs/$lib.sh"
    read -r pkg ver < <(source_of "$from")
    echo "$pkg $(resolved "$pkg" "$ver")"
    for d in $deps; do cat "$prefix/.stamps/$d" 2>/dev/null || echo "$d unbuilt"; done
  } | sha256sum | cut -c1-16
}

in_cache() { # library: whether its stamp matches its recipe, version and dependencies
  local lib=$1 pkg ver
  read -r pkg ver < <(source "$here/libs/$lib.sh"; source_of "$from")
  ver=$(resolved "$pkg" "$ver") || return 1
  [ "$(cat "$prefix/.stamps/$lib" 2>/dev/null)" = "$(key_of "$lib")" ]
}

main() {
  if [ -n "$checking" ]; then
    for lib in "${wanted[@]}"; do in_cache "$lib" || exit 1; done
    exit 0
  fi
  mkdir -p "$prefix/.stamps" "$prefix/lib"
  ensure_deb_src
  for lib in "${all[@]}"; do
    [[ " ${wanted[*]} " == *" $lib "* ]] || continue
    build_one "$lib"
  done
  echo "Windows libraries are in $prefix"
}

build_one() {
  local lib=$1 pkg ver key lock start d
  # One build of a library at a time, whichever run started it.
  exec {lock}>"$prefix/.stamps/$lib.lock"
  flock -n $lock || { echo "== $lib: waiting for another run building it"; flock $lock; }
  for d in $(source "$here/libs/$lib.sh"; echo "${deps[*]}"); do
    [ -f "$prefix/.stamps/$d" ] || { echo "$lib needs $d, which is not built" >&2; exit 1; }
  done
  if in_cache "$lib"; then
    echo "== $lib: in the cache"
    return
  fi
  read -r pkg ver < <(source "$here/libs/$lib.sh"; source_of "$from")
  ver=$(resolved "$pkg" "$ver")
  key=$(key_of "$lib")
  start=$SECONDS
  echo "== $lib: building $pkg $ver"
  unpack "$pkg" "$ver"
  src=$root/src/$pkg-$(upstream_of "$ver")
  bld=$root/build/$lib-$key
  # What an earlier recipe of this library left half-built is of no more use.
  find "$root/build" -maxdepth 1 -regextype egrep -regex ".*/$lib-[0-9a-f]{16}(\.src|\.cross\.ini)?" \
    ! -name "$lib-$key*" -exec rm -rf {} + 2>/dev/null || true
  (
    source "$here/libs/$lib.sh"
    cd "$src"
    build
  )
  find "$prefix/lib" -name '*.la' -delete
  # The package carries every library's licence.
  install -D -m644 "$src/debian/copyright" "$prefix/share/licenses/$lib/copyright"
  rm -rf "$bld" "$bld.cross.ini"
  echo "$key" >"$prefix/.stamps/$lib"
  exec {lock}>&-
  echo "== $lib: done in $(( (SECONDS - start) / 60 )) min $(( (SECONDS - start) % 60 )) s"
}

# Everything above is functions, read whole before anything starts: editing
# this file while a build runs cannot change what that build does.
main; exit

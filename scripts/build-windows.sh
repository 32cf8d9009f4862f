#!/usr/bin/env bash
# Makes the portable Windows package build-win64/Orvane-<version>-win64.zip
# (into $WIN_OUT when set), cross-built here with Debian's mingw-w64.
# The first run builds Qt, libvips and the other libraries from Debian's
# source packages into ~/.cache/orvane-win64 (one to two hours on two cores);
# later runs find them there and rebuild only Orvane.
# Usage: scripts/build-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  dpkg-dev meson nasm autoconf automake libtool autopoint gettext ccache
scripts/windows/build-libs.sh
scripts/windows/build-orvane.sh --target orvane orvane-batch
scripts/windows/package.sh "${WIN_OUT:-build-win64}"

#!/usr/bin/env bash
# Compiles the Windows-only units with mingw-w64 so that they at least build
# on a Linux machine. Usage: scripts/check-win32.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh g++-mingw-w64-x86-64
cxx=x86_64-w64-mingw32-g++-posix
command -v "$cxx" >/dev/null || cxx=x86_64-w64-mingw32-g++
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for unit in src/platform/base/paths.cpp src/platform/base/file_io.cpp src/platform/base/mapped_file.cpp src/platform/gui/clipboard_win32.cpp; do
  "$cxx" -std=c++20 -Wall -Wextra -Werror -DUNICODE -D_UNICODE -Isrc -c "$unit" -o "$out/$(basename "$unit").o"
done
echo "Win32 units compile with mingw-w64"

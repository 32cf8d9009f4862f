#!/usr/bin/env bash
# Compiles the Windows-only units with mingw-w64 so that they at least build
# on a Linux machine, then, where wine is installed and runs, copies the three
# clipboard payloads through the Win32 clipboard code and reads them back, and
# checks the temporary files' locks.
# Usage: scripts/check-win32.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh g++-mingw-w64-x86-64
cxx=x86_64-w64-mingw32-g++-posix
command -v "$cxx" >/dev/null || cxx=x86_64-w64-mingw32-g++
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
flags=(-std=c++20 -Wall -Wextra -Werror -DUNICODE -D_UNICODE -Isrc)
for unit in src/platform/base/paths.cpp src/platform/base/file_io.cpp src/platform/base/mapped_file.cpp \
    src/platform/base/payload_bytes.cpp src/platform/base/temp_file.cpp src/platform/gui/clipboard_win32.cpp; do
  "$cxx" "${flags[@]}" -c "$unit" -o "$out/$(basename "$unit").o"
done
echo "Win32 units compile with mingw-w64"

# Debian's wine64 package keeps its loader out of PATH.
wine=$(command -v wine64 || true)
[ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
if [ -z "$wine" ] || ! "$wine" --version >/dev/null 2>&1; then
  echo "SKIPPED: the Win32 clipboard and temporary file checks need wine64, which is not installed or does not run here"
  exit 0
fi
"$cxx" "${flags[@]}" -static tests/win32/clipboard_roundtrip.cpp src/platform/gui/clipboard_win32.cpp \
  src/platform/base/payload_bytes.cpp \
  -o "$out/clipboard_roundtrip.exe"
"$cxx" "${flags[@]}" -municode -static tests/win32/temp_file_roundtrip.cpp src/platform/base/temp_file.cpp \
  src/platform/base/file_io.cpp src/platform/base/paths.cpp \
  -o "$out/temp_file_roundtrip.exe"
# A prefix of our own, thrown away afterwards; wine's clipboard needs no X display.
export WINEPREFIX="$out/wine" WINEDEBUG=-all
trap '"$(dirname "$wine")/wineserver" -k 2>/dev/null || true; rm -rf "$out"' EXIT
"$wine" "$out/clipboard_roundtrip.exe" 2> >(grep -v '^wine: ' >&2)
"$wine" "$out/temp_file_roundtrip.exe" 2> >(grep -v '^wine: ' >&2)

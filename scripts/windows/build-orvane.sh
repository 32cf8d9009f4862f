#!/usr/bin/env bash
# Cross-builds Orvane for Windows against the library cache, in build-win64/build.
# The libraries must be in the cache already (scripts/build-windows.sh puts them there).
# Usage: scripts/windows/build-orvane.sh [cmake --build arguments...]
set -euo pipefail
cd "$(dirname "$0")/../.."
if ! scripts/windows/build-libs.sh --check; then
  echo "The Windows libraries are not in the cache: run scripts/build-windows.sh first" >&2
  exit 1
fi
prefix=$(scripts/windows/build-libs.sh --prefix)
cmake -S . -B build-win64/build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DORVANE_WIN_PREFIX="$prefix" \
  -DCMAKE_PREFIX_PATH="$prefix" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DORVANE_BUILD_BENCH=OFF -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build-win64/build "$@"

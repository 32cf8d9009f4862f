#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh xvfb xauth xclip wine64 openbox x11-utils xdotool imagemagick
scripts/build.sh
scripts/check-win32.sh
# Skips in one line unless the Windows libraries were built (scripts/build-windows.sh).
scripts/check-windows.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure

#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh xvfb xauth xclip wine64 openbox x11-utils xdotool imagemagick
scripts/build.sh
scripts/check-win32.sh
# The Windows package is checked by hand (scripts/check-windows.sh) until its
# run under wine has been seen to pass on a machine with the libraries built.
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure

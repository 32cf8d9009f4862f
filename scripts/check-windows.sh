#!/usr/bin/env bash
# Checks the Windows build under wine: the unit tests, orvane-batch.exe
# against the Linux build's pixels with Japanese file names, and orvane.exe
# on Xvfb. Needs the cross-built libraries in the cache; without them it says
# so in one line and stops, and it never starts their long build itself
# (scripts/build-windows.sh does, once per machine).
# Usage: scripts/check-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if ! scripts/windows/build-libs.sh --check 2>/dev/null; then
  echo "SKIPPED: the Windows checks need the cross-built libraries, which scripts/build-windows.sh builds once (one to two hours)"
  exit 0
fi
scripts/windows/build-orvane.sh --target orvane orvane-batch orvane_tests -j2 >/dev/null  # two cores
pkg=$(scripts/windows/package.sh build-win64)
scripts/windows/check-tests.sh "${pkg%.zip}"
scripts/windows/check-batch.sh "${pkg%.zip}"
scripts/windows/check-gui.sh "${pkg%.zip}"

#!/usr/bin/env bash
# Memory over a session: the 17.9 MP progressive photograph dropped 20 times
# on the main window (both dialogs on, confirmed at once), then run 20 times
# through the job alone, with the resident set size after each.
# Usage: bench/session_memory.sh [build dir, default build] [count, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."
corpus="$(bench/setup.sh)"
build=${1:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target session_memory >/dev/null
for path in gui batch; do
  echo "== $path"
  QT_QPA_PLATFORM=offscreen "$build/bench/session_memory" "$path" "$corpus/photo_progressive.jpg" "${2:-20}" 2>/dev/null
done

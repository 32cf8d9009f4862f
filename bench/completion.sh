#!/usr/bin/env bash
# A dropped picture's way through the main window with copying on: how long
# the progress window stays up, the time the status line reports, when the
# result is on the clipboard, and the GUI thread's longest stall meanwhile,
# for the corpus photograph (17.9 MP, baseline JPEG) and the same enlarged to
# 108 MP (made once into the corpus).
# Usage: bench/completion.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
corpus="$(bench/setup.sh)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target completion >/dev/null
big="$corpus/photo_108mp.jpg"
if [ ! -s "$big" ]; then
  "$build/bench/completion" --upscale "$corpus/photo_baseline.jpg" 2.457 "$big.tmp.jpg"
  mv "$big.tmp.jpg" "$big"
fi
QT_QPA_PLATFORM=offscreen "$build/bench/completion" "$corpus/photo_baseline.jpg" "$big" 2>/dev/null

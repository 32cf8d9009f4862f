#!/usr/bin/env bash
# A dropped picture's way through the main window with copying on: how long
# the progress window stays up, the time the status line reports, when the
# result is on the clipboard, and the GUI thread's longest stall meanwhile,
# for the corpus photograph (17.9 MP, baseline JPEG) and the same enlarged to
# 108 MP (made once into the corpus).
# Usage: bench/completion.sh [BUILD_DIR]   (default: build)
#
# Seconds from the drop, three runs each, on 2 cores that other builds and
# benchmarks kept busy (load 6-9), the same binary of each version run in
# turn. Before: the payloads (the PNG encoded again, both bitmaps on the
# ordinary heap) were built before the outcome was handed over, so the
# progress window waited for them and the reported time left them out.
#
#                         progress window up   reported     on the clipboard
#   18 MP   before        2.3-3.4              1.1-2.0      with the window
#           after         1.0-1.8              the same     0.15-0.3 later
#   108 MP  before        14.5-24.1            5.9-11.5     with the window
#           after         6.2-9.4              the same     1.0-3.6 later
#
# The GUI thread's longest stall was 10-320 ms in both alike, the machine's own
# scheduling at that load. What remains after the save is mostly the
# kernel clearing fresh pages for the 24-bit bitmap and the PNG read back
# (Windows also builds the 32-bit bitmap, which its clipboard alone takes).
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

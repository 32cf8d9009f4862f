#!/usr/bin/env bash
# The GUI thread's stall at a job's completion with copying on (18 MP result).
# Usage: bench/completion.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target completion_stall >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bench/completion_stall" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

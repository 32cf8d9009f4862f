#!/usr/bin/env bash
# Runs the real-desktop tests on a fresh X server with a window manager.
# Usage: tests/desktop/run.sh TEST_EXECUTABLE WIDTHxHEIGHT SCALE
set -euo pipefail
tests=$1 size=$2 scale=$3
for tool in Xvfb openbox xprop xwininfo xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (scripts/deps.sh installs it)"; exit 0; }
done

display=""
for n in $(seq 60 99); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }
done
[ -n "$display" ] || { echo "no free X display"; exit 1; }

Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 & xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 & wm=$!
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
trap 'kill $wm $xvfb 2>/dev/null || true' EXIT

ORVANE_DESKTOP_TEST=1 QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale "$tests" --gtest_filter='RealDesktop.*'

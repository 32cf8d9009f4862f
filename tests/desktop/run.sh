#!/usr/bin/env bash
# Runs the real-desktop tests on a fresh X server with a window manager.
# Usage: tests/desktop/run.sh TEST_EXECUTABLE WIDTHxHEIGHT SCALE
set -euo pipefail
tests=$1 size=$2 scale=$3
for tool in Xvfb openbox xprop xwininfo xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (scripts/deps.sh installs it)"; exit 0; }
done

# Xvfb picks a free display itself and names it once it is ready, so that
# runs at the same time (two checkouts, two suites) never share a server.
number=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$number" >/dev/null 2>&1 & xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$number"' EXIT
for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.1; done
[ -s "$number" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$number")"
# On a busy machine openbox can take seconds to start; without it no window is
# framed. Without the property xprop says "no such atom on any window", so the
# match is on the window's id. (grep reads all of xprop's output: with -q,
# xprop could die of a closed pipe and pipefail count a match as a failure.)
wm_named() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep 'window id #' >/dev/null; }
# openbox is started again should it have ended without naming itself.
wm=
for _ in $(seq 600); do
  wm_named && break
  kill -0 "$wm" 2>/dev/null || { openbox >/dev/null 2>&1 & wm=$!; }
  sleep 0.1
done
wm_named || { echo "openbox did not start"; exit 1; }
# openbox names itself before it has finished starting; a window mapped in
# that moment may never be framed.
sleep 1
trap 'kill $wm $xvfb 2>/dev/null || true; rm -f "$number"' EXIT

ORVANE_DESKTOP_TEST=1 QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale "$tests" --gtest_filter='RealDesktop.*'

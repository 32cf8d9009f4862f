#!/usr/bin/env bash
# orvane.exe under wine on Xvfb: a bare start shows the main window and the
# first-start settings dialog; with settings, a real XDND drop from another X
# program opens the crop dialog, which takes the keyboard, Return and Return
# save photo_wm.png, and the X clipboard then offers the PNG. Screenshots go to
# build-win64/screens.
# Usage: scripts/windows/check-gui.sh PACKAGE_FOLDER
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/wine.sh
pkg=$(realpath "$1")
shots=$PWD/build-win64/screens
corpus=$(bench/setup.sh 2>/dev/null)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The first free display from 150 up (clear of desktop sessions); Xvfb names
# it on fd 3 once it is ready, or ends when another server holds it.
xvfb=
for n in $(seq 150 199); do
  Xvfb ":$n" -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 & xvfb=$!
  for _ in $(seq 50); do [ -s "$work/display" ] || ! kill -0 $xvfb 2>/dev/null && break; sleep 0.1; done
  [ -s "$work/display" ] && break
  kill $xvfb 2>/dev/null || true
  xvfb=
done
[ -n "$xvfb" ] || { echo "orvane.exe: no free X display for Xvfb in 150-199"; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
openbox >/dev/null 2>&1 & wm=$!
trap 'stop_wine; kill $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
rm -rf "$shots" && mkdir -p "$shots"

fails=0
wait_window() { # TITLE_REGEX SECONDS: the window appears in time
  local t
  for ((t = 0; t < $2 * 2; t++)); do
    xdotool search --name "$1" >/dev/null 2>&1 && return 0
    sleep 0.5
  done
  return 1
}
expect_window() { # TITLE_REGEX SECONDS WHAT SHOT
  if wait_window "$1" "$2"; then echo "  shown: $3"; else echo "  NOT SHOWN: $3"; fails=$((fails + 1)); fi
  sleep 1
  import -window root "$shots/$4.png"
}
# The window named TITLE_REGEX holds the X keyboard focus within ten seconds,
# so that keys typed now reach it as they would reach a user's window.
expect_focus() { # TITLE_REGEX WHAT
  local t
  for ((t = 0; t < 20; t++)); do
    xdotool getwindowfocus getwindowname 2>/dev/null | grep -q "$1" && { echo "  has the keyboard: $2"; return; }
    sleep 0.5
  done
  echo "  NO KEYBOARD FOCUS: $2"; fails=$((fails + 1))
}

# orvane.exe from FOLDER in the background, left to stop_wine to end (disowned,
# so that its end is not reported as a killed job).
start_orvane() { # FOLDER
  (cd "$1" && exec "$wine" orvane.exe >/dev/null 2>&1) & disown
}

echo "== orvane.exe under wine on Xvfb"
cp -a "$pkg" "$work/bare"
start_orvane "$work/bare"
expect_window '^Orvane v' 60 "main window on a bare profile" 1-bare-start
expect_window '^設定$' 20 "first-start settings dialog" 1-bare-start
stop_wine

cp -a "$pkg" "$work/set"
mkdir "$work/out"
cp "$corpus/art/Gulp.png" "$work/photo.png"
cat >"$work/set/config.json" <<JSON
{"wm_type": "text", "wm_text": "Orvane", "position": "右下", "size_percent": 25, "opacity": 80,
 "crop_on_drop": true, "preview_on_drop": true, "copy_to_clipboard": true, "open_url_on_done": false,
 "output_dir": "Z:$work/out", "move_original_enabled": false}
JSON
start_orvane "$work/set"
expect_window '^Orvane v' 60 "main window with settings" 2-main
/work/shared/tools/xdrop.sh '^Orvane v' "$work/photo.png" || true
expect_window '^トリミング' 30 "crop dialog after a drop from another X program" 3-crop
expect_focus '^トリミング' "crop dialog"
xdotool key Return
expect_window '^位置調整' 30 "placement preview after Return" 4-placer
expect_focus '^位置調整' "placement preview"
xdotool key Return
for ((t = 0; t < 60; t++)); do [ ! -f "$work/out/photo_wm.png" ] || break; sleep 1; done
sleep 2
import -window root "$shots/5-done.png"
if [ -f "$work/out/photo_wm.png" ]; then echo "  saved: photo_wm.png"; else echo "  NOT SAVED: photo_wm.png"; fails=$((fails + 1)); fi
saved_size=$(identify -format %wx%h "$work/out/photo_wm.png" 2>/dev/null || true)
copied_size=$(xclip -selection clipboard -t image/png -o 2>/dev/null | identify -format %wx%h - 2>/dev/null || true)
if [ -n "$saved_size" ] && [ "$copied_size" = "$saved_size" ]; then
  echo "  the X clipboard offers the saved picture as image/png ($copied_size)"
else
  echo "  NO image/png of the saved picture on the X clipboard (${copied_size:-none})"; fails=$((fails + 1))
fi
echo "  screenshots: $shots"
[ $fails -eq 0 ] || { echo "orvane.exe: $fails failures"; exit 1; }

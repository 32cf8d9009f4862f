#!/usr/bin/env bash
# orvane.exe under wine on Xvfb: a bare start shows the main window and the
# first-start settings dialog; with settings, a real XDND drop from another X
# program opens the crop dialog, Return and Return save photo_wm.png, and the
# X clipboard then offers the PNG. Screenshots go to build-win64/screens.
# Usage: scripts/windows/check-gui.sh PACKAGE_FOLDER
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/wine.sh
pkg=$(realpath "$1")
shots=$PWD/build-win64/screens
corpus=$(bench/setup.sh 2>/dev/null)
work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
export DISPLAY=$display
sleep 1
openbox >/dev/null 2>&1 & wm=$!
trap 'stop_wine; kill $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT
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

echo "== orvane.exe under wine on Xvfb"
cp -a "$pkg" "$work/bare"
(cd "$work/bare" && "$wine" orvane.exe >/dev/null 2>&1 &)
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
(cd "$work/set" && "$wine" orvane.exe >/dev/null 2>&1 &)
expect_window '^Orvane v' 60 "main window with settings" 2-main
/work/shared/tools/xdrop.sh '^Orvane v' "$work/photo.png" || true
expect_window '^トリミング' 30 "crop dialog after a drop from another X program" 3-crop
xdotool key Return
expect_window '^位置調整' 30 "placement preview after Return" 4-placer
xdotool key Return
for ((t = 0; t < 60; t++)); do [ ! -f "$work/out/photo_wm.png" ] || break; sleep 1; done
sleep 2
import -window root "$shots/5-done.png"
if [ -f "$work/out/photo_wm.png" ]; then echo "  saved: photo_wm.png"; else echo "  NOT SAVED: photo_wm.png"; fails=$((fails + 1)); fi
if xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx image/png; then
  echo "  the X clipboard offers image/png"
else
  echo "  NO image/png on the X clipboard"; fails=$((fails + 1))
fi
echo "  screenshots: $shots"
[ $fails -eq 0 ] || { echo "orvane.exe: $fails failures"; exit 1; }

#!/usr/bin/env bash
# orvane-batch.exe under wine against the Linux build's orvane-batch: the same
# pictures (the benchmark corpus' photograph and artwork, and TIFF, WebP and
# BMP copies) under Japanese names with spaces, with an image and a text
# watermark, must come out equal to within one level per channel; a second
# run must write _wm_1.png; filing moves the originals to another volume.
# Usage: scripts/windows/check-batch.sh PACKAGE_FOLDER
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/wine.sh
pkg=$(realpath "$1")
corpus=$(bench/setup.sh 2>/dev/null)
scripts/build.sh --target orvane-batch >/dev/null
work=$(mktemp -d)
shelf=$(mktemp -d -p /dev/shm)  # tmpfs: filing there crosses volumes
trap 'rm -rf "$work" "$shelf"; stop_wine' EXIT

mkdir "$work/in"
cp "$corpus/photo_baseline.jpg" "$work/in/写真 夜景.jpg"
cp "$corpus/art/logo_transparent_3000.png" "$work/in/透過 ロゴ.png"
cp "$corpus/art/emerald_5120x2880.png" "$work/in/エメラルド 壁紙.png"
convert "$corpus/art/Gulp.png" -resize 50% "$work/in/イラスト tiff.tif"
convert "$corpus/art/Arc-Colors-Transparent-Wallpaper.png" -resize 25% -quality 90 "$work/in/イラスト webp.webp"
convert "$corpus/art/Silk.png" -resize 25% -type TrueColor "BMP3:$work/in/イラスト bmp.bmp"
convert "$corpus/art/logo_transparent_3000.png" -resize 400x "$work/mark.png"

# config NAME OUT_DIR WATERMARK ORIGINAL_DIR: writes $work/NAME.json; the
# watermark is a picture, or text when it ends in .ttc.
config() {
  local wm move=false
  [ -z "$4" ] || move=true
  case $3 in
    *.ttc) wm="\"wm_type\": \"text\", \"wm_text\": \"透かし テスト\\nOrvane\", \"wm_font_path\": \"$3\", \"wm_color\": \"#2050c0\"" ;;
    *) wm="\"wm_type\": \"image\", \"watermark_path\": \"$3\"" ;;
  esac
  cat >"$work/$1.json" <<JSON
{$wm, "position": "右下", "size_percent": 25, "opacity": 80,
 "outline_enabled": true, "outline_color": "#ffffff", "outline_width_pct": 3, "wm_rotation_deg": 12,
 "output_dir": "$2", "move_original_enabled": $move, "original_dir": "$4"}
JSON
}
font=$(fc-match -f '%{file}' 'Noto Sans CJK JP')
inputs=("$work"/in/*)
win_inputs=()
for f in "${inputs[@]}"; do win_inputs+=("Z:$f"); done
fails=0
for kind in image text; do
  wm=$work/mark.png
  [ $kind = image ] || wm=$font
  config linux "$work/linux-$kind" "$wm" ""
  config win "Z:$work/win-$kind" "Z:$wm" ""
  build/bin/orvane-batch --config "$work/linux.json" "${inputs[@]}" >/dev/null
  echo "== orvane-batch.exe, $kind watermark"
  "$wine" "$pkg/orvane-batch.exe" --config "Z:$work/win.json" "${win_inputs[@]}" | sed 's/^/  /'
  for f in "${inputs[@]}"; do
    name=$(basename "${f%.*}")_wm.png
    if [ ! -f "$work/win-$kind/$name" ]; then
      echo "  MISSING: $name"; fails=$((fails + 1)); continue
    fi
    # Peak absolute error over all channels, as a fraction of full scale.
    pae=$(compare -metric PAE "$work/linux-$kind/$name" "$work/win-$kind/$name" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
    if awk -v e="${pae:-1}" 'BEGIN { exit !(e <= 1.5 / 255) }'; then
      echo "  same pixels (peak difference $(awk -v e="$pae" 'BEGIN { printf "%.0f", e * 255 }') level): $name"
    else
      echo "  DIFFERENT (peak $pae): $name"; fails=$((fails + 1))
    fi
  done
done

echo "== Second run, then filing onto another volume"
config win "Z:$work/win-image" "Z:$work/mark.png" "Z:$shelf"
"$wine" "$pkg/orvane-batch.exe" --config "Z:$work/win.json" "Z:$work/in/写真 夜景.jpg" | sed 's/^/  /'
for want in "$work/win-image/写真 夜景_wm_1.png" "$shelf/写真 夜景.jpg"; do
  if [ -f "$want" ]; then echo "  written: ${want#$work/}"; else echo "  MISSING: $want"; fails=$((fails + 1)); fi
done
[ ! -e "$work/in/写真 夜景.jpg" ] || { echo "  the original was not moved"; fails=$((fails + 1)); }
[ $fails -eq 0 ] || { echo "orvane-batch.exe: $fails failures"; exit 1; }

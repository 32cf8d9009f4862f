#!/usr/bin/env bash
# Orvane's benchmarks side by side with their Pillow peers.
# Usage: bench/run.sh [BUILD_DIR]   (default: build)
# Run on a quiet machine: most figures are wall-clock times; the PNG table
# gives CPU times too.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
corpus="$(bench/setup.sh)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target orvane_fit png_encode crop_dialog >/dev/null
py=/usr/bin/python3  # Debian's Pillow belongs to the system Python, whatever python3 comes first on PATH

echo "== Display copy of a dialog: decode upright, Lanczos fit into 900 x 600"
echo "   warm: ms inside a running process, median of 5; cold: one copy in a fresh process, start included (mean of 5)"
images=("$corpus/photo_progressive.jpg" "$corpus/photo_baseline.jpg" "$corpus"/art/*.png)
ours="$("$build/bench/orvane_fit" "${images[@]}")"  # one after the other: neither slows the other down
peers="$("$py" bench/peer_fit.py "${images[@]}")"
cold() {  # IMAGE: mean ms of a fresh orvane_fit and a fresh peer_fit.py, each making the one copy
  local json
  json="$(mktemp)"
  hyperfine -N --warmup 1 -r 5 --export-json "$json" --style none \
    "$build/bench/orvane_fit --once $1" "$py bench/peer_fit.py --once $1" >/dev/null 2>&1
  "$py" -c "import json, sys; print('\\t'.join(str(round(r['mean'] * 1000)) for r in json.load(open(sys.argv[1]))['results']))" "$json"
  rm -f "$json"
}
{
  printf 'image\twarm orvane\tfull decode alone\twarm pillow\tpillow/orvane\tcold orvane\tcold pillow\tpillow/orvane\n'
  paste <(echo "$ours") <(echo "$peers" | cut -f2) <(for i in "${images[@]}"; do cold "$i"; done) |
    awk -F'\t' -v OFS='\t' '{ sub(".*/", "", $1); printf "%s\t%s\t%s\t%s\t%.1fx\t%s\t%s\t%.1fx\n", $1, $2, $3, $4, $4 / $2, $5, $6, $6 / $5 }'
} | column -t -s $'\t'

echo "== PNG encoding of an RGBA image: size and time (wall/CPU, seconds) beside Pillow's default save and optipng -o1"
images=("$corpus/photo_progressive.jpg" "$corpus"/art/*.png)
ours="$("$build/bench/png_encode" "${images[@]}")"  # one after the other: neither slows the other down
peers="$("$py" bench/peer_png.py "${images[@]}")"
{
  printf 'image\tsize\torvane bytes\twall\tcpu\tround trip\tpillow bytes\twall\tcpu\toptipng bytes\twall\tcpu\torvane/pillow\n'
  paste <(echo "$ours") <(echo "$peers") |
    awk -F'\t' -v OFS='\t' '{ sub(".*/", "", $1); printf "%s\t%+.1f %%\n", $0, 100 * ($3 / $7 - 1) }'
} | column -t -s $'\t'

echo "== Watermark steps at full size: watermark at 50 % of a 5640-pixel width, outline, 30 degree turn, opacity"
cmake --build "$build" --target orvane_compose watermark_pipeline >/dev/null
"$build/bench/watermark_pipeline" --benchmark_min_time=2

"$py" bench/make_logo.py "$corpus/logo.png"
echo "== Placement dialog on the photo: one rebuild (watermark at 50 %, outline, 30 degree turn, opacity 70), a drag redraw"
echo "   (of the mark, and of it tiled at 12 %), a wheel burst"
cmake --build "$build" --target placer_preview >/dev/null
"$build/bench/placer_preview" "$corpus/photo_baseline.jpg" "$corpus/logo.png" --benchmark_min_time=2

echo "== Whole job: decode, 20 % watermark with outline and a 30 degree turn, opacity 70, PNG save"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
peak_and_size() {  # NAME COMMAND...: one more run under /usr/bin/time, then its PNG's size
  local name="$1" peak
  shift
  peak=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1)
  echo "$name: peak RSS $((peak / 1024)) MB, PNG $(stat -c %s "$out/$name.png") bytes"
}
for picture in "$corpus/photo_progressive.jpg" "$corpus/photo_baseline.jpg" "$corpus"/art/*.png; do
  orvane=("$build/bench/orvane_compose" "$picture" "$corpus/logo.png" "$out/orvane.png")
  pillow=("$py" bench/peer_compose.py "$picture" "$corpus/logo.png" "$out/pillow.png")
  hyperfine --warmup 1 -r 3 -n "orvane $(basename "$picture")" "${orvane[*]@Q}" -n "pillow $(basename "$picture")" "${pillow[*]@Q}"
  peak_and_size orvane "${orvane[@]}"
  peak_and_size pillow "${pillow[@]}"
done
echo "-- the same job inside a running process (an app's job after the first): median ms of 3 after one more"
for picture in "$corpus/photo_progressive.jpg" "$corpus/photo_baseline.jpg" "$corpus"/art/*.png; do
  o=$("$build/bench/orvane_compose" --repeat 3 "$picture" "$corpus/logo.png" "$out/orvane.png" 2>/dev/null)
  p=$("$py" bench/peer_compose.py --repeat 3 "$picture" "$corpus/logo.png" "$out/pillow.png")
  printf '%s\t%s\t%s\t%s\n' "$(basename "$picture")" "$o" "$p" "$(awk -v o="$o" -v p="$p" 'BEGIN { printf "%.1fx", p / o }')"
done | column -t -N image,orvane,pillow,pillow/orvane

echo "== Tiled job beside one mark: the same job at 8 % (48 tiles on the photograph), median ms of 5 after one more"
for picture in "$corpus/photo_progressive.jpg" "$corpus/photo_baseline.jpg"; do
  one=$("$build/bench/orvane_compose" --repeat 5 --size 8 "$picture" "$corpus/logo.png" "$out/orvane.png" 2>/dev/null)
  tiled=$("$build/bench/orvane_compose" --repeat 5 --size 8 --position タイル "$picture" "$corpus/logo.png" "$out/orvane.png" 2>/dev/null)
  printf '%s\t%s\t%s\t%s\n' "$(basename "$picture")" "$one" "$tiled" "$(awk -v o="$one" -v t="$tiled" 'BEGIN { printf "%.2fx", t / o }')"
done | column -t -N image,"one mark",tiled,tiled/one

echo "== Crop dialog on the photograph: on screen after construction starts (beside the display copy alone;"
echo "   the progressive one shows a quick stand-in, refined: its display copy in place), a redraw during a"
echo "   corner drag, each effect preview, OK in soft blur (sigma 40, feather 7 %)"
QT_QPA_PLATFORM=offscreen "$build/bench/crop_dialog" "$corpus" 2>/dev/null

#!/usr/bin/env bash
# The job at the placement dialog's maximums (size 100 %, outline 50 %) against
# the same job without the outline, on the 17.9 MP photograph and a 71.6 MP
# enlargement of it, with a square logo and a text watermark: wall time and
# peak memory of orvane-batch, and one hand-edited outline of 10 000 %.
# Usage: bench/outline_cost.sh [build dir, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
corpus="$(bench/setup.sh)"
build=${1:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target orvane-batch >/dev/null

big="$corpus/photo72_progressive.jpg"
if [ ! -s "$big" ]; then  # twice each side of the packaged photograph, progressive like it
  /usr/bin/python3 -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1])
im.resize((im.width * 2, im.height * 2), Image.LANCZOS).save(sys.argv[2], "JPEG", quality=90, progressive=True)' \
    "$corpus/photo_progressive.jpg" "$big.tmp"
  mv "$big.tmp" "$big"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
settings() {  # NAME KIND SOURCE OUTLINE PERCENT
  local source='"watermark_path": "'"$3"'"'
  [ "$2" = text ] && source='"wm_text": "© Orvane 2026"'
  echo '{"wm_type": "'"$2"'", '"$source"', "output_dir": "'"$work/out"'", "position": "右下",
 "size_percent": 100.0, "opacity": 70.0, "outline_enabled": '"$4"', "outline_width_pct": '"$5"'}' >"$work/$1.json"
}
logo="$corpus/art/logo_transparent_3000.png"
settings logo image "$logo" false 50; settings logo_outline image "$logo" true 50
settings text text "" false 50; settings text_outline text "" true 50
settings text_10000 text "" true 10000

for photo in "$corpus/photo_baseline.jpg" "$big"; do
  echo "== $(basename "$photo")"
  for cfg in logo logo_outline text text_outline text_10000; do
    /usr/bin/time -f "$cfg: %e s, peak %M KB" "$build/bin/orvane-batch" --config "$work/$cfg.json" "$photo" >/dev/null
    rm -rf "$work/out"
  done
done

#!/usr/bin/env bash
# Orvane's benchmarks side by side with their Pillow peers.
# Usage: bench/run.sh [BUILD_DIR]   (default: build)
# Run on a quiet machine: the figures are wall-clock times.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
corpus="$(bench/setup.sh)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target orvane_fit png_encode >/dev/null
py=/usr/bin/python3  # Debian's Pillow belongs to the system Python, whatever python3 comes first on PATH
art() { dpkg -L mate-backgrounds | grep -m1 "/$1\$"; }

echo "== Display copy of a dialog: decode upright, Lanczos fit into 900 x 600"
for photo in "$corpus/photo_progressive.jpg" "$corpus/photo_baseline.jpg"; do
  hyperfine --warmup 1 -r 5 \
    -n "orvane $(basename "$photo")" "$build/bench/orvane_fit '$photo'" \
    -n "pillow $(basename "$photo")" "$py bench/peer_fit.py '$photo'"
done

echo "== PNG encoding of an RGBA image: time and size"
images=("$corpus/photo_progressive.jpg" "$(art Gulp.png)" "$(art Arc-Colors-Transparent-Wallpaper.png)" "$(art Silk.png)")
"$build/bench/png_encode" "${images[@]}"
"$py" bench/peer_png.py "${images[@]}"

# == Whole job: decode, watermark, PNG save (the job's comparison goes here)

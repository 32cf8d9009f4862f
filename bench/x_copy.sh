#!/usr/bin/env bash
# What the X-ready copy adds to the photograph's job: orvane-batch on the
# 17.9 MP photograph with and without `x_copy_enabled`, alternated, wall
# time and peak memory of each run, then the medians.
# Usage: bench/x_copy.sh [build dir, default build] [runs, default 7]
set -euo pipefail
cd "$(dirname "$0")/.."
corpus="$(bench/setup.sh)"
build=${1:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target orvane-batch >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for on in false true; do
  echo '{"wm_type": "image", "watermark_path": "'"$corpus/logo.png"'", "output_dir": "'"$work/out"'",
 "position": "右下", "size_percent": 20.0, "opacity": 70.0, "x_copy_enabled": '"$on"'}' >"$work/$on.json"
done
for _ in $(seq "${2:-7}"); do
  for on in false true; do
    /usr/bin/time -f "%e %M" -o "$work/t" "$build/bin/orvane-batch" --config "$work/$on.json" "$corpus/photo_baseline.jpg" >/dev/null
    echo "$on $(cat "$work/t")" | tee -a "$work/all"
    rm -rf "$work/out"
  done
done
for on in false true; do
  printf 'x_copy_enabled=%s: median %s s, peak %s KB\n' "$on" \
    "$(awk -v o=$on '$1==o {print $2}' "$work/all" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')" \
    "$(awk -v o=$on '$1==o {print $3}' "$work/all" | sort -n | tail -1)"
done

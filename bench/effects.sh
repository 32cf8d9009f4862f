#!/usr/bin/env bash
# Region effect figures on the 5640 x 3172 photograph: Orvane against Pillow
# (the operation alone, in-process, and the whole command with hyperfine), the
# cost of sigma 150 against sigma 5, and the crop dialog's live preview on a
# 900 x 600 display copy (Google Benchmark).
# Usage: bench/effects.sh [build dir, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
bench/setup.sh >/dev/null

build=${1:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target orvane_effects effects_preview >/dev/null

photo=$(dpkg -L mate-backgrounds | grep -m1 'Elephants_5640x3172')
# Pillow comes from Debian; a python3 of its own on PATH may lack it.
python=python3
$python -c 'import PIL' 2>/dev/null || python=/usr/bin/python3
orvane="$build/bench/orvane_effects"
peer="$python bench/peer_effects.py"
ops=("soft_blur 40 0.07" "blur_hide 150 0.03")

best() { sed -n 's/.*: min \([0-9.]*\) ms.*/\1/p'; }
best_cpu() { sed -n 's/.*cpu min \([0-9.]*\) ms.*/\1/p'; }

# Wall time is what the user waits for; CPU time (all threads) is the work
# done, and stays comparable when other programs load the machine.
echo "== The operation alone, decode excluded (best of 5)"
for op in "${ops[@]}"; do
  o=$($orvane "$photo" $op 5); p=$($peer "$photo" $op 5)
  echo "$o"; echo "$p"
  awk -v o="$(best <<<"$o")" -v p="$(best <<<"$p")" -v oc="$(best_cpu <<<"$o")" -v pc="$(best_cpu <<<"$p")" \
    'BEGIN { printf "   -> Orvane %.1fx faster (CPU time: %.1fx less)\n", p / o, pc / oc }'
done

echo "== Sigma 150 against sigma 5 (best of 5)"
for op in blur blur_hide; do
  lo=$($orvane "$photo" $op 5 0.03 5); hi=$($orvane "$photo" $op 150 0.03 5)
  echo "$lo"; echo "$hi"
  awk -v a="$(best <<<"$lo")" -v b="$(best <<<"$hi")" -v ac="$(best_cpu <<<"$lo")" -v bc="$(best_cpu <<<"$hi")" \
    'BEGIN { printf "   -> sigma 150 costs %.2fx sigma 5 (CPU time: %.2fx)\n", b / a, bc / ac }'
done

echo "== Whole command, decode included (hyperfine)"
for op in "${ops[@]}"; do
  hyperfine -N --warmup 1 --runs 5 "$orvane $photo $op" "$peer $photo $op"
done

echo "== Live preview on a 900 x 600 display copy"
"$build/bench/effects_preview" "$photo" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#!/usr/bin/env bash
# What the X-ready copy adds to the photograph's job: orvane-batch on the
# 17.9 MP photograph with and without `x_copy_enabled`, alternated, wall
# time and peak memory of each run, then the medians.
# Usage: [PHOTO=photo_progressive.jpg] bench/x_copy.sh [build dir, default build] [runs, default 7]
# (PHOTO: a file of the corpus, by default the baseline photograph)
#
# The copy made while the result is (its JPEGs at 95 and 90 from the rows
# as they are finished, scaled a band at a time, libjpeg with the standard
# Huffman tables), against the build before (8892916: the copy made after
# the result, from a whole scaled picture, through libvips with fitted
# tables). 2 cores, quiet machine, 7 runs each taken in turn, median (the
# batch, cold; the same photograph's job in a running process below):
#   without the copy   0.54 s -> 0.54 s, peak 107 MB
#   with the copy      1.32 s -> 0.79 s (+144 % -> +46 %), peak 269 -> 175 MB
#   in a running process, `orvane_compose --repeat 5 --keep yes [--x-copy
#   yes]` (the window's job, which keeps the picture), five runs each in
#   turn: without 430 433 450 452 476 ms, with 596 635 636 648 668 ms:
#   median 450 -> 636 ms, +41 %
#   the 108 MP photograph, batch: with the copy 6.1 s, 604 MB -> 3.5 s,
#   303 MB (without: 3.1 s, 196 MB).
# After the job itself got faster (the PNG's parts joined without reading
# them again, commit 1489394), same measures: batch 0.47 -> 0.70 s (+49 %),
# peak 111 -> 181 MB; in a running process 406 -> 597 ms (+47 %; without
# 373 394 406 408 425, with 526 571 597 628 700 ms). The copy costs the same
# 0.2 s; the job around it is what shrank. The progressive photograph
# (PHOTO=photo_progressive.jpg): batch 0.84 -> 1.25 s (+49 %), peak 145 ->
# 174 MB; in a running process 709 -> 851 ms (+20 %; without 668 680 709
# 735 837, with 829 832 851 919 934 ms).
# The copy's own work is about 0.3 s of CPU beside a job of about 0.85 s
# (bench/x_copy_parts: scaling 0.12 s, both JPEGs 0.15 s): on two busy
# cores that cannot hide in the job's idle moments.
# Then the Lanczos sums eight floats wide (AVX2), premultiplied rows four
# pixels at a time and opaque pixels flattened without a blend (commits
# 07d604f to 6fee7f5): bench/x_copy_parts, best of seven, CPU, against
# 4bcaf67 in turn: scaling in bands 120-129 -> 111-113 ms, both JPEGs
# 137-141 -> 127 ms. Meanwhile the progressive job got faster (596f067),
# so the share grew there. Batch: baseline 0.42 -> 0.62 s (+48 %), peak
# 105 -> 175 MB; progressive 0.73 -> 1.07 s (+47 %), 138 -> 169 MB. In a
# running process (five runs each in turn, median): baseline 454 -> 592 ms
# (+30 %; without 407 452 454 471 490, with 516 566 592 594 675 ms),
# progressive 680 -> 875 ms (+29 %; without 651 651 680 682 817, with 776
# 848 875 907 958 ms). Under perf a good part of both runs is the kernel
# clearing fresh pages, which this virtual machine makes slow.
# Then (208f9c7 to this header's commit) rows go to libjpeg as RGBX where
# they lie, JPEG bytes grow in blocks that never move, rows go into and out
# of premultiplied floats eight floats at a time, and the draft makes one
# JPEG (90) while the result is: sampled bands of the kept scaled picture
# judge 95 (and any quality below 90) before it is made. bench/x_copy_parts,
# CPU, best of seven: scaling in bands 112 -> 85 ms; the draft's JPEGs 127
# ms (95 and 90) -> 51 ms (90), plus 14 ms for the sampled bands at 95. The
# copy's bytes are the same on both photographs. Against 1c9caa1, in turn,
# median (batch: 15 runs each; in a running process: 10 runs of five jobs):
#   progressive photograph, batch      0.57 -> 0.90 s (+58 %)  now 0.58 -> 0.68 s (+17 %), peak 157 MB
#   progressive, in a running process  630 -> 814 ms (+29 %)  now 649 -> 764 ms (+18 %)
#   baseline photograph, batch         0.40 -> 0.57 s (+42 %)  now 0.39 -> 0.52 s (+33 %), peak 155 MB
#   baseline, in a running process     360 -> 490 ms (+36 %)  now 356 -> 468 ms (+31 %)
# Minutes later, when this machine's fresh pages were slow again, the
# batch on the progressive photograph: this script 0.62 -> 0.91 s (+46 %);
# 30 runs in turn with 1c9caa1, +39 % against +37 %, its runs with the copy
# in two clusters, 0.62-0.74 s and 0.84-1.16 s, as the kernel's clearing of
# fresh pages took 0.2 to 0.6 s of a run. The batch's copy writes its 38 MB
# scaled picture into fresh memory; the window's job reuses that block.
# All series on the progressive photograph, in turn with 1c9caa1 (10 to 16
# rounds in a running process, 15 to 30 batch runs): in a running process
# +29 +24 +27 +32 % -> +18 +20 +24 +18 %; batch +58 +37 +51 +64 % -> +17
# +39 +30 +35 %. The last two of each after large blocks from 4 MB up were
# kept for reuse (18711ef), which made the job without the copy faster too.
# Then (ea90320) scaled rows made straight into the kept picture instead of
# a band copied there, the opacity check four pixels a step, and JPEG blocks
# of megabytes from pixel memory: the copy's bytes are unchanged, and in
# turn with 364b621 the difference is within this machine's noise. In a
# running process, 10 rounds (baseline) and 8 (progressive) of five jobs:
# baseline +23 % for both builds, progressive +21 % -> +17 %. Batch, 10
# runs each: progressive +38 % -> +43 %, and again 20 runs +37 % -> +46 %;
# baseline +46 % -> +27 %; the runs with the copy spread from 0.65 to 1.16 s
# in both builds. Handing the result's read pages over to the scaled
# picture (mremap) as soon as they were read did not narrow that spread
# and raised the peak by 8 MB: the pages waited in the scaled picture.
# Handed over only just before the rows they become are made (fabaa7e),
# they cost no peak (155 against 157 MB) and the batch clears about half
# the fresh memory (perf, clear_page_erms: 262 -> 139 ms a run, none of
# it for the scaled picture any more). In turn with 364b621, median: 15
# runs each, progressive +52 % -> +20 %, baseline +42 % -> +24 %; minutes
# later, with slow fresh pages again, 12 runs progressive +38 % -> +34 %.
# In a running process (8 and 6 rounds of five jobs) at the same time:
# baseline +23 % -> +19 %, progressive +19 % -> +16 %.
# Then (7a68b78) the other qualities are judged by the sampled bands' bytes
# against theirs at the draft's quality, times the draft's bytes: 2 x 128
# rows encoded instead of 512, and within 3 % instead of 7 % on the corpus
# (Pillow's encoder, the same libjpeg-turbo, on each picture scaled to
# 4096 px: the photograph, the 108 MP one and the eight illustrations).
# The copies of both photographs, the 72 MP one and every illustration are
# the same bytes as before. The copy's CPU a job (user + sys of
# `orvane_compose --repeat 5 --keep yes`, with minus without, over 6) is
# too noisy here to show it: 145 to 192 ms for one and the same build.
# Then the JPEG's quality chosen to the step of 1 with the standard tables
# (95 judged first, then the draft's 90, then halves of the range left, on
# the sampled bands against the nearest quality made; the one found made,
# and its neighbour above when judged within 3 % of the limit), fitted
# tables no longer made. The baseline photograph's copy is now quality 93
# (5.06 MB) where it was 90 (4.25 MB), pixels-d's (PHOTO=pixels-d.png,
# from gnome-backgrounds) 91 (5.02 MB) where it was 90. The batch with the
# copy against 2f0980f, in turn, 9 runs each, on two cores kept at load 8
# to 12 by other builds (so wall times swing by a third): baseline
# photograph 2.02 -> 2.11 s, CPU (user + sys) 1.06 -> 1.12 s, peak 166 MB
# both; pixels-d 1.94 -> 2.54 s, CPU 0.89 -> 1.15 s (two encodings of the
# whole picture, at 91 and 92, beside the draft), peak 195 -> 201 MB.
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
    /usr/bin/time -f "%e %M" -o "$work/t" "$build/bin/orvane-batch" --config "$work/$on.json" "$corpus/${PHOTO:-photo_baseline.jpg}" >/dev/null
    echo "$on $(cat "$work/t")" | tee -a "$work/all"
    rm -rf "$work/out"
  done
done
for on in false true; do
  printf 'x_copy_enabled=%s: median %s s, peak %s KB\n' "$on" \
    "$(awk -v o=$on '$1==o {print $2}' "$work/all" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')" \
    "$(awk -v o=$on '$1==o {print $3}' "$work/all" | sort -n | tail -1)"
done

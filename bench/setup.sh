#!/usr/bin/env bash
# Installs what the benchmarks need, only what is missing: hyperfine, Pillow
# for the peer scripts, GNU time and the photographs of mate-backgrounds. Then makes
# the derived corpus files under $ORVANE_BENCH_CORPUS (default
# ~/.cache/orvane-bench) and prints the folder.
set -euo pipefail

# Standard output carries only the corpus folder.
"$(dirname "$0")/../scripts/deps.sh" hyperfine python3-pil mate-backgrounds time >&2

corpus="${ORVANE_BENCH_CORPUS:-${XDG_CACHE_HOME:-$HOME/.cache}/orvane-bench}"
mkdir -p "$corpus"
photo="$(dpkg -L mate-backgrounds | grep -m1 '/Elephants_5640x3172\.jpg$')"
ln -sf "$photo" "$corpus/photo_progressive.jpg"
# The packaged photo is a progressive JPEG, whose decoding alone takes about
# 0.9 s here; cameras and most tools write baseline JPEG, which decodes in
# about 0.2 s. Pillow writes baseline by default.
if [ ! -s "$corpus/photo_baseline.jpg" ]; then
  /usr/bin/python3 -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2], quality=95)' \
    "$photo" "$corpus/photo_baseline.jpg"
fi
echo "$corpus"

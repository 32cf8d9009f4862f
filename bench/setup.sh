#!/usr/bin/env bash
# Installs what the benchmarks need, only what is missing: hyperfine, Pillow
# for the peer scripts, and the photographs of mate-backgrounds. Then makes
# the derived corpus files under $ORVANE_BENCH_CORPUS (default
# ~/.cache/orvane-bench) and prints the folder.
set -euo pipefail

packages=(hyperfine python3-pil mate-backgrounds)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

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

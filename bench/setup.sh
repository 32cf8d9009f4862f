#!/usr/bin/env bash
# Installs what the benchmarks need, only what is missing: hyperfine, Pillow
# for the peer scripts, GNU time, optipng, the photographs and wallpapers of
# mate-backgrounds and the vector wallpapers of desktop-base with librsvg to
# render them. Then makes the derived corpus files under $ORVANE_BENCH_CORPUS
# (default ~/.cache/orvane-bench) and prints the folder.
set -euo pipefail

# Standard output carries only the corpus folder.
"$(dirname "$0")/../scripts/deps.sh" hyperfine python3-pil mate-backgrounds gnome-backgrounds time optipng desktop-base librsvg2-bin >&2

corpus="${ORVANE_BENCH_CORPUS:-${XDG_CACHE_HOME:-$HOME/.cache}/orvane-bench}"
mkdir -p "$corpus/art"
photo="$(dpkg -L mate-backgrounds | grep -m1 '/Elephants_5640x3172\.jpg$')"
ln -sf "$photo" "$corpus/photo_progressive.jpg"
# The packaged photo is a progressive JPEG, whose decoding alone takes about
# 0.9 s here; cameras and most tools write baseline JPEG, which decodes in
# about 0.2 s. Pillow writes baseline by default.
if [ ! -s "$corpus/photo_baseline.jpg" ]; then
  /usr/bin/python3 -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2], quality=95)' \
    "$photo" "$corpus/photo_baseline.jpg"
fi

# Illustrations: mate-backgrounds' flat and gradient wallpapers as packaged,
# and desktop-base's vector wallpapers rendered at the sizes artists export.
for name in Gulp.png Arc-Colors-Transparent-Wallpaper.png Silk.png; do
  ln -sf "$(dpkg -L mate-backgrounds | grep -m1 "/$name\$")" "$corpus/art/$name"
done
themes=/usr/share/desktop-base
render() {  # OUT SVG rsvg-convert-options...
  local out="$corpus/art/$1" svg="$themes/$2"
  shift 2
  [ -s "$out" ] && return
  rsvg-convert "$@" "$svg" -o "$out.tmp"
  mv "$out.tmp" "$out"
}
render emerald_5120x2880.png emerald-theme/wallpaper/contents/images/5120x2880.svg
render spacefun_3840x2160.png spacefun-theme/wallpaper/contents/images/3840x2160.svg
render softwaves_4800x2700.png softwaves-theme/wallpaper/contents/images/3840x2160.svg -w 4800
# A detailed 4096 x 4096 wallpaper whose X copy fits 5 MB only below JPEG
# quality 95 (at 91): gnome-backgrounds' pixels-d, its WebP decoded once.
if [ ! -s "$corpus/pixels-d.png" ]; then
  /usr/bin/python3 -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).convert("RGB").save(sys.argv[2])' \
    "$(dpkg -L gnome-backgrounds | grep -m1 '/pixels-d\.webp$')" "$corpus/pixels-d.png.tmp.png"
  mv "$corpus/pixels-d.png.tmp.png" "$corpus/pixels-d.png"
fi
# Clip art on a transparent background.
render logo_transparent_3000.png debian-logos/logo.svg -w 3000
# A line-art page: the strokes of every shape, none of the fills.
css="$(mktemp --suffix=.css)"
trap 'rm -f "$css"' EXIT
echo '* { fill: none !important; stroke: #000 !important; stroke-width: 1.5px !important; filter: none !important; }' >"$css"
render lineart_4800x2700.png softwaves-theme/wallpaper/contents/images/3840x2160.svg -w 4800 -b white -s "$css"
echo "$corpus"

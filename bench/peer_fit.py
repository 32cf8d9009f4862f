#!/usr/bin/python3
"""The Pillow peer of orvane_fit: a dialog's display copy (decode upright,
Lanczos fit into 900 x 600), written the way a Pillow user would.
Usage: peer_fit.py IMAGE [OUT.png]"""
import sys

from PIL import Image, ImageOps

MAX_W, MAX_H = 900, 600


def main(src, out=None):
    img = ImageOps.exif_transpose(Image.open(src)).convert("RGBA")
    scale = min(MAX_W / img.width, MAX_H / img.height, 1.0)
    size = (max(1, int(img.width * scale)), max(1, int(img.height * scale)))
    disp = img.resize(size, Image.LANCZOS)
    if out:
        disp.save(out)


if __name__ == "__main__":
    main(*sys.argv[1:3])

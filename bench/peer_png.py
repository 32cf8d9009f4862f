#!/usr/bin/python3
"""Pillow's default PNG save (zlib level 6, adaptive filters) of each image
as RGBA: the size reference for png_encode. Usage: peer_png.py IMAGE..."""
import io
import sys
import time

from PIL import Image, ImageOps


def main(files):
    for src in files:
        img = ImageOps.exif_transpose(Image.open(src)).convert("RGBA")
        out = io.BytesIO()
        start = time.perf_counter()
        img.save(out, "PNG")
        took = time.perf_counter() - start
        print(f"{src} ({img.width} x {img.height})")
        print(f"  Pillow save                     {took:7.3f} s  {len(out.getvalue()) / 1e6:9.3f} MB")


if __name__ == "__main__":
    main(sys.argv[1:])

#!/usr/bin/python3
"""Pillow's default PNG save (zlib level 6, adaptive filters) of each image
as RGBA, and optipng -o1 on that file for reference: size, wall-clock and
CPU time. One tab-separated line per image, the peer of png_encode.
Usage: peer_png.py IMAGE..."""
import os
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageOps


def timed(work):
    wall, cpu = time.perf_counter(), time.process_time()
    work()
    return time.perf_counter() - wall, time.process_time() - cpu


def main(files):
    with tempfile.TemporaryDirectory() as folder:
        saved, optimised = os.path.join(folder, "pillow.png"), os.path.join(folder, "optipng.png")
        for src in files:
            img = ImageOps.exif_transpose(Image.open(src)).convert("RGBA")
            wall, cpu = timed(lambda: img.save(saved, "PNG"))
            if os.path.exists(optimised):
                os.remove(optimised)
            before = os.times()
            opt_wall, _ = timed(lambda: subprocess.run(["optipng", "-quiet", "-o1", "-out", optimised, saved], check=True))
            after = os.times()
            opt_cpu = after.children_user + after.children_system - before.children_user - before.children_system
            print(f"{os.path.getsize(saved)}\t{wall:.3f}\t{cpu:.3f}\t{os.path.getsize(optimised)}\t{opt_wall:.3f}\t{opt_cpu:.3f}",
                  flush=True)


if __name__ == "__main__":
    main(sys.argv[1:])

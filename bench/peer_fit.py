#!/usr/bin/python3
"""The Pillow peer of orvane_fit: a dialog's display copy (decode upright,
Lanczos fit into 900 x 600), written the way a Pillow user would, timed
inside the process, median of REPEAT runs after one warm-up.
Prints per image: name and milliseconds. With --once it makes one display
copy and prints nothing, for hyperfine to time a cold start.
Usage: peer_fit.py [--repeat N | --once] IMAGE..."""
import statistics
import sys
import time

from PIL import Image, ImageOps

MAX_W, MAX_H = 900, 600


def display_copy(src):
    img = ImageOps.exif_transpose(Image.open(src)).convert("RGBA")
    scale = min(MAX_W / img.width, MAX_H / img.height, 1.0)
    size = (max(1, int(img.width * scale)), max(1, int(img.height * scale)))
    return img.resize(size, Image.LANCZOS)


def median_ms(repeat, run):
    run()
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        run()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


def main(args):
    repeat = 5
    if args[:1] == ["--once"]:
        for src in args[1:]:
            display_copy(src)
        return
    if args[:1] == ["--repeat"]:
        repeat, args = max(1, int(args[1])), args[2:]
    for src in args:
        print(f"{src}\t{median_ms(repeat, lambda: display_copy(src)):.0f}")


if __name__ == "__main__":
    main(sys.argv[1:])

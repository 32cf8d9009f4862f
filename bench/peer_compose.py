#!/usr/bin/python3
"""The Pillow peer of orvane_compose: the same watermark, written the way a
Pillow user would. With --repeat N the job runs once more than N and the
median of the last N in milliseconds is printed.
Usage: peer_compose.py [--repeat N] PHOTO LOGO OUT.png"""
import statistics
import sys
import time

from PIL import Image, ImageFilter, ImageOps


def outline(wm, px, colour=(255, 255, 255)):
    canvas = Image.new("RGBA", (wm.width + 2 * px, wm.height + 2 * px), (0, 0, 0, 0))
    canvas.paste(wm, (px, px), wm)
    alpha = canvas.getchannel("A")
    remaining = px
    while remaining > 0:
        s = min(remaining, 10)
        alpha = alpha.filter(ImageFilter.MaxFilter(2 * s + 1))
        remaining -= s
    layer = Image.new("RGBA", canvas.size, colour + (255,))
    layer.putalpha(alpha)
    return Image.alpha_composite(layer, canvas)


def main(photo, logo, out):
    base = ImageOps.exif_transpose(Image.open(photo)).convert("RGBA")
    wm = Image.open(logo).convert("RGBA")
    target_w = int(base.width * 20 / 100)
    wm = wm.resize((target_w, int(wm.height * (target_w / wm.width))), Image.LANCZOS)
    wm = outline(wm, max(1, int(wm.width * 3 / 100)))
    wm = wm.rotate(-30, resample=Image.BICUBIC, expand=True)
    wm.putalpha(wm.getchannel("A").point(lambda a: int(a * 0.7)))
    pad = int(base.width * 0.02)
    base.alpha_composite(wm, (max(0, base.width - wm.width - pad), max(0, base.height - wm.height - pad)))
    base.save(out, "PNG")


if __name__ == "__main__":
    args = sys.argv[1:]
    if args[:1] == ["--repeat"]:
        times = []
        for _ in range(int(args[1]) + 1):
            start = time.perf_counter()
            main(*args[2:5])
            times.append((time.perf_counter() - start) * 1000)
        print(f"{statistics.median(times[1:]):.0f}")
    else:
        main(*args[0:3])

#!/usr/bin/env python3
"""Pillow peer of orvane_effects: the same operation on the same region with the
same parameters, timed in-process without the decoding.

usage: peer_effects.py <image> <soft|soft_blur|blur_hide|blur> <sigma> <feather> [repeat]
The region is the middle half of the image; soft fades to white at 0.9.
"""
import sys
import time

from PIL import Image, ImageDraw, ImageFilter


def region_mask(size, region, outside, inside, feather):
    mask = Image.new("L", size, outside)
    ImageDraw.Draw(mask).rectangle(region, fill=inside)
    feather_px = int(min(size) * max(0.0, feather))
    return mask.filter(ImageFilter.GaussianBlur(feather_px)) if feather_px > 0 else mask


def run(op, im, sigma, feather):
    w, h = im.size
    region = (w // 4, h // 4, w * 3 // 4, h * 3 // 4)
    if op == "soft":
        overlay = Image.new("RGBA", im.size, (255, 255, 255, 0))
        overlay.putalpha(region_mask(im.size, region, int(255 * 0.9), 0, feather))
        return Image.alpha_composite(im, overlay)
    if op == "soft_blur":
        blurred = im.filter(ImageFilter.GaussianBlur(sigma))
        return Image.composite(blurred, im, region_mask(im.size, region, 255, 0, feather))
    if op == "blur_hide":
        blurred = im.filter(ImageFilter.GaussianBlur(sigma))
        return Image.composite(blurred, im, region_mask(im.size, region, 0, 255, feather))
    if op == "blur":
        return im.filter(ImageFilter.GaussianBlur(sigma))
    raise SystemExit(f"unknown operation: {op}")


def main():
    if len(sys.argv) < 5:
        raise SystemExit(__doc__)
    path, op, sigma, feather = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
    repeat = max(1, int(sys.argv[5])) if len(sys.argv) > 5 else 1
    im = Image.open(path).convert("RGBA")
    times, cpu_times = [], []
    for _ in range(repeat):
        t0, c0 = time.perf_counter(), time.process_time()
        run(op, im, sigma, feather)
        cpu_times.append((time.process_time() - c0) * 1000)
        times.append((time.perf_counter() - t0) * 1000)
    times.sort()
    print(f"pillow {op} {im.width}x{im.height} sigma={sigma:g} feather={feather:g}: "
          f"min {times[0]:.1f} ms, median {times[len(times) // 2]:.1f} ms, cpu min {min(cpu_times):.1f} ms "
          f"({repeat} runs)")


if __name__ == "__main__":
    main()

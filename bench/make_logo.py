#!/usr/bin/python3
"""Writes the benchmark's watermark: an 800 x 300 logo of text and shapes on
transparency, with soft edges.  Usage: make_logo.py OUT.png"""
import glob
import sys

from PIL import Image, ImageDraw, ImageFont


def font(size):
    for path in sorted(glob.glob("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.tt*")) + sorted(
            glob.glob("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")):
        try:
            return ImageFont.truetype(path, size)
        except OSError:
            pass
    return ImageFont.load_default()


def main(out):
    img = Image.new("RGBA", (800, 300), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.ellipse((20, 40, 240, 260), outline=(230, 60, 40, 255), width=24)
    draw.rounded_rectangle((70, 90, 190, 210), radius=30, fill=(40, 90, 200, 200))
    draw.text((270, 60), "ORVANE", font=font(120), fill=(20, 20, 20, 255))
    draw.text((275, 200), "© illustration", font=font(56), fill=(230, 60, 40, 160))
    img.save(out)


if __name__ == "__main__":
    main(sys.argv[1])

/*
 * Lays RGBA images over one another, and pads, tints and fades them, in 8-bit straight alpha. The
 * blending all ends in over_premultiplied: over() prepares one pixel for it on the spot, while
 * PremultipliedImage prepares a whole image beforehand, so composite_over and composite_over_rows
 * give the same result. Placement is settled before the loops by clipping to the overlap, and the
 * loops then run without bounds checks. Apart from composite_over_rows, which stays on its
 * caller's thread, the pixel loops are split by rows through parallel_rows.
 */
#include "imaging/kernels/composite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "imaging/parallel_rows.h"

namespace orvane {
namespace {

// Adding 127 rounds to nearest, and as 255 is odd no value lies halfway: 382 gives 1, 383 gives 2.
uint8_t div255_round(uint32_t v) { return uint8_t((v + 127) / 255); }

// Source-over of one pixel given as colour times alpha (exact) and alpha.
void over_premultiplied(uint8_t* d, const uint16_t* s) {
    const uint32_t sa = s[3];
    if (sa == 0) return;
    if (sa == 255) {
        // With alpha 255 the stored product is colour x 255, so this division is exact.
        for (int c = 0; c < 3; ++c) d[c] = uint8_t(s[c] / 255);
        d[3] = 255;
        return;
    }
    const uint32_t da = d[3], rest = 255 - sa;
    if (da == 255) {
        // Colour 200 at alpha 128 over 100: 25600 + 100 x 127 = 38300, which gives 150. The base's
        // alpha stays 255 and needs no write.
        for (int c = 0; c < 3; ++c) d[c] = div255_round(s[c] + d[c] * rest);
        return;
    }
    // Output alpha and colour on the 255 x 255 scale; the halves cannot occur.
    const uint32_t oa = sa * 255 + da * rest;
    // oa is at least 255 here, since sa is not 0. With both alphas 128, colour 200 over 100 has oa
    // = 48896 and gives colour 167, alpha 192.
    for (int c = 0; c < 3; ++c) d[c] = uint8_t((s[c] * 255u + d[c] * da * rest + oa / 2) / oa);
    d[3] = div255_round(oa);
}

// The largest product, 255 x 255 = 65025, fits 16 bits, so nothing is rounded until the blend.
void premultiply(uint16_t* out, const uint8_t* s) {
    for (int c = 0; c < 3; ++c) out[c] = uint16_t(s[c] * s[3]);
    out[3] = s[3];
}

void over(uint8_t* d, const uint8_t* s) {
    if (s[3] == 0) return;
    uint16_t p[4];
    premultiply(p, s);
    over_premultiplied(d, p);
}

}  // namespace

void composite_over(Image& base, const Image& top, int x, int y) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // Summed in 64 bits, as x + width may pass the range of int. A top 50 wide at x = -20 covers
    // base columns 0 to 29 and is read from its column 20.
    const int x1 = int(std::min<int64_t>(base.width(), int64_t(x) + top.width()));
    const int y1 = int(std::min<int64_t>(base.height(), int64_t(y) + top.height()));
    if (x0 >= x1 || y0 >= y1) return;
    parallel_rows(y1 - y0, [&](int r0, int r1) {
        for (int row = y0 + r0; row < y0 + r1; ++row) {
            uint8_t* d = base.at(x0, row);
            const uint8_t* s = top.at(x0 - x, row - y);
            for (int i = x0; i < x1; ++i, d += 4, s += 4) over(d, s);
        }
    });
}

// px_ is sized from width_ and height_, so they must stay declared before it.
PremultipliedImage::PremultipliedImage(const Image& src)
    : width_(src.width()), height_(src.height()), px_(size_t(width_) * size_t(height_) * 4) {
    parallel_rows(height_, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t* s = src.row(y);
            uint16_t* d = px_.data() + size_t(y) * size_t(width_) * 4;
            for (int x = 0; x < width_; ++x, s += 4, d += 4) premultiply(d, s);
        }
    });
}

// Clips to the band as well as to both images: a top of 30 rows at y = 10 gives the band [32, 48)
// only rows 32 to 39. top is only read, so bands that share no row can run at the same time.
void composite_over_rows(Image& base, const PremultipliedImage& top, int x, int y, int row_begin, int row_end) {
    const int x0 = std::max(x, 0), x1 = int(std::min<int64_t>(base.width(), int64_t(x) + top.width()));
    const int y0 = std::max({y, row_begin, 0});
    const int y1 = int(std::min<int64_t>({int64_t(row_end), int64_t(base.height()), int64_t(y) + top.height()}));
    for (int row = y0; row < y1; ++row) {
        uint8_t* d = base.at(x0, row);
        const uint16_t* s = top.at(x0 - x, row - y);
        for (int i = x0; i < x1; ++i, d += 4, s += 4) over_premultiplied(d, s);
    }
}

void underlay(Image& img, Rgb color, const uint8_t* alpha) {
    parallel_rows(img.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint8_t* p = img.row(y);
            const uint8_t* a = alpha + size_t(y) * size_t(img.width());
            for (int x = 0; x < img.width(); ++x, p += 4) {
                // over() writes into the lower pixel, here the layer, so the result is built in a
                // copy and then put back. A fully transparent pixel of img takes the layer's
                // colour and alpha.
                uint8_t below[4] = {color.r, color.g, color.b, a[x]};
                over(below, p);
                std::memcpy(p, below, 4);
            }
        }
    });
}

Image padded(const Image& src, int border) {
    return clear_field_part(src, border, border,
                            {0, 0, src.width() + 2 * border - 1, src.height() + 2 * border - 1});
}

// With src 100 wide at left = 10 and a window of columns 50 to 149, x0 is 0 and x1 is 60, filled
// from src columns 40 to 99. Where the two do not meet, the field comes back clear.
Image clear_field_part(const Image& src, int left, int top, const Rect& window) {
    Image out(window.x1 - window.x0 + 1, window.y1 - window.y0 + 1, 0);
    // The columns and rows of the window that src covers, in window coordinates.
    const int x0 = std::max(0, left - window.x0), x1 = std::min(out.width(), left + src.width() - window.x0);
    const int y0 = std::max(0, top - window.y0), y1 = std::min(out.height(), top + src.height() - window.y0);
    if (x0 >= x1 || y0 >= y1) return out;
    parallel_rows(y1 - y0, [&](int r0, int r1) {
        for (int y = y0 + r0; y < y0 + r1; ++y)
            std::memcpy(out.at(x0, y), src.at(x0 + window.x0 - left, y + window.y0 - top), size_t(x1 - x0) * 4);
    });
    return out;
}

Image tinted(const Image& src, Rgb color) {
    // All four bytes of each pixel are written below, so no fill is asked for.
    Image out(src.width(), src.height());
    parallel_rows(src.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t* s = src.row(y);
            uint8_t* d = out.row(y);
            for (int x = 0; x < src.width(); ++x, s += 4, d += 4) {
                d[0] = color.r, d[1] = color.g, d[2] = color.b;
                d[3] = s[3];
            }
        }
    });
    return out;
}

void fade(Image& img, double opacity) {
    if (opacity >= 1.0) return;
    std::array<uint8_t, 256> lut;
    // One entry per possible alpha spares the floating-point work per pixel. At opacity 0.5, 255
    // becomes 127; a negative opacity gives 0.
    for (int a = 0; a < 256; ++a) lut[size_t(a)] = uint8_t(std::clamp(std::trunc(a * opacity), 0.0, 255.0));
    parallel_rows(img.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint8_t* p = img.row(y) + 3;
            for (int x = 0; x < img.width(); ++x, p += 4) *p = lut[*p];
        }
    });
}

}  // namespace orvane

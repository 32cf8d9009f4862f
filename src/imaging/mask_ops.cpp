/*
 * Blends 8-bit RGBA pixels by a weight per pixel, taken from a mask or from the pasted image's own
 * alpha. mask_composite and paste_with_own_alpha change their first image in place, while
 * colour_over builds a new one. The two that take a mask check sizes before touching a pixel;
 * pasting clips instead. Work is split by rows, and each slice writes only its own.
 */
#include "imaging/mask_ops.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "imaging/parallel.h"

namespace orvane {
namespace {

// Rows per thread slice: some 64 K pixels.
int rows_per_slice(int width) { return std::max(1, 65536 / std::max(1, width)); }

// Nearest whole number to v / 255 for 0 <= v <= 255 * 255 (no ties exist).
inline uint32_t div255(uint32_t v) { return (v + 127) / 255; }

void require_size(const char* what, int w, int h, int mw, int mh) {
    if (w != mw || h != mh)
        throw std::invalid_argument(std::string(what) + ": sizes differ: " + std::to_string(w) + " x " +
                                    std::to_string(h) + " and " + std::to_string(mw) + " x " + std::to_string(mh));
}

}  // namespace

void mask_composite(Image& a, const Image& b, const Mask& mask) {
    require_size("mask_composite", a.width(), a.height(), b.width(), b.height());
    require_size("mask_composite", a.width(), a.height(), mask.w, mask.h);
    parallel_for(a.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint8_t* pa = a.row(y);
            const uint8_t* pb = b.row(y);
            const uint8_t* m = mask.row(y);
            for (int x = 0; x < a.width(); ++x) {
                const uint32_t k = m[x];
                // The mask weighs `a`: 255 keeps it, 0 takes `b`. With a = 200, b = 100 and k = 51
                // the result is 30600 / 255 = 120.
                if (k == 255) continue;
                for (int c = 0; c < 4; ++c) {
                    const size_t i = size_t(x) * 4 + c;
                    pa[i] = uint8_t(div255(pa[i] * k + pb[i] * (255 - k)));
                }
            }
        }
    }, rows_per_slice(a.width()));
}

Image colour_over(const Image& base, Rgb colour, const Mask& alpha) {
    require_size("colour_over", base.width(), base.height(), alpha.w, alpha.h);
    Image out(base.width(), base.height());
    const uint32_t rgb[3] = {colour.r, colour.g, colour.b};
    parallel_for(base.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t* src = base.row(y);
            const uint8_t* m = alpha.row(y);
            uint8_t* dst = out.row(y);
            for (int x = 0; x < base.width(); ++x, src += 4, dst += 4) {
                const uint32_t s = m[x], d = src[3];
                // Keeps the base pixel exactly, and leaves s >= 1 for the last branch, where total
                // is then at least 255 and can be divided by.
                if (s == 0) {
                    std::memcpy(dst, src, 4);
                } else if (d == 255) {
                    for (int c = 0; c < 3; ++c) dst[c] = uint8_t(div255(rgb[c] * s + src[c] * (255 - s)));
                    dst[3] = 255;
                } else {
                    // Both weights carry a factor 255: s for the layer, d * (255 - s) / 255 for base.
                    const uint32_t total = s * 255 + d * (255 - s);
                    // The numerator is at most 255 * total, with total at most 65025, so it fits
                    // 32 bits. For s = 128 and d = 128, total is 48896 and the alpha stored below
                    // is 192.
                    for (int c = 0; c < 3; ++c)
                        dst[c] = uint8_t((rgb[c] * s * 255 + src[c] * d * (255 - s) + total / 2) / total);
                    dst[3] = uint8_t(div255(total));
                }
            }
        }
    }, rows_per_slice(base.width()));
    return out;
}

void paste_with_own_alpha(Image& dst, const Image& src, int x, int y) {
    // The overlap in dst coordinates. With x = -3, x0 is 0 and reading starts at source column 3.
    const int x0 = std::max(0, x), x1 = std::min(dst.width(), x + src.width());
    const int y0 = std::max(0, y), y1 = std::min(dst.height(), y + src.height());
    // No overlap leaves dst as it was.
    if (x0 >= x1 || y0 >= y1) return;
    parallel_for(y1 - y0, [&](int r0, int r1) {
        for (int row = y0 + r0; row < y0 + r1; ++row) {
            const uint8_t* s = src.at(x0 - x, row - y);
            uint8_t* d = dst.at(x0, row);
            for (int i = x0; i < x1; ++i, s += 4, d += 4) {
                const uint32_t a = s[3];
                // Alpha is blended by the same weight as colour: alpha 128 pasted onto 255 stores
                // 191.
                for (int c = 0; c < 4; ++c) d[c] = uint8_t(div255(d[c] * (255 - a) + s[c] * a));
            }
        }
    }, rows_per_slice(x1 - x0));
}

}  // namespace orvane

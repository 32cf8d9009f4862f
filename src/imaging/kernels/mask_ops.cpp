#include "imaging/kernels/mask_ops.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "imaging/parallel_rows.h"

namespace orvane {
namespace {

// Rows per thread slice: some 64 K pixels.
int rows_per_slice(int width) { return std::max(1, 65536 / std::max(1, width)); }

// Nearest whole number to v / 255 for 0 <= v <= 255 * 255 (no ties exist),
// in 16-bit arithmetic that vectorises.
inline uint16_t div255(uint16_t v) {
    v = uint16_t(v + 128);
    return uint16_t((v + (v >> 8)) >> 8);
}

// One row of mask_composite; kept apart so that it vectorises.
void blend_row(uint8_t* __restrict a, const uint8_t* __restrict b, const uint8_t* __restrict mask, int width) {
    for (int x = 0; x < width; ++x) {
        const uint16_t k = mask[x];
        for (int c = 0; c < 4; ++c) {
            const int i = x * 4 + c;
            a[i] = uint8_t(div255(uint16_t(a[i] * k + b[i] * (255 - k))));
        }
    }
}

// One row of colour_over where base is opaque: a plain blend that vectorises.
void colour_over_opaque_row(uint8_t* __restrict out, const uint8_t* __restrict base,
                            const uint8_t* __restrict alpha, const uint8_t* __restrict layer, int width) {
    for (int x = 0; x < width; ++x) {
        const uint16_t k = alpha[x];
        for (int c = 0; c < 4; ++c) {
            const int i = x * 4 + c;
            out[i] = uint8_t(div255(uint16_t(layer[c] * k + base[i] * (255 - k))));
        }
    }
}

// One row of colour_over for any base alpha.
void colour_over_row(uint8_t* out, const uint8_t* base, const uint8_t* alpha, const uint8_t* layer, int width) {
    for (int x = 0; x < width; ++x, base += 4, out += 4) {
        const uint32_t s = alpha[x], d = base[3];
        // Both weights carry a factor 255: s for the layer, d * (255 - s) / 255 for base.
        const uint32_t total = s * 255 + d * (255 - s);
        if (total == 0) {
            std::memcpy(out, base, 4);
            continue;
        }
        for (int c = 0; c < 3; ++c) out[c] = uint8_t((layer[c] * s * 255 + base[c] * d * (255 - s) + total / 2) / total);
        out[3] = uint8_t(div255(uint16_t(total)));
    }
}

void require_size(const char* what, int w, int h, int mw, int mh) {
    if (w != mw || h != mh)
        throw std::invalid_argument(std::string(what) + ": sizes differ: " + std::to_string(w) + " x " +
                                    std::to_string(h) + " and " + std::to_string(mw) + " x " + std::to_string(mh));
}

}  // namespace

void mask_composite(Image& a, const Image& b, const Mask& mask) {
    require_size("mask_composite", a.width(), a.height(), b.width(), b.height());
    require_size("mask_composite", a.width(), a.height(), mask.w, mask.h);
    parallel_rows(a.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) blend_row(a.row(y), b.row(y), mask.row(y), a.width());
    }, rows_per_slice(a.width()));
}

Image colour_over(const Image& base, Rgb colour, const Mask& alpha) {
    require_size("colour_over", base.width(), base.height(), alpha.w, alpha.h);
    Image out(base.width(), base.height());
    const uint8_t layer[4] = {colour.r, colour.g, colour.b, 255};
    parallel_rows(base.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            if (opaque_row(base.row(y), base.width()))
                colour_over_opaque_row(out.row(y), base.row(y), alpha.row(y), layer, base.width());
            else
                colour_over_row(out.row(y), base.row(y), alpha.row(y), layer, base.width());
        }
    }, rows_per_slice(base.width()));
    return out;
}

}  // namespace orvane

#pragma once

#include <cstdint>

#include "imaging/kernels/quad.h"

namespace orvane {

// Resampling works on colour weighted by alpha (r·a, g·a, b·a, a) in floats, so
// that colour under transparent pixels cannot bleed into visible edges.

inline void premultiply_row(const uint8_t* px, int count, float* out) {
    int i = 0;
    for (Quad four[4]; i + 4 <= count; i += 4, px += 16) {
        Quad::premultiplied4(px, four);
        for (const Quad& q : four) q.store(out), out += 4;
    }
    for (; i < count; ++i, px += 4, out += 4) Quad::premultiplied(px).store(out);
}

// Back to straight alpha; a pixel whose alpha rounds to 0 becomes (0, 0, 0, 0).
inline void unpremultiply_row(const float* in, int count, uint8_t* px) {
    int i = 0;
    for (Quad four[4]; i + 4 <= count; i += 4, px += 16) {
        for (Quad& q : four) q = Quad::load(in), in += 4;
        Quad::store_straight4(four, px);
    }
    for (; i < count; ++i, in += 4, px += 4) Quad::load(in).store_straight(px);
}

}  // namespace orvane

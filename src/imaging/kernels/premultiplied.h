#pragma once

#include <cstdint>

#include "imaging/kernels/quad.h"

namespace orvane {

// Resampling works on colour weighted by alpha (r·a, g·a, b·a, a) in floats, so
// that colour under transparent pixels cannot bleed into visible edges.

inline void premultiply_row(const uint8_t* px, int count, float* out) {
    for (int i = 0; i < count; ++i, px += 4, out += 4) Quad::premultiplied(px).store(out);
}

// Back to straight alpha; a pixel whose alpha rounds to 0 becomes (0, 0, 0, 0).
inline void unpremultiply_row(const float* in, int count, uint8_t* px) {
    for (int i = 0; i < count; ++i, in += 4, px += 4) Quad::load(in).store_straight(px);
}

}  // namespace orvane

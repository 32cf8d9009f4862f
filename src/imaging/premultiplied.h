#pragma once

#include <cstdint>

namespace orvane {

// Resampling works on colour weighted by alpha (r·a, g·a, b·a, a) in floats, so
// that colour under transparent pixels cannot bleed into visible edges.

inline void premultiply_row(const uint8_t* px, int count, float* out) {
    for (int i = 0; i < count; ++i, px += 4, out += 4) {
        const float a = px[3];
        out[0] = px[0] * a;
        out[1] = px[1] * a;
        out[2] = px[2] * a;
        out[3] = a;
    }
}

inline uint8_t clamp_round(float v) { return v <= 0.f ? 0 : v >= 255.f ? 255 : uint8_t(v + 0.5f); }

// Back to straight alpha; a pixel whose alpha rounds to 0 becomes (0, 0, 0, 0).
inline void unpremultiply_row(const float* in, int count, uint8_t* px) {
    for (int i = 0; i < count; ++i, in += 4, px += 4) {
        const float a = in[3];
        if (a < 0.5f) {
            px[0] = px[1] = px[2] = px[3] = 0;
            continue;
        }
        const float inv = 1.f / a;
        px[0] = clamp_round(in[0] * inv);
        px[1] = clamp_round(in[1] * inv);
        px[2] = clamp_round(in[2] * inv);
        px[3] = clamp_round(a);
    }
}

}  // namespace orvane

#pragma once

// Four floats (one RGBA pixel) in one SIMD register where the target has
// SSE2 (every x86-64), plain floats elsewhere. The resampling kernels spend
// their time in these multiply-adds, which compilers do not vectorise on
// their own here.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>

namespace orvane {

struct Quad {
    __m128 v = _mm_setzero_ps();
    static Quad load(const float* p) { return {_mm_loadu_ps(p)}; }
    void store(float* p) const { _mm_storeu_ps(p, v); }
    Quad operator*(float k) const { return {_mm_mul_ps(v, _mm_set1_ps(k))}; }
    Quad operator+(Quad o) const { return {_mm_add_ps(v, o.v)}; }
    Quad& operator+=(Quad o) { return *this = *this + o; }
};

}  // namespace orvane

#else

namespace orvane {

struct Quad {
    float v[4] = {0, 0, 0, 0};
    static Quad load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
    void store(float* p) const { p[0] = v[0], p[1] = v[1], p[2] = v[2], p[3] = v[3]; }
    Quad operator*(float k) const { return {{v[0] * k, v[1] * k, v[2] * k, v[3] * k}}; }
    Quad operator+(Quad o) const { return {{v[0] + o.v[0], v[1] + o.v[1], v[2] + o.v[2], v[3] + o.v[3]}}; }
    Quad& operator+=(Quad o) { return *this = *this + o; }
};

}  // namespace orvane

#endif

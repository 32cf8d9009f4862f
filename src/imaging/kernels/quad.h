/*
 * Arithmetic on one RGBA pixel held as four floats, with conversion from straight bytes to
 * premultiplied floats and back. The preprocessor picks one of two definitions of the same
 * interface, SSE2 or plain arrays, so callers are written once. A pixel typically enters through
 * premultiplied or load, is scaled and summed with the operators, and leaves through store or
 * store_straight. The forms for four pixels must give the same values as those for one, because
 * the row loops use both within a single row.
 */
#pragma once

#include <cstdint>
#include <cstring>

// Four floats (one RGBA pixel) in one SIMD register where the target has
// SSE2 (every x86-64), plain floats elsewhere. The resampling kernels spend
// their time in these operations, which compilers do not vectorise on their
// own here.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>

namespace orvane {

struct Quad {
    // Zero by default, so a Quad declared without a value can serve at once as a running sum.
    __m128 v = _mm_setzero_ps();

    // Unaligned load, as is the store below: p needs no 16-byte alignment, only four floats.
    static Quad load(const float* p) { return {_mm_loadu_ps(p)}; }
    void store(float* p) const { _mm_storeu_ps(p, v); }
    // Scales alpha along with colour, which keeps a premultiplied pixel consistent under
    // weighting.
    Quad operator*(float k) const { return {_mm_mul_ps(v, _mm_set1_ps(k))}; }
    Quad operator+(Quad o) const { return {_mm_add_ps(v, o.v)}; }
    Quad& operator+=(Quad o) { return *this = *this + o; }

    // (r·a, g·a, b·a, a) of a straight RGBA pixel.
    static Quad premultiplied(const uint8_t* px) {
        uint32_t bits;
        // memcpy reads exactly the pixel's four bytes, whatever the alignment of px.
        std::memcpy(&bits, px, 4);
        const __m128i zero = _mm_setzero_si128();
        // Interleaving with zero twice widens each byte to 32 bits unsigned, so 255 stays 255 and
        // does not turn negative.
        const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(bits)), zero), zero);
        const __m128 f = _mm_cvtepi32_ps(wide);
        const __m128 a = _mm_shuffle_ps(f, f, _MM_SHUFFLE(3, 3, 3, 3));
        // _mm_set_epi32 lists the highest lane first: the mask is all ones in lanes 0 to 2 and
        // zero in lane 3, alpha.
        const __m128 colour = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
        // Colour lanes take f * a, the alpha lane plain f: (255, 128, 0, 64) becomes (16320, 8192,
        // 0, 64).
        return {_mm_or_ps(_mm_and_ps(colour, _mm_mul_ps(f, a)), _mm_andnot_ps(colour, f))};
    }

    // Back to straight RGBA, rounded and clamped; alpha below one half gives
    // (0, 0, 0, 0).
    void store_straight(uint8_t* px) const {
        const float a = _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)));
        // Written as a negated >= so that an alpha that is not a number also ends here. Past this
        // point a is at least one half, so the division is by no zero.
        if (!(a >= 0.5f)) {
            std::memset(px, 0, 4);
            return;
        }
        const float inv = 1.f / a;
        // The 1 falls in lane 3, so alpha is not divided by itself.
        __m128 q = _mm_mul_ps(v, _mm_set_ps(1.f, inv, inv, inv));
        // Weighted sums can leave the range of a byte, for instance with negative weights, hence
        // the clamp before rounding.
        q = _mm_min_ps(_mm_max_ps(q, _mm_setzero_ps()), _mm_set1_ps(255.f));
        const __m128i i = _mm_cvttps_epi32(_mm_add_ps(q, _mm_set1_ps(0.5f)));
        // Narrows 32 to 16 to 8 bits. Both packs saturate, which changes nothing after the clamp.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(i, i), _mm_setzero_si128());
        const uint32_t bits = uint32_t(_mm_cvtsi128_si32(bytes));
        std::memcpy(px, &bits, 4);
    }

    // premultiplied() of four pixels.
    static void premultiplied4(const uint8_t* px, Quad out[4]) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
        const __m128i lo = _mm_unpacklo_epi8(bytes, zero), hi = _mm_unpackhi_epi8(bytes, zero);
        // The unpacking keeps memory order, so wide[i] is pixel i.
        const __m128i wide[4] = {_mm_unpacklo_epi16(lo, zero), _mm_unpackhi_epi16(lo, zero), _mm_unpacklo_epi16(hi, zero),
                                 _mm_unpackhi_epi16(hi, zero)};
        const __m128 colour = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
        for (int i = 0; i < 4; ++i) {
            const __m128 f = _mm_cvtepi32_ps(wide[i]);
            const __m128 a = _mm_shuffle_ps(f, f, _MM_SHUFFLE(3, 3, 3, 3));
            out[i] = {_mm_or_ps(_mm_and_ps(colour, _mm_mul_ps(f, a)), _mm_andnot_ps(colour, f))};
        }
    }

    // store_straight() of four pixels, one division for the four: each
    // lane's quotient is the one the single division gives.
    static void store_straight4(const Quad in[4], uint8_t* px) {
        const __m128 a01 = _mm_shuffle_ps(in[0].v, in[1].v, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128 a23 = _mm_shuffle_ps(in[2].v, in[3].v, _MM_SHUFFLE(3, 3, 3, 3));
        // Lanes 0 and 2 of each pair hold one copy of each alpha, so `a` is the alphas of pixels 0
        // to 3 in order.
        const __m128 a = _mm_shuffle_ps(a01, a23, _MM_SHUFFLE(2, 0, 2, 0));
        // There is no early return for one pixel of the four: a zero alpha gives infinity here,
        // and the mask at the end wipes that pixel.
        const __m128 inv = _mm_div_ps(_mm_set1_ps(1.f), a);
        const __m128 invs[4] = {_mm_shuffle_ps(inv, inv, _MM_SHUFFLE(0, 0, 0, 0)), _mm_shuffle_ps(inv, inv, _MM_SHUFFLE(1, 1, 1, 1)),
                                _mm_shuffle_ps(inv, inv, _MM_SHUFFLE(2, 2, 2, 2)), _mm_shuffle_ps(inv, inv, _MM_SHUFFLE(3, 3, 3, 3))};
        const __m128 colour = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
        __m128i ints[4];
        for (int i = 0; i < 4; ++i) {
            // 1 / alpha for the colour lanes and 1 for alpha, as in store_straight.
            const __m128 scale = _mm_or_ps(_mm_and_ps(colour, invs[i]), _mm_andnot_ps(colour, _mm_set1_ps(1.f)));
            __m128 q = _mm_mul_ps(in[i].v, scale);
            q = _mm_min_ps(_mm_max_ps(q, _mm_setzero_ps()), _mm_set1_ps(255.f));
            ints[i] = _mm_cvttps_epi32(_mm_add_ps(q, _mm_set1_ps(0.5f)));
        }
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(ints[0], ints[1]), _mm_packs_epi32(ints[2], ints[3]));
        // Pixel i is 32-bit lane i; alpha below one half (or not a number) gives zeros.
        const __m128i shown = _mm_castps_si128(_mm_cmpge_ps(a, _mm_set1_ps(0.5f)));
        // Each lane of `shown` is all ones or all zeros, so the AND keeps a pixel whole or clears
        // its four bytes.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px), _mm_and_si128(bytes, shown));
    }
};

}  // namespace orvane

#else

namespace orvane {

// The same operations in plain C++, for targets without SSE2; a member added to one definition is
// needed in the other.
struct Quad {
    float v[4] = {0, 0, 0, 0};

    static Quad load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
    void store(float* p) const { p[0] = v[0], p[1] = v[1], p[2] = v[2], p[3] = v[3]; }
    Quad operator*(float k) const { return {{v[0] * k, v[1] * k, v[2] * k, v[3] * k}}; }
    Quad operator+(Quad o) const { return {{v[0] + o.v[0], v[1] + o.v[1], v[2] + o.v[2], v[3] + o.v[3]}}; }
    Quad& operator+=(Quad o) { return *this = *this + o; }

    static Quad premultiplied(const uint8_t* px) {
        const float a = px[3];
        return {{px[0] * a, px[1] * a, px[2] * a, a}};
    }

    void store_straight(uint8_t* px) const {
        const float a = v[3];
        if (!(a >= 0.5f)) {
            std::memset(px, 0, 4);
            return;
        }
        const float inv = 1.f / a;
        for (int c = 0; c < 4; ++c) {
            // Alpha is taken as it is; only colour is divided. With v = (12800, 6400, 0, 128) the
            // pixel becomes (100, 50, 0, 128).
            const float x = c == 3 ? a : v[c] * inv;
            // The range is tested before the cast, since converting a float outside a byte's range
            // is undefined in C++. Below 255, x + 0.5f truncates to 255 at most.
            px[c] = x <= 0.f ? 0 : x >= 255.f ? 255 : uint8_t(x + 0.5f);
        }
    }

    // Pixel by pixel, so equality with premultiplied() holds by construction; the same goes for
    // store_straight4 and store_straight.
    static void premultiplied4(const uint8_t* px, Quad out[4]) {
        for (int i = 0; i < 4; ++i) out[i] = premultiplied(px + 4 * i);
    }
    static void store_straight4(const Quad in[4], uint8_t* px) {
        for (int i = 0; i < 4; ++i) in[i].store_straight(px + 4 * i);
    }
};

}  // namespace orvane

#endif

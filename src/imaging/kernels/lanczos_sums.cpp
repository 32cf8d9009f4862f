/*
 * Weighted sums of RGBA float pixels, and the conversion of rows between bytes and premultiplied
 * floats, each in a four-wide and, where the build allows, an AVX2 form. The functions at the end
 * pick the form from `width`. The eight-wide converters stop at the last whole group and return
 * the pixels done, and the row functions of premultiplied.h finish the row. The two forms must
 * stay in step: a change to the order of additions or the rounding in one changes its output bytes
 * unless the other gets it too.
 */
#include "imaging/kernels/lanczos_sums.h"

#include "imaging/kernels/premultiplied.h"
#include "imaging/kernels/quad.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
// The AVX2 code relies on GCC-style target attributes and __builtin_cpu_supports, so other
// compilers get only the four-wide form.
#define ORVANE_EIGHT_WIDE 1
#endif

namespace orvane {
namespace {

void sum_taps_four(const int* first, const int* count, const float* weight, int stride, size_t outputs,
                   const float* source, float* out) {
    for (size_t x = 0; x < outputs; ++x, out += 4) {
        // Each output pixel has its own row of `stride` weights, of which the first count[x] are
        // read.
        const float* w = weight + x * size_t(stride);
        const float* s = source + size_t(first[x]) * 4;
        // Four sums, so that each add need not wait for the one before.
        Quad s0, s1, s2, s3;
        const int n = count[x];
        int k = 0;
        for (; k + 3 < n; k += 4, s += 16) {
            s0 += Quad::load(s) * w[k], s1 += Quad::load(s + 4) * w[k + 1];
            s2 += Quad::load(s + 8) * w[k + 2], s3 += Quad::load(s + 12) * w[k + 3];
        }
        // The last n % 4 taps all go into s0: with n = 6, taps 4 and 5 join tap 0 there. The
        // eight-wide code does the same, since another split would round differently. A count of 0
        // stores a zero pixel.
        for (; k < n; ++k, s += 4) s0 += Quad::load(s) * w[k];
        ((s0 + s1) + (s2 + s3)).store(out);
    }
}

// Begins at float `from`, so that sum_rows_eight can hand over its tail. `floats - from` must be a
// multiple of 4, as the last step loads and stores whole pixels.
void sum_rows_four(const float* const* rows, const float* w, int n, size_t floats, float* out, size_t from = 0) {
    // Four pixels at a time through all taps: the sums stay in registers,
    // and four of them keep the adder busy.
    size_t i = from;
    for (; i + 16 <= floats; i += 16) {
        Quad sum[4];
        // Taps are added in rising k here and in the loop below, so a float's sum does not depend
        // on which loop reaches it.
        for (int k = 0; k < n; ++k)
            for (int q = 0; q < 4; ++q) sum[q] += Quad::load(rows[k] + i + 4 * q) * w[k];
        for (int q = 0; q < 4; ++q) sum[q].store(out + i + 4 * size_t(q));
    }
    for (; i < floats; i += 4) {
        Quad sum;
        for (int k = 0; k < n; ++k) sum += Quad::load(rows[k] + i) * w[k];
        sum.store(out + i);
    }
}

#ifdef ORVANE_EIGHT_WIDE
// Without FMA: a fused multiply-add rounds once where the four-wide sums
// round twice.
__attribute__((target("avx2"))) void sum_taps_eight(const int* first, const int* count, const float* weight, int stride,
                                                    size_t outputs, const float* source, float* out) {
    // Taps k and k + 1 side by side: s01 holds the sums s0 and s1 of the
    // four-wide code, s23 the sums s2 and s3.
    const __m256i k01 = _mm256_set_epi32(1, 1, 1, 1, 0, 0, 0, 0), k23 = _mm256_set_epi32(3, 3, 3, 3, 2, 2, 2, 2);
    for (size_t x = 0; x < outputs; ++x, out += 4) {
        const float* w = weight + x * size_t(stride);
        const float* s = source + size_t(first[x]) * 4;
        __m256 s01 = _mm256_setzero_ps(), s23 = _mm256_setzero_ps();
        const int n = count[x];
        int k = 0;
        for (; k + 3 < n; k += 4, s += 16) {
            // Only the low half of `four` is defined; k01 and k23 pick from lanes 0 to 3 alone,
            // giving w[k] four times beside w[k + 1] four times, and likewise for the next two.
            const __m256 four = _mm256_castps128_ps256(_mm_loadu_ps(w + k));
            s01 = _mm256_add_ps(s01, _mm256_mul_ps(_mm256_loadu_ps(s), _mm256_permutevar8x32_ps(four, k01)));
            s23 = _mm256_add_ps(s23, _mm256_mul_ps(_mm256_loadu_ps(s + 8), _mm256_permutevar8x32_ps(four, k23)));
        }
        // The low half of s01 is s0, which alone takes the leftover taps, as in sum_taps_four.
        __m128 s0 = _mm256_castps256_ps128(s01);
        for (; k < n; ++k, s += 4) s0 = _mm_add_ps(s0, _mm_mul_ps(_mm_loadu_ps(s), _mm_set1_ps(w[k])));
        const __m128 s1 = _mm256_extractf128_ps(s01, 1), s2 = _mm256_castps256_ps128(s23), s3 = _mm256_extractf128_ps(s23, 1);
        // The brackets match the four-wide sum; float addition is not associative, so regrouping
        // could change the last bit.
        _mm_storeu_ps(out, _mm_add_ps(_mm_add_ps(s0, s1), _mm_add_ps(s2, s3)));
    }
}

__attribute__((target("avx2"))) void sum_rows_eight(const float* const* rows, const float* w, int n, size_t floats,
                                                    float* out) {
    size_t i = 0;
    for (; i + 32 <= floats; i += 32) {
        __m256 sum[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
        for (int k = 0; k < n; ++k) {
            const __m256 wk = _mm256_set1_ps(w[k]);
            for (int q = 0; q < 4; ++q) sum[q] = _mm256_add_ps(sum[q], _mm256_mul_ps(_mm256_loadu_ps(rows[k] + i + 8 * q), wk));
        }
        for (int q = 0; q < 4; ++q) _mm256_storeu_ps(out + i + 8 * size_t(q), sum[q]);
    }
    // Fewer than 32 floats remain. With floats = 44, i is 32 and the four-wide code does the
    // pixels at 32, 36 and 40.
    sum_rows_four(rows, w, n, floats, out, i);
}

// Two pixels in each register: the same lane operations as Quad's.
__attribute__((target("avx2"))) int premultiply_eight(const uint8_t* px, int count, float* out) {
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        // Loads just 8 bytes, two pixels, so nothing past the row is read.
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(px + 4 * size_t(i)));
        const __m256 f = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes));
        // The shuffle stays within each 128-bit half, so each pixel is paired with its own alpha.
        const __m256 a = _mm256_shuffle_ps(f, f, _MM_SHUFFLE(3, 3, 3, 3));
        // 0x88 selects lanes 3 and 7 from f, leaving both alphas unmultiplied: (200, 100, 0, 128)
        // becomes (25600, 12800, 0, 128).
        _mm256_storeu_ps(out + 4 * size_t(i), _mm256_blend_ps(_mm256_mul_ps(f, a), f, 0x88));
    }
    return i;
}

// Quad::store_straight4 for eight pixels: one division for the eight.
__attribute__((target("avx2"))) int unpremultiply_eight(const float* in, int count, uint8_t* px) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        // Register j holds pixels 2j (low half) and 2j + 1 (high half).
        __m256 v[4];
        for (int j = 0; j < 4; ++j) v[j] = _mm256_loadu_ps(in + 4 * size_t(i) + 8 * size_t(j));
        // Each half: the alphas of pixels 0, 2, 4, 6 (low) or 1, 3, 5, 7 (high).
        const __m256 a01 = _mm256_shuffle_ps(v[0], v[1], _MM_SHUFFLE(3, 3, 3, 3));
        const __m256 a23 = _mm256_shuffle_ps(v[2], v[3], _MM_SHUFFLE(3, 3, 3, 3));
        // Keeps one copy of each alpha, in the order 0, 2, 4, 6 | 1, 3, 5, 7. The packing below
        // puts the pixels in this same order, so the mask made from `a` fits the bytes.
        const __m256 a = _mm256_shuffle_ps(a01, a23, _MM_SHUFFLE(2, 0, 2, 0));
        // An alpha of 0 divides to infinity here without a branch; `shown` clears such pixels at
        // the end.
        const __m256 inv = _mm256_div_ps(_mm256_set1_ps(1.f), a);
        // invs[j] repeats lane j of each half, which is 1 / alpha of pixels 2j and 2j + 1, the two
        // held in v[j].
        const __m256 invs[4] = {_mm256_shuffle_ps(inv, inv, _MM_SHUFFLE(0, 0, 0, 0)), _mm256_shuffle_ps(inv, inv, _MM_SHUFFLE(1, 1, 1, 1)),
                                _mm256_shuffle_ps(inv, inv, _MM_SHUFFLE(2, 2, 2, 2)), _mm256_shuffle_ps(inv, inv, _MM_SHUFFLE(3, 3, 3, 3))};
        __m256i ints[4];
        for (int j = 0; j < 4; ++j) {
            // Lanes 3 and 7 are scaled by 1, so alpha itself is only clamped and rounded.
            const __m256 scale = _mm256_blend_ps(invs[j], _mm256_set1_ps(1.f), 0x88);
            __m256 q = _mm256_mul_ps(v[j], scale);
            q = _mm256_min_ps(_mm256_max_ps(q, _mm256_setzero_ps()), _mm256_set1_ps(255.f));
            // Truncation after adding one half rounds to nearest, halves upward: 99.5 gives 100.
            // The clamp before it keeps the result within 0 to 255.
            ints[j] = _mm256_cvttps_epi32(_mm256_add_ps(q, _mm256_set1_ps(0.5f)));
        }
        // Bytes of pixels 0, 2, 4, 6 | 1, 3, 5, 7, each in its alpha's 32-bit lane.
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(ints[0], ints[1]), _mm256_packs_epi32(ints[2], ints[3]));
        const __m256i shown = _mm256_castps_si256(_mm256_cmp_ps(a, _mm256_set1_ps(0.5f), _CMP_GE_OQ));
        // Interleaves the halves: lanes 0, 4, 1, 5, 2, 6, 3, 7 are pixels 0 to 7.
        const __m256i in_order = _mm256_permutevar8x32_epi32(_mm256_and_si256(bytes, shown), _mm256_set_epi32(7, 3, 6, 2, 5, 1, 4, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(px + 4 * size_t(i)), in_order);
    }
    return i;
}
#endif

}  // namespace

SumWidth widest_sums() {
#ifdef ORVANE_EIGHT_WIDE
    // The processor is asked once, at the first call; later calls reuse the answer.
    static const bool eight = __builtin_cpu_supports("avx2");
    if (eight) return SumWidth::eight;
#endif
    return SumWidth::four;
}

// Does not check the processor: `eight` must come from widest_sums(). In a build without the AVX2
// code `width` is ignored.
void sum_taps(SumWidth width, const int* first, const int* count, const float* weight, int stride, size_t outputs,
              const float* source, float* out) {
#ifdef ORVANE_EIGHT_WIDE
    if (width == SumWidth::eight) return sum_taps_eight(first, count, weight, stride, outputs, source, out);
#endif
    (void)width;
    sum_taps_four(first, count, weight, stride, outputs, source, out);
}

void premultiply_row(SumWidth width, const uint8_t* px, int count, float* out) {
    int done = 0;
#ifdef ORVANE_EIGHT_WIDE
    if (width == SumWidth::eight) done = premultiply_eight(px, count, out);
#endif
    (void)width;
    // With three arguments this is the overload in premultiplied.h, not a recursion. It takes the
    // odd pixel after the pairs, or the whole row when done is 0.
    premultiply_row(px + 4 * size_t(done), count - done, out + 4 * size_t(done));
}

void unpremultiply_row(SumWidth width, const float* in, int count, uint8_t* px) {
    int done = 0;
#ifdef ORVANE_EIGHT_WIDE
    if (width == SumWidth::eight) done = unpremultiply_eight(in, count, px);
#endif
    (void)width;
    // Up to seven pixels are left after the groups of eight: for count = 21, 16 are done and 5 go
    // to the overload in premultiplied.h, as a group of four and a single.
    unpremultiply_row(in + 4 * size_t(done), count - done, px + 4 * size_t(done));
}

// Needs no `done` count, unlike the row converters: sum_rows_eight passes its own tail to
// sum_rows_four.
void sum_rows(SumWidth width, const float* const* rows, const float* w, int n, size_t floats, float* out) {
#ifdef ORVANE_EIGHT_WIDE
    if (width == SumWidth::eight) return sum_rows_eight(rows, w, n, floats, out);
#endif
    (void)width;
    sum_rows_four(rows, w, n, floats, out);
}

}  // namespace orvane

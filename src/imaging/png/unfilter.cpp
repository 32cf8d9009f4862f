#include "imaging/png/unfilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ORVANE_UNFILTER_SSE2 1
#endif

namespace orvane::png {
namespace {

enum : uint8_t { NONE, SUB, UP, AVERAGE, PAETH };

int paeth_predictor(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

// Byte at a time: any step, and the reference the wide paths must match.
void unfilter_bytes(uint8_t filter, uint8_t* cur, const uint8_t* prev, size_t n, size_t step) {
    switch (filter) {
        case SUB:
            for (size_t i = step; i < n; ++i) cur[i] = uint8_t(cur[i] + cur[i - step]);
            return;
        case UP:
            for (size_t i = 0; i < n; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
            return;
        case AVERAGE:
            for (size_t i = 0; i < step && i < n; ++i) cur[i] = uint8_t(cur[i] + (prev[i] >> 1));
            for (size_t i = step; i < n; ++i) cur[i] = uint8_t(cur[i] + ((cur[i - step] + prev[i]) >> 1));
            return;
        case PAETH:
            for (size_t i = 0; i < step && i < n; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
            for (size_t i = step; i < n; ++i)
                cur[i] = uint8_t(cur[i] + paeth_predictor(cur[i - step], prev[i], prev[i - step]));
            return;
    }
}

#ifdef ORVANE_UNFILTER_SSE2
// One pixel of 3 or 4 bytes in the low lanes of a register, and back. The
// bytes are assembled in a register: a 3-byte copy through memory makes
// the processor wait for the stores before it can load them as one word.
template <int STEP>
__m128i load_pixel(const uint8_t* p) {
    uint32_t v;
    if constexpr (STEP == 4) {
        std::memcpy(&v, p, 4);
    } else {
        uint16_t low;
        std::memcpy(&low, p, 2);
        v = uint32_t(low) | uint32_t(p[2]) << 16;
    }
    return _mm_cvtsi32_si128(int(v));
}

template <int STEP>
void store_pixel(uint8_t* p, __m128i v) {
    const uint32_t x = uint32_t(_mm_cvtsi128_si32(v));
    if constexpr (STEP == 4) {
        std::memcpy(p, &x, 4);
    } else {
        const uint16_t low = uint16_t(x);
        std::memcpy(p, &low, 2);
        p[2] = uint8_t(x >> 16);
    }
}

__m128i abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

// One row decoded a pixel at a time with all channels at once: Sub,
// Average and Paeth depend on the pixel just decoded.
template <int STEP>
struct PixelRow {
    uint8_t filter;
    uint8_t* cur;
    const uint8_t* prev;
    __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();  // left and upper left

    void decode(size_t p) {
        const __m128i zero = _mm_setzero_si128();
        uint8_t* at = cur + p * STEP;
        const __m128i x = load_pixel<STEP>(at);
        const __m128i b = load_pixel<STEP>(prev + p * STEP);
        __m128i pred;
        switch (filter) {
            case NONE: pred = zero; break;
            case SUB: pred = a; break;
            case UP: pred = b; break;
            case AVERAGE:  // (a + b) >> 1: the rounding-up average less the lost bit
                pred = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
                break;
            default: {
                const __m128i a16 = _mm_unpacklo_epi8(a, zero), b16 = _mm_unpacklo_epi8(b, zero),
                              c16 = _mm_unpacklo_epi8(c, zero);
                const __m128i pa_s = _mm_sub_epi16(b16, c16), pb_s = _mm_sub_epi16(a16, c16);
                const __m128i pa = abs16(pa_s), pb = abs16(pb_s), pc = abs16(_mm_add_epi16(pa_s, pb_s));
                // a where pa <= pb and pa <= pc, else b where pb <= pc, else c
                const __m128i not_a = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
                const __m128i take_c = _mm_cmpgt_epi16(pb, pc);
                const __m128i b_or_c = _mm_or_si128(_mm_and_si128(take_c, c16), _mm_andnot_si128(take_c, b16));
                pred = _mm_packus_epi16(_mm_or_si128(_mm_and_si128(not_a, b_or_c), _mm_andnot_si128(not_a, a16)), zero);
            }
        }
        a = _mm_add_epi8(x, pred);
        c = b;
        store_pixel<STEP>(at, a);
    }
};

// Each pixel waits for its left neighbour, so one row alone leaves the core
// idle between pixels. COUNT rows run side by side, each one pixel behind
// the row above it, whose pixels it needs, so their chains overlap.
template <int STEP, size_t... K>
void unfilter_group(uint8_t* scanlines, size_t line, const uint8_t* prev, size_t pixels, std::index_sequence<K...>) {
    constexpr size_t COUNT = sizeof...(K);
    // Constant indices only, so that the rows' state stays in registers.
    PixelRow<STEP> row[COUNT] = {{scanlines[line * K], scanlines + line * K + 1,
                                  K == 0 ? prev : scanlines + line * K + 1 - line}...};
    const auto edge = [&](size_t p) {  // where some rows have not started or have ended
        ((p >= K && p - K < pixels ? row[K].decode(p - K) : void()), ...);
    };
    size_t p = 0;
    for (; p < COUNT - 1 && p < pixels; ++p) edge(p);
    for (; p < pixels; ++p) (row[K].decode(p - K), ...);
    for (; p < pixels + COUNT - 1; ++p) edge(p);
}

// Up needs nothing from its own row, so it goes 16 bytes at a time.
void unfilter_up(uint8_t* cur, const uint8_t* prev, size_t n) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cur + i), _mm_add_epi8(x, b));
    }
    for (; i < n; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
}

// Sub over RGBA is a running sum of pixels: four at a time by shifting
// and adding, then the last pixel of the block before.
void unfilter_sub4(uint8_t* cur, size_t n) {
    __m128i last = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
        x = _mm_add_epi8(x, last);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cur + i), x);
        last = _mm_shuffle_epi32(x, _MM_SHUFFLE(3, 3, 3, 3));
    }
    for (i = std::max<size_t>(i, 4); i < n; ++i) cur[i] = uint8_t(cur[i] + cur[i - 4]);
}

template <int STEP>
void unfilter_run(uint8_t* scanlines, size_t line, int count, const uint8_t* prev, size_t pixels) {
    switch (count) {
        case 1: return unfilter_group<STEP>(scanlines, line, prev, pixels, std::make_index_sequence<1>());
        case 2: return unfilter_group<STEP>(scanlines, line, prev, pixels, std::make_index_sequence<2>());
        case 3: return unfilter_group<STEP>(scanlines, line, prev, pixels, std::make_index_sequence<3>());
        default: return unfilter_group<STEP>(scanlines, line, prev, pixels, std::make_index_sequence<4>());
    }
}

// Rows whose pixels wait for their left neighbour run up to four side by
// side; None, Up and (for four bytes a pixel) Sub rows go alone and wide.
template <int STEP>
void unfilter_pixels(uint8_t* scanlines, size_t line, int rows, const uint8_t* prev, size_t n) {
    const auto filter = [&](int y) { return scanlines[line * size_t(y)]; };
    const auto above = [&](int y) { return y == 0 ? prev : scanlines + line * size_t(y) - line + 1; };
    const auto wide = [&](int y) { return filter(y) == NONE || filter(y) == UP || (STEP == 4 && filter(y) == SUB); };
    for (int y = 0; y < rows;) {
        if (wide(y)) {
            uint8_t* cur = scanlines + line * size_t(y) + 1;
            if (filter(y) == UP) unfilter_up(cur, above(y), n);
            if (filter(y) == SUB) unfilter_sub4(cur, n);
            ++y;
            continue;
        }
        int end = y + 1;
        while (end < rows && end - y < 4 && !wide(end)) ++end;
        unfilter_run<STEP>(scanlines + line * size_t(y), line, end - y, above(y), n / STEP);
        y = end;
    }
}
#endif

}  // namespace

bool unfilter_rows(uint8_t* scanlines, size_t line, int rows, const uint8_t* prev, size_t n, int step) {
    for (int y = 0; y < rows; ++y)
        if (scanlines[line * size_t(y)] > PAETH) return false;
#ifdef ORVANE_UNFILTER_SSE2
    if ((step == 3 || step == 4) && n % size_t(step) == 0) {
        if (step == 4)
            unfilter_pixels<4>(scanlines, line, rows, prev, n);
        else
            unfilter_pixels<3>(scanlines, line, rows, prev, n);
        return true;
    }
#endif
    for (int y = 0; y < rows; ++y) {
        uint8_t* s = scanlines + line * size_t(y);
        unfilter_bytes(s[0], s + 1, y == 0 ? prev : s + 1 - line, n, size_t(step));
    }
    return true;
}

}  // namespace orvane::png

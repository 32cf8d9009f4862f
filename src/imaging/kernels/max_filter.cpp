#include "imaging/kernels/max_filter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/parallel_rows.h"
#include "imaging/pixel_memory.h"

namespace orvane {
namespace {

// Columns handled together: their working rows stay in the cache.
constexpr int CHUNK = 512;

// Running maxima along one column chunk, van Herk / Gil-Werman: blocks of
// k = 2r + 1 rows get prefix maxima `pre` and suffix maxima `suf`; any
// window of k rows is then max(suf at its first row, pre at its last row).
// Rows outside the plane read as 0, which never wins a maximum.
void vertical_pass(uint8_t* plane, int width, int height, int x0, int n, int r, uint8_t* pre, uint8_t* suf) {
    const int k = 2 * r + 1;
    const int len = height + 2 * r;
    auto src = [&](int i) -> const uint8_t* {
        const int y = i - r;
        return (y >= 0 && y < height) ? plane + size_t(y) * size_t(width) + size_t(x0) : nullptr;
    };
    auto put = [n](uint8_t* dst, const uint8_t* s, const uint8_t* prev) {
        if (!s) {
            if (prev) std::memcpy(dst, prev, size_t(n));
            else std::memset(dst, 0, size_t(n));
        } else if (!prev) {
            std::memcpy(dst, s, size_t(n));
        } else {
            for (int x = 0; x < n; ++x) dst[x] = std::max(s[x], prev[x]);
        }
    };
    for (int i = 0; i < len; ++i)
        put(pre + size_t(i) * size_t(n), src(i), i % k == 0 ? nullptr : pre + size_t(i - 1) * size_t(n));
    for (int i = len - 1; i >= 0; --i)
        put(suf + size_t(i) * size_t(n), src(i), (i % k == k - 1 || i == len - 1) ? nullptr : suf + size_t(i + 1) * size_t(n));
    for (int y = 0; y < height; ++y) {
        const uint8_t* a = suf + size_t(y) * size_t(n);
        const uint8_t* b = pre + size_t(y + 2 * r) * size_t(n);
        uint8_t* out = plane + size_t(y) * size_t(width) + size_t(x0);
        for (int x = 0; x < n; ++x) out[x] = std::max(a[x], b[x]);
    }
}

void vertical_passes(uint8_t* plane, int width, int height, std::span<const int> radii) {
    const int max_r = *std::max_element(radii.begin(), radii.end());
    const size_t buf = size_t(height + 2 * max_r) * CHUNK;
    parallel_rows(width, [&](int c0, int c1) {
        std::vector<uint8_t> scratch(buf * 2);
        for (int x0 = c0; x0 < c1; x0 += CHUNK)
            for (int r : radii)
                if (r > 0)
                    vertical_pass(plane, width, height, x0, std::min(CHUNK, c1 - x0), r, scratch.data(),
                                  scratch.data() + buf);
    }, CHUNK);
}

// Transposes the 8 x 8 bytes at `src` (rows `sp` apart) into `dst` (rows `dp`
// apart) in three rounds of swapping bit fields in eight 64-bit words.
void transpose8(const uint8_t* src, size_t sp, uint8_t* dst, size_t dp) {
    uint64_t r[8];
    for (int i = 0; i < 8; ++i) std::memcpy(&r[i], src + sp * size_t(i), 8);
    auto swap = [&](int i, int j, int shift, uint64_t mask) {
        const uint64_t t = ((r[i] >> shift) ^ r[j]) & mask;
        r[j] ^= t;
        r[i] ^= t << shift;
    };
    for (int i = 0; i < 8; i += 2) swap(i, i + 1, 8, 0x00ff00ff00ff00ffULL);
    for (int i : {0, 1, 4, 5}) swap(i, i + 2, 16, 0x0000ffff0000ffffULL);
    for (int i = 0; i < 4; ++i) swap(i, i + 4, 32, 0x00000000ffffffffULL);
    for (int i = 0; i < 8; ++i) std::memcpy(dst + dp * size_t(i), &r[i], 8);
}

void transpose(const uint8_t* src, int width, int height, uint8_t* dst) {
    const int full_w = width / 8 * 8, full_h = height / 8 * 8;
    parallel_rows(width, [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x) {
            if (x < full_w && x % 8 == 0 && x + 8 <= x1) {
                for (int y = 0; y < full_h; y += 8)
                    transpose8(src + size_t(y) * size_t(width) + size_t(x), size_t(width),
                               dst + size_t(x) * size_t(height) + size_t(y), size_t(height));
                for (int i = x; i < x + 8; ++i)
                    for (int y = full_h; y < height; ++y)
                        dst[size_t(i) * size_t(height) + size_t(y)] = src[size_t(y) * size_t(width) + size_t(i)];
                x += 7;
                continue;
            }
            for (int y = 0; y < height; ++y) dst[size_t(x) * size_t(height) + size_t(y)] = src[size_t(y) * size_t(width) + size_t(x)];
        }
    }, 64);
}

}  // namespace

void max_filter(uint8_t* plane, int width, int height, std::span<const int> radii) {
    if (radii.empty() || width <= 0 || height <= 0) return;
    // The square window is a column window followed by a row window, and the
    // passes commute, so all column passes run first; the row passes run as
    // column passes on the transposed plane, where they read whole rows.
    vertical_passes(plane, width, height, radii);
    const LargeBuffer<uint8_t> t = large_buffer<uint8_t>(size_t(width) * size_t(height));
    transpose(plane, width, height, t.get());
    vertical_passes(t.get(), height, width, radii);
    transpose(t.get(), height, width, plane);
}

}  // namespace orvane

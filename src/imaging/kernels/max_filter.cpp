#include "imaging/kernels/max_filter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/parallel_rows.h"

namespace orvane {
namespace {

// Columns handled together: their working rows stay in the cache.
constexpr int CHUNK = 512;

// Maxima down columns over windows of positions: input row i is position
// s0 + i of a line that is 0 elsewhere, and output row j gets the maximum
// over positions [o0 + j - r, o0 + j + r]. The input rows fall into blocks
// of k = 2r + 1 from s0 with running maxima from each block's start (`pre`)
// and to its end (`suf`), van Herk / Gil-Werman: a window, clipped to the
// input, covers at most two blocks, so it is one or two look-ups.
void window_columns(const uint8_t* in, int cols, int n, int64_t s0, int64_t r, int64_t o0, int o_count,
                    uint8_t* out) {
    const int64_t k = 2 * r + 1;
    parallel_rows(cols, [&](int c0, int c1) {
        std::vector<uint8_t> pre(size_t(n) * CHUNK), suf(size_t(n) * CHUNK);
        for (int x0 = c0; x0 < c1; x0 += CHUNK) {
            const int m = std::min(CHUNK, c1 - x0);
            auto src = [&](int i) { return in + size_t(i) * size_t(cols) + size_t(x0); };
            auto running = [m](uint8_t* dst, const uint8_t* s, const uint8_t* prev) {
                if (!prev) std::memcpy(dst, s, size_t(m));
                else for (int x = 0; x < m; ++x) dst[x] = std::max(s[x], prev[x]);
            };
            for (int i = 0; i < n; ++i)
                running(&pre[size_t(i) * size_t(m)], src(i), i % k == 0 ? nullptr : &pre[size_t(i - 1) * size_t(m)]);
            for (int i = n - 1; i >= 0; --i)
                running(&suf[size_t(i) * size_t(m)], src(i),
                        (i % k == k - 1 || i == n - 1) ? nullptr : &suf[size_t(i + 1) * size_t(m)]);
            for (int j = 0; j < o_count; ++j) {
                uint8_t* dst = out + size_t(j) * size_t(cols) + size_t(x0);
                const int64_t lo = std::max<int64_t>(o0 + j - r - s0, 0);
                const int64_t hi = std::min<int64_t>(o0 + j + r - s0, n - 1);
                if (lo > hi) {
                    std::memset(dst, 0, size_t(m));
                    continue;
                }
                const uint8_t* a = &suf[size_t(lo) * size_t(m)];
                const uint8_t* b = &pre[size_t(hi) * size_t(m)];
                if (lo / k != hi / k)
                    for (int x = 0; x < m; ++x) dst[x] = std::max(a[x], b[x]);
                else  // one block: the window starts at its start, or ends at the input's end
                    std::memcpy(dst, lo % k == 0 ? b : a, size_t(m));
            }
        }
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

LargeBuffer<uint8_t> max_filter(const PlacedPlane& plane, int radius, const Rect& window) {
    const int ww = window.x1 - window.x0 + 1, wh = window.y1 - window.y0 + 1;
    LargeBuffer<uint8_t> out = large_buffer<uint8_t>(size_t(ww) * size_t(wh));
    if (plane.width <= 0 || plane.height <= 0) {
        std::memset(out.get(), 0, size_t(ww) * size_t(wh));
        return out;
    }
    // The square is a column window followed by a row window. The columns
    // of the plane first, at the window's rows; the rows then run as columns
    // of the transposed result, where they read whole rows.
    const LargeBuffer<uint8_t> columns = large_buffer<uint8_t>(size_t(wh) * size_t(plane.width));
    window_columns(plane.values, plane.width, plane.height, plane.top, radius, window.y0, wh, columns.get());
    const LargeBuffer<uint8_t> turned = large_buffer<uint8_t>(size_t(plane.width) * size_t(wh));
    transpose(columns.get(), plane.width, wh, turned.get());
    const LargeBuffer<uint8_t> rows = large_buffer<uint8_t>(size_t(ww) * size_t(wh));
    window_columns(turned.get(), wh, plane.width, plane.left, radius, window.x0, ww, rows.get());
    transpose(rows.get(), wh, ww, out.get());
    return out;
}

}  // namespace orvane

#include "imaging/max_filter.h"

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

void transpose(const uint8_t* src, int width, int height, uint8_t* dst) {
    constexpr int T = 32;
    parallel_rows(width, [&](int x0, int x1) {
        for (int tx = x0; tx < x1; tx += T)
            for (int ty = 0; ty < height; ty += T) {
                const int xe = std::min(x1, tx + T), ye = std::min(height, ty + T);
                for (int x = tx; x < xe; ++x)
                    for (int y = ty; y < ye; ++y) dst[size_t(x) * size_t(height) + size_t(y)] = src[size_t(y) * size_t(width) + size_t(x)];
            }
    }, T);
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

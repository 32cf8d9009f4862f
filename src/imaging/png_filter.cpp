#include "imaging/png_filter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <libdeflate.h>

#include "imaging/deflate_parallel.h"
#include "imaging/parallel_rows.h"

namespace orvane::png {
namespace {

constexpr size_t BPP = 4;

// Filters one row below the first; `prev` is the row above (unused by Sub).
void filter_row(Filter filter, const uint8_t* cur, const uint8_t* prev, uint8_t* out, size_t n) {
    switch (filter) {
        case Filter::none:
            std::memcpy(out, cur, n);
            return;
        case Filter::sub:
            std::memcpy(out, cur, BPP);
            for (size_t i = BPP; i < n; ++i) out[i] = uint8_t(cur[i] - cur[i - BPP]);
            return;
        case Filter::up:
            for (size_t i = 0; i < n; ++i) out[i] = uint8_t(cur[i] - prev[i]);
            return;
        case Filter::average:
            for (size_t i = 0; i < BPP; ++i) out[i] = uint8_t(cur[i] - (prev[i] >> 1));
            for (size_t i = BPP; i < n; ++i) out[i] = uint8_t(cur[i] - ((cur[i - BPP] + prev[i]) >> 1));
            return;
        case Filter::paeth:
            for (size_t i = 0; i < BPP; ++i) out[i] = uint8_t(cur[i] - prev[i]);
            for (size_t i = BPP; i < n; ++i) {
                const int a = cur[i - BPP], b = prev[i], c = prev[i - BPP];
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                const int predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                out[i] = uint8_t(cur[i] - predicted);
            }
            return;
    }
}

// The first row, whose row above counts as zeros: Up leaves the bytes as
// they are, Average subtracts half the left neighbour, and Paeth predicts
// from the left neighbour alone, as Sub does.
void filter_first_row(Filter filter, const uint8_t* cur, uint8_t* out, size_t n) {
    switch (filter) {
        case Filter::none:
        case Filter::up:
            std::memcpy(out, cur, n);
            return;
        case Filter::sub:
        case Filter::paeth:
            filter_row(Filter::sub, cur, nullptr, out, n);
            return;
        case Filter::average:
            std::memcpy(out, cur, BPP);
            for (size_t i = BPP; i < n; ++i) out[i] = uint8_t(cur[i] - (cur[i - BPP] >> 1));
            return;
    }
}

// Rows compressed for each filter on trial: enough to tell the filters
// apart, few enough that the trials cost a fraction of the real compression.
constexpr int TRIAL_ROWS = 4;

Filter best_filter(const Image& img, int band, libdeflate_compressor* compressor, std::vector<uint8_t>& rows,
                   std::vector<uint8_t>& packed) {
    const int y0 = band * FILTER_BAND;
    const int y1 = std::min(img.height(), y0 + FILTER_BAND);
    const int mid = y0 + std::max(0, (y1 - y0 - TRIAL_ROWS) / 2);
    const int end = std::min(y1, mid + TRIAL_ROWS);
    const size_t bytes = (img.stride() + 1) * size_t(end - mid);
    Filter best = Filter::none;
    size_t best_size = SIZE_MAX;
    for (Filter f : {Filter::none, Filter::sub, Filter::up, Filter::average, Filter::paeth}) {
        filter_rows(img, mid, end, f, rows.data());
        size_t size = libdeflate_zlib_compress(compressor, rows.data(), bytes, packed.data(), packed.size());
        if (size == 0) size = bytes;  // did not fit the bound: no better than stored
        if (size < best_size) best = f, best_size = size;
    }
    return best;
}

}  // namespace

void filter_rows(const Image& img, int y0, int y1, Filter filter, uint8_t* out) {
    const size_t n = img.stride();
    for (int y = y0; y < y1; ++y, out += n + 1) {
        out[0] = uint8_t(filter);
        if (y > 0)
            filter_row(filter, img.row(y), img.row(y - 1), out + 1, n);
        else
            filter_first_row(filter, img.row(y), out + 1, n);
    }
}

std::vector<Filter> filter_choice(const Image& img) {
    const int bands = (img.height() + FILTER_BAND - 1) / FILTER_BAND;
    std::vector<Filter> choice(size_t(bands), Filter::none);
    parallel_rows(
        bands,
        [&](int b0, int b1) {
            // Out of memory, these bands keep None: still a valid choice.
            try {
                const deflate::Compressor compressor = deflate::new_compressor(1);
                if (!compressor) return;
                const size_t bytes = (img.stride() + 1) * TRIAL_ROWS;
                std::vector<uint8_t> rows(bytes), packed(libdeflate_zlib_compress_bound(compressor.get(), bytes));
                for (int b = b0; b < b1; ++b) choice[size_t(b)] = best_filter(img, b, compressor.get(), rows, packed);
            } catch (const std::bad_alloc&) {
            }
        },
        2);
    return choice;
}

}  // namespace orvane::png

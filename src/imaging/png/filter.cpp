#include "imaging/png/filter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>


#include "imaging/parallel_rows.h"
#include "imaging/png/deflate_parallel.h"

namespace orvane::png {
namespace {

// Filters one row below the first; `prev` is the row above (unused by Sub).
// BPP, the bytes a pixel, is the distance to the left neighbour.
template <size_t BPP>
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
template <size_t BPP>
void filter_first_row(Filter filter, const uint8_t* cur, uint8_t* out, size_t n) {
    switch (filter) {
        case Filter::none:
        case Filter::up:
            std::memcpy(out, cur, n);
            return;
        case Filter::sub:
        case Filter::paeth:
            filter_row<BPP>(Filter::sub, cur, nullptr, out, n);
            return;
        case Filter::average:
            std::memcpy(out, cur, BPP);
            for (size_t i = BPP; i < n; ++i) out[i] = uint8_t(cur[i] - (cur[i - BPP] >> 1));
            return;
    }
}

template <size_t BPP>
void filter_rows_of(const Rows& src, int y0, int y1, Filter filter, uint8_t* out) {
    const size_t n = src.stride;
    for (int y = y0; y < y1; ++y, out += n + 1) {
        out[0] = uint8_t(filter);
        if (y > 0)
            filter_row<BPP>(filter, src.row(y), src.row(y - 1), out + 1, n);
        else
            filter_first_row<BPP>(filter, src.row(y), out + 1, n);
    }
}

// Rows compressed for each filter on trial: enough to tell the filters
// apart, few enough that the trials cost a fraction of the real compression.
// Deeper levels find matches across rows, so their trial takes more rows.
constexpr int FAST_TRIAL_ROWS = 4, DEEP_TRIAL_ROWS = 8;
constexpr int FAST_LEVEL = 1;

// Pictures up to 4 megapixels get libdeflate's level 8: its longer searches
// shrink smooth gradients further than level 6 for a fraction of a second of
// CPU (README.md); on a large picture they would cost seconds.
constexpr size_t SMALL_IMAGE_BYTES = size_t(16) << 20;

int deep_level(Size image) { return size_t(image.width) * 4 * size_t(image.height) <= SMALL_IMAGE_BYTES ? 8 : 6; }

struct Trial {
    Filter filter;
    size_t packed, raw;
};

}  // namespace

// Compresses a few rows from the middle of a band with each filter.
class BandCoder::Trials {
public:
    explicit Trials(Size image)
        : height_(image.height), fast_(deflate::new_compressor(FAST_LEVEL)),
          deep_(deflate::new_compressor(deep_level(image))), deep_level_(deep_level(image)),
          rows_((size_t(image.width) * 4 + 1) * DEEP_TRIAL_ROWS),
          packed_(deflate::bound(rows_.size())) {
        if (!fast_ || !deep_) throw std::bad_alloc();
    }

    BandCoding choose(const Rows& src, int band) {
        const Trial fast = best(src, band, FAST_TRIAL_ROWS, fast_.get());
        if (fast.packed * 8 > fast.raw) return {fast.filter, FAST_LEVEL};  // photographic
        return {best(src, band, DEEP_TRIAL_ROWS, deep_.get()).filter, deep_level_};
    }

private:
    Trial best(const Rows& src, int band, int rows, orvane_libdeflate_compressor* compressor) {
        const int y0 = band * FILTER_BAND;
        const int y1 = std::min(height_, y0 + FILTER_BAND);
        const int mid = y0 + std::max(0, (y1 - y0 - rows) / 2);
        const int end = std::min(y1, mid + rows);
        const size_t bytes = (src.stride + 1) * size_t(end - mid);
        Trial best{Filter::none, SIZE_MAX, bytes};
        for (Filter f : {Filter::none, Filter::sub, Filter::up, Filter::average, Filter::paeth}) {
            filter_rows(src, mid, end, f, rows_.data());
            size_t size = deflate::compress(compressor, rows_.data(), bytes, packed_.data(), packed_.size());
            if (size == 0) size = bytes;  // did not fit the bound: no better than stored
            if (size < best.packed) best.filter = f, best.packed = size;
        }
        return best;
    }

    const int height_;
    const deflate::Compressor fast_, deep_;
    const int deep_level_;
    std::vector<uint8_t> rows_, packed_;
};

BandCoder::BandCoder(Size image) : trials_(std::make_unique<Trials>(image)) {}
BandCoder::~BandCoder() = default;
BandCoding BandCoder::choose(const Rows& src, int band) { return trials_->choose(src, band); }

void filter_rows(const Rows& src, int y0, int y1, Filter filter, uint8_t* out) {
    if (src.pixel == 3) return filter_rows_of<3>(src, y0, y1, filter, out);
    filter_rows_of<4>(src, y0, y1, filter, out);
}

std::vector<BandCoding> band_coding(const Image& img) {
    const int bands = (img.height() + FILTER_BAND - 1) / FILTER_BAND;
    std::vector<BandCoding> coding(static_cast<size_t>(bands));
    parallel_rows(
        bands,
        [&](int b0, int b1) {
            // Out of memory, these bands keep None at the fastest level:
            // still a valid choice.
            try {
                BandCoder coder({img.width(), img.height()});
                for (int b = b0; b < b1; ++b) coding[size_t(b)] = coder.choose(rows_of(img), b);
            } catch (const std::bad_alloc&) {
            }
        },
        2);
    return coding;
}

}  // namespace orvane::png

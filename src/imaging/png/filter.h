#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/image.h"

namespace orvane::png {

// The five PNG row filters (filter method 0), numbered as in the format.
enum class Filter : uint8_t { none = 0, sub = 1, up = 2, average = 3, paeth = 4 };

// Consecutive rows of an 8-bit image lying in memory, packed: image rows
// [first, first + count) from `data` on and, when first > 0, the row above
// them just before `data`, since filters look one row up. Pixels are RGBA,
// or RGB with `pixel` 3.
struct Rows {
    const uint8_t* data = nullptr;
    size_t stride = 0;
    int first = 0, count = 0;
    size_t pixel = 4;  // bytes a pixel
    const uint8_t* row(int y) const { return data + ptrdiff_t(y - first) * ptrdiff_t(stride); }
};

inline Rows rows_of(const Image& img) { return {img.data(), img.stride(), 0, img.height()}; }

// Image rows [y0, y1) as PNG scanlines: each row's filter-type byte followed
// by its filtered bytes, written to `out` (1 + stride bytes per row).
void filter_rows(const Rows& src, int y0, int y1, Filter filter, uint8_t* out);
inline void filter_rows(const Image& img, int y0, int y1, Filter filter, uint8_t* out) {
    filter_rows(rows_of(img), y0, y1, filter, out);
}

// Rows per band of band_coding().
constexpr int FILTER_BAND = 128;

// How a band of scanlines is written: its row filter and the libdeflate
// level that compresses it.
struct BandCoding {
    Filter filter = Filter::none;
    int level = 1;
    bool operator==(const BandCoding&) const = default;
};

// One coding per band of FILTER_BAND rows, chosen by compressing a few rows
// of the band with each filter and keeping the smallest. Content differs too
// much for one fixed filter: photographs favour Average, flat art None or
// Up, gradients Paeth. Bands that compress poorly at the fastest level
// (photographs) keep it: deeper searches gain them next to nothing
// (README.md). The others get a deeper level, and their filter is chosen at
// that level, since the filters rank differently there (on smooth gradients
// None loses at the fastest level and wins at deeper ones).
std::vector<BandCoding> band_coding(const Image& img);

// The same choice one band at a time, from the band's rows alone, for
// encoders that see an image a few bands at a time.
class BandCoder {
public:
    explicit BandCoder(Size image);
    ~BandCoder();
    BandCoder(const BandCoder&) = delete;
    BandCoder& operator=(const BandCoder&) = delete;
    // Band `band` of an image of the size given, its rows in `src`.
    BandCoding choose(const Rows& src, int band);

private:
    class Trials;
    std::unique_ptr<Trials> trials_;
};

}  // namespace orvane::png

#pragma once

#include <cstdint>
#include <vector>

#include "imaging/image.h"

namespace orvane::png {

// The five PNG row filters (filter method 0), numbered as in the format.
enum class Filter : uint8_t { none = 0, sub = 1, up = 2, average = 3, paeth = 4 };

// Rows [y0, y1) of `img` as PNG scanlines: each row's filter-type byte
// followed by its filtered bytes, written to `out` (1 + 4 x width per row).
void filter_rows(const Image& img, int y0, int y1, Filter filter, uint8_t* out);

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

}  // namespace orvane::png

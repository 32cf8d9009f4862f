#pragma once

#include <cstddef>
#include <cstdint>

namespace orvane::png {

// Undoes the PNG row filters of `rows` consecutive scanlines in place. Each
// scanline is its filter-type byte followed by n filtered bytes, and starts
// `line` bytes after the one before; `prev` holds the unfiltered bytes of the
// row above the first (zeros for the image's first row) and `step` the
// bytes per pixel (at least 1). Returns false, having changed nothing, when
// a filter type is not 0 to 4.
// None and Sub read nothing from the row above: a row filtered so can be
// undone without it.
inline bool reads_row_above(uint8_t filter) { return filter > 1; }

bool unfilter_rows(uint8_t* scanlines, size_t line, int rows, const uint8_t* prev, size_t n, int step);

}  // namespace orvane::png

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "imaging/image.h"

namespace orvane::bmp {

// Expands RLE8 (or, with `four_bits`, RLE4) data into a width x height image
// stored bottom-up, each index through `colour`. Pixels the data skips have
// the colour of index 0, the background writers skip over with deltas (as
// ImageMagick and Pillow read them); runs past the end of a row are cut there
// and data past the last row is ignored. Throws Error(truncated) when the data ends before the
// image is complete without an end-of-bitmap code.
Image decode_rle(std::span<const uint8_t> data, bool four_bits, int width, int height,
                 const std::function<uint32_t(size_t)>& colour);

}  // namespace orvane::bmp

#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "imaging/bmp/faults.h"
#include "imaging/image.h"

namespace orvane::bmp {

// Decodes a BMP file to 8-bit RGBA with straight alpha: 1-, 4- and 8-bit
// palette images (uncompressed, RLE4, RLE8), 16-, 24- and 32-bit pixels with
// the standard layout or BITFIELDS masks, rows stored bottom-up or top-down,
// every header version from OS/2 1.x to Windows' version 5.
//
// Images without alpha come out opaque: a 32-bit pixel's fourth byte is
// alpha only when the header declares it (an alpha mask with BITFIELDS or in
// a version 4 or 5 header), and an image whose declared alpha is zero
// everywhere is taken as opaque, as the common viewers take it. Pixels that
// RLE data skips (by a delta, an early end of line or of the image) take the
// colour of palette index 0; indices past the palette are opaque black.
//
// Throws Error, naming its Fault, for a malformed file or one with a
// compression it does not read (JPEG, PNG, OS/2 Huffman or RLE24): headers
// that do not fit, pixel data that ends before the last row or RLE data
// that ends before the image does. `check_size` sees the header's size before
// any pixel memory is taken and may throw to refuse it.
Image read_bmp(std::span<const uint8_t> file, const std::function<void(Size)>& check_size);

// The image's size from its headers alone. Throws Error like read_bmp.
Size read_bmp_size(std::span<const uint8_t> file);

}  // namespace orvane::bmp

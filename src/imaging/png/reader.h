#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "imaging/image.h"
#include "imaging/png/faults.h"

namespace orvane::png {

// Decodes the PNGs that make up most artwork with one whole-buffer inflate:
// not interlaced; 8-bit grey, grey + alpha, RGB or RGBA, or a palette of 1,
// 2, 4 or 8 bits; transparency from tRNS; no colour profile and no EXIF
// data. The result is 8-bit RGBA with straight alpha, grey spread to all
// three channels. Gamma and chromaticity chunks are ignored, as the general
// decoder ignores them.
//
// Returns nothing for a well-formed file that is left to the general
// decoder: interlaced, 16-bit or low-bit grey, with an embedded profile or
// EXIF data, or with more image data than its size needs.
//
// A file that ends after whole image data without its IEND chunk is read,
// as other decoders read it.
//
// Throws Error, naming its Fault, for a malformed file: no PNG signature,
// truncated, a chunk length past the end, a bad CRC on a critical chunk
// (ancillary chunks with a bad CRC are skipped, like every decoder does), an
// unknown critical chunk, chunks out of order, invalid header values, or
// image data that does not inflate to the size the header promises. `check_size` sees the
// header's size before any pixel memory is taken and may throw to refuse it.
std::optional<Image> read_png(std::span<const uint8_t> file, const std::function<void(Size)>& check_size);

}  // namespace orvane::png

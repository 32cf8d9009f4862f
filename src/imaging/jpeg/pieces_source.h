#pragma once

#include <cstdint>
#include <span>

#include "imaging/jpeg/decompressor.h"

namespace orvane::jpeg {

// Makes libjpeg read `pieces` one after the other as one stream, as
// jpeg_mem_src reads one buffer: past the end it warns (JWRN_JPEG_EOF) and
// finds EOI. The pieces must outlive the decoding.
void read_pieces(jpeg_decompress_struct& info, std::span<const std::span<const uint8_t>> pieces);

}  // namespace orvane::jpeg

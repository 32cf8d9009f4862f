#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "imaging/image.h"

namespace orvane::png {

// The picture's RGBA colours (packed as rgba() packs them) in the order
// they first appear, when there are at most `max`; none beyond. Stops at
// the first colour too many.
std::optional<std::vector<uint32_t>> palette_of(const Image& img, size_t max = 256);

// The picture as an indexed PNG (colour type 3, 8-bit indices, PLTE, and
// tRNS when a colour is not opaque), pixel for pixel what the picture
// holds; none when it has more than 256 colours. Throws
// std::invalid_argument for an empty image.
std::optional<std::string> encode_indexed_png(const Image& img);

}  // namespace orvane::png

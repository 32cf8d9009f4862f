#pragma once

#include <string>

#include "imaging/color.h"
#include "imaging/image.h"

namespace orvane {

// The picture laid on `background` (what is transparent takes its colour)
// as a baseline sRGB JPEG at `quality` (1 to 100): full-resolution colour
// (4:4:4), optimised Huffman tables, no metadata. Throws naming the
// library's reason when encoding fails, std::invalid_argument for an empty
// image.
std::string encode_jpeg(const Image& img, Rgb background, int quality);

}  // namespace orvane

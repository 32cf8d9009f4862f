#pragma once

#include "imaging/image.h"

namespace orvane {

// Columns x0 ... x1 - 1 and rows y0 ... y1 - 1 of src as a new image.
// Throws std::invalid_argument when that range is empty or leaves the image.
Image crop_image(const Image& src, int x0, int y0, int x1, int y1);

}  // namespace orvane

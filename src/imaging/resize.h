#pragma once

#include "imaging/image.h"

namespace orvane {

// Lanczos (a = 3) resampling to width x height; when shrinking, the filter
// widens with the scale so every source pixel counts. Colour is weighted by
// alpha, so transparent surroundings leave no dark fringe. Throws
// std::invalid_argument naming both sizes when width or height is <= 0.
Image resize_lanczos(const Image& src, int width, int height);

}  // namespace orvane

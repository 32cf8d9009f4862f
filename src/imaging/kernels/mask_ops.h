#pragma once

#include "imaging/color.h"
#include "imaging/image.h"
#include "imaging/mask.h"

// Compositing kernels driven by a one-channel mask.
// Straight alpha throughout; every product is rounded to the nearest level.
namespace orvane {

// a becomes a where the mask is 255, b where it is 0 and linear in between,
// alike for all four channels. Throws std::invalid_argument unless a, b and
// the mask have one size.
void mask_composite(Image& a, const Image& b, const Mask& mask);

// Source-over of a layer of one colour, whose alpha is the mask, onto base.
// Where the mask is 0 the pixel is base's own. Throws std::invalid_argument
// unless base and the mask have one size.
Image colour_over(const Image& base, Rgb colour, const Mask& alpha);

}  // namespace orvane

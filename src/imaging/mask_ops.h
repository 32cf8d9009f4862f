#pragma once

#include "imaging/color.h"
#include "imaging/image.h"
#include "imaging/mask.h"

// Compositing kernels driven by a one-channel mask or by an image's own alpha.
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

// Pastes src onto dst with its top-left corner at (x, y), using src's own
// alpha a as the paste mask: every channel, alpha included, becomes
// (dst * (255 - a) + src * a) / 255. The part outside dst is dropped.
void paste_with_own_alpha(Image& dst, const Image& src, int x, int y);

}  // namespace orvane

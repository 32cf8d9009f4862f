#pragma once

#include "imaging/image.h"
#include "imaging/mask.h"

namespace orvane {

// Gaussian blur with standard deviation sigma in pixels, at a cost per pixel
// that does not depend on sigma. The image is taken as extended with its edge
// pixels, so edges do not darken. Where alpha varies, colour is blurred
// weighted by alpha, so transparent pixels lend no colour to visible ones;
// an image of one alpha throughout (an opaque photograph) is blurred as it
// is. A flat image stays exactly flat. sigma <= 0 leaves the pixels as they
// are. Uses every core.
Image gaussian_blur(const Image& src, double sigma);
Mask gaussian_blur(Mask mask, double sigma);

}  // namespace orvane

#pragma once

#include "imaging/image.h"

namespace orvane {

// The eight exact re-orientations: mirror left to right when `mirror`, then
// turn clockwise by `quarter_turns` x 90 degrees (any integer, taken modulo 4).
// Pixels are moved, never resampled; an odd number of turns swaps the sides.
Image reorient(const Image& src, bool mirror, int quarter_turns);

// The canvas that holds a width x height image turned by `degrees`: the
// bounding box of the turned corners, rounded outward to whole pixels.
Size rotated_canvas(int width, int height, double degrees);

// Turns `src` clockwise by `degrees` about its centre with bicubic sampling
// onto a rotated_canvas(); the area the image does not cover is transparent.
// Colour is weighted by alpha, and the image's own border is smoothed
// against that transparency instead of cut off pixel by pixel.
Image rotate_bicubic(const Image& src, double degrees);

}  // namespace orvane

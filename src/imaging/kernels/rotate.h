#pragma once

#include <optional>

#include "imaging/image.h"
#include "imaging/rect.h"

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

// The pixels inside `window` (corners inclusive) of the turned canvas of a
// `whole`-sized source, computed alone: `part` holds the source pixels from
// (left, top) on and must cover rotated_source_rect() of the window. Equal,
// pixel for pixel, to that window of rotate_bicubic on the whole source.
Image rotate_bicubic_part(const Image& part, int left, int top, Size whole, double degrees, const Rect& window);
// The source pixels that `window` of the turned canvas reads (within the
// source); none when the window shows only the transparent corners.
std::optional<Rect> rotated_source_rect(Size whole, double degrees, const Rect& window);

// The source pixels that `window` of reorient(src, mirror, quarter_turns)
// comes from, for a source of `whole` size: a rectangle, as the pixels move
// without resampling.
Rect reoriented_source_rect(Size whole, bool mirror, int quarter_turns, const Rect& window);

}  // namespace orvane

#pragma once

#include "imaging/image.h"
#include "settings/watermark_view.h"

namespace orvane {

// The styling steps shared by the saved result and the placement preview;
// both return a new image.

// The outline's thickness around a watermark `width` pixels wide:
// max(1, truncate(width * outline_width_pct / 100)).
int outline_px(int width, const WatermarkStyle& style);

// Tint by the style's colour when it parses, then, when the outline is on,
// an outline of outline_px() pixels around and under the watermark; the
// result grows by twice that on both axes.
Image apply_color_and_outline(const Image& wm, const WatermarkStyle& style);
// The same with the outline's thickness given: a reduced preview draws the
// thickness of the full-size watermark reduced with it.
Image apply_color_and_outline(const Image& wm, const WatermarkStyle& style, int thickness);

// Mirrors left to right, then top to bottom, then turns clockwise by the
// rotation. Quarter and half turns are exact; other angles grow the canvas
// to the turned bounding box.
Image apply_transform(const Image& wm, const WatermarkStyle& style);
// The size apply_transform gives an image of size `wm`.
Size transformed_size(Size wm, const WatermarkStyle& style);

}  // namespace orvane

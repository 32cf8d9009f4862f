#pragma once

#include <optional>

#include "imaging/image.h"
#include "imaging/rect.h"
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

// The pixels inside `window` (corners inclusive) of what
// apply_color_and_outline(wm, style, thickness) gives, made from `part`, the
// pixels of wm inside `from`. An outline reads wm's columns
// window.x0 - 2 x thickness to window.x1 and the rows likewise, as far as
// wm reaches: `from` must hold those. Without an outline, `from` is the window.
Image apply_color_and_outline_part(const Image& part, const Rect& from, const WatermarkStyle& style, int thickness,
                                   const Rect& window);

// Mirrors left to right, then top to bottom, then turns clockwise by the
// rotation. Quarter and half turns are exact; other angles grow the canvas
// to the turned bounding box.
Image apply_transform(const Image& wm, const WatermarkStyle& style);
// The pixels of a `whole`-sized image that `window` of its transform comes
// from; none when the window shows only the turned canvas's empty corners.
std::optional<Rect> transform_source_rect(Size whole, const WatermarkStyle& style, const Rect& window);
// The pixels inside `window` of apply_transform on a `whole`-sized image,
// from `part`, its pixels inside transform_source_rect(whole, style, window).
Image apply_transform_part(const Image& part, Size whole, const WatermarkStyle& style, const Rect& window);
// The size apply_transform gives an image of size `wm`.
Size transformed_size(Size wm, const WatermarkStyle& style);

}  // namespace orvane

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dialogs/crop/selection.h"
#include "imaging/image.h"
#include "imaging/rect.h"

// Between the canvas (display pixels) and the picture (image pixels).
namespace orvane {

// The whole-pixel rectangle OK takes: each side divided by scale, rounded
// with halves to even and kept inside the picture.
Rect to_image_rect(const DisplayRect& norm, double scale, Size picture);

// Each rectangle mapped like to_image_rect, keeping those at least 2 image
// pixels wide and high, in order.
std::vector<Rect> to_image_rects(const std::vector<DisplayRect>& rects, double scale, Size picture);

// An image rectangle on the canvas: scaled and clamped to it; none when that
// leaves it under 5 display pixels wide or high.
std::optional<DisplayRect> to_display_rect(const Rect& r, double scale, CanvasSize canvas);

// "{w}x{h}  (約 a:b)" for the selection in image pixels, sides truncated;
// a selection over the whole canvas is the whole picture, as OK takes it.
std::string size_label(const DisplayRect& norm, double scale, Size picture, CanvasSize canvas);

}  // namespace orvane

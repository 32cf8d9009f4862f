#pragma once

#include "imaging/image.h"
#include "settings/config.h"

namespace orvane {

// The styling steps shared by the saved result and the placement preview.
// Both read only the style keys (wm_color, outline_enabled, outline_color,
// outline_width_pct, wm_rotation_deg, wm_flip_h, wm_flip_v), so `cfg` may be
// a style record or the whole settings, and both return a new image.

// Tint by `wm_color` when it parses, then, when `outline_enabled`, an
// outline of max(1, truncate(width * outline_width_pct / 100)) pixels around
// and under the watermark; the result grows by twice that on both axes.
Image apply_color_and_outline(const Image& wm, const Config& cfg);

// Mirrors by `wm_flip_h`, then `wm_flip_v`, then turns clockwise by
// `wm_rotation_deg` truncated and taken modulo 360. Quarter and half turns
// are exact; other angles grow the canvas to the turned bounding box.
Image apply_transform(const Image& wm, const Config& cfg);

}  // namespace orvane

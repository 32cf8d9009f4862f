#pragma once

#include "imaging/image.h"
#include "imaging/rect.h"
#include "settings/watermark_view.h"
#include "watermark/style.h"

namespace orvane {

struct Corner {
    int x = 0, y = 0;
    bool operator==(const Corner&) const = default;
};

// The watermark's width and height for a base `base_w` pixels wide, before
// outline and rotation: truncate(base_w * size_percent / 100) wide, the
// height by the same ratio, truncated. Either may be 0 or less; the job
// refuses that, a preview asks for at_least_one.
Size scaled_watermark_size(Size source, int base_w, double size_percent, bool at_least_one = false);

// The size after apply_color_and_outline, before any rotation. Throws,
// saying so, when a side would exceed 2^30 pixels.
Size outlined_size(Size scaled, const WatermarkStyle& style);

// The size prepare_watermark gives, worked out without building it.
Size prepared_size(Size source, int base_w, double size_percent, const WatermarkStyle& style,
                   bool at_least_one = false);

// Where the watermark's top-left corner goes on a base of `base` size for a
// finished watermark of `wm` size. The fixed corners are inset by 2 % of the
// base width on both axes; the centre is floored; a custom position (tiled,
// the single mark's place) is the ratios of the base size, truncated.
// May lie outside the base.
Corner watermark_corner(const Placement& placement, Size base, Size wm);

// The watermark resized for a base `base_w` pixels wide, tinted, outlined,
// mirrored, rotated and faded to `opacity` percent: the pixels the job
// composites. Throws when the size truncates to nothing, unless
// `at_least_one` keeps at least one pixel (a preview).
Image prepare_watermark(const Image& source, int base_w, double size_percent, const WatermarkStyle& style,
                        double opacity, bool at_least_one = false);
// The pixels inside `window` (corners inclusive, within prepared_size()) of
// prepare_watermark(...), made alone: only the resized pixels, outline and
// turned canvas that the window shows are computed, so a watermark far
// larger than the picture it lands on (a size near 100 % with a wide
// outline, a hand-edited setting) costs what the window costs.
Image prepare_watermark_part(const Image& source, int base_w, double size_percent, const WatermarkStyle& style,
                             double opacity, const Rect& window, bool at_least_one = false);

}  // namespace orvane

#pragma once

#include "imaging/image.h"
#include "settings/watermark_view.h"

namespace orvane {

// A size reduced for display: each side times `scale`, truncated, at least 1.
Size display_size(Size full, double scale);

// What a preview at `scale` shows of prepare_watermark(..., at_least_one):
// that watermark reduced to display_size() of its full size. Down to half
// size it is exactly that. Below, the watermark is prepared at twice the
// display size (the same steps, the outline as thick as the full-size one
// reduced with it) and fitted to the same size, so a preview of a large
// photograph costs what one of a small picture does and differs from the
// reduced job result only within its anti-aliasing.
Image prepare_preview_watermark(const Image& source, int base_w, double size_percent, const WatermarkStyle& style,
                                double opacity, double scale);

}  // namespace orvane

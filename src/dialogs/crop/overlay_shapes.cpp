/*
 * Computes the geometry of rounded outlines and of the frame preview from plain numbers, without
 * touching the canvas.
 */
#include "dialogs/crop/overlay_shapes.h"

#include <algorithm>
#include <cmath>

#include "dialogs/crop/crop_params.h"
#include "imaging/truncate.h"

namespace orvane {

// A short side of 200 gives 20 at 10 percent, while 80 percent would give 160 and is cut to 100.
int shape_corner_radius(double short_side, double pct) {
    return std::max(1, std::min(truncate_to_int(short_side * pct / 100), truncate_to_int(std::floor(short_side / 2))));
}

// Expects 2 * r to fit into both sides; beyond that the straight lines would run backwards.
RoundedOutline rounded_outline(const DisplayRect& b, double r) {
    const double d = 2 * r;
    return {{{
                {b.x0 + r, b.y0, b.x1 - r, b.y0},
                {b.x0 + r, b.y1, b.x1 - r, b.y1},
                {b.x0, b.y0 + r, b.x0, b.y1 - r},
                {b.x1, b.y0 + r, b.x1, b.y1 - r},
            }},
            {{
                {b.x0, b.y0, d, d},
                {b.x1 - d, b.y0, d, d},
                {b.x1 - d, b.y1 - d, d, d},
                {b.x0, b.y1 - d, d, d},
            }}};
}

std::optional<BorderPreview> border_preview(const DisplayRect& norm, const CropState& s, CanvasSize canvas) {
    if (!border_applies(s)) return std::nullopt;
    const bool whole = is_effect_mode(s.mode);
    const DisplayRect r = whole ? whole_canvas(canvas) : norm;
    const double short_side = std::min(r.width(), r.height());
    if (short_side <= 0) return std::nullopt;
    // For a 400x200 selection and 5 percent this is 10. An inside frame then has its path 5 pixels
    // in, at 390x190.
    const int bw = std::max(1, truncate_to_int(short_side * s.border_width_pct / 100));
    const bool outside = s.border_outset && !whole;
    const double off = outside ? -bw / 2.0 : bw / 2.0;  // the path lies half a line in or out
    const DisplayRect path{r.x0 + off, r.y0 + off, r.x1 - off, r.y1 - off};
    if (path.width() <= 1 || path.height() <= 1) return std::nullopt;
    const double pct = whole ? corner_pct(s) : (rounding_active(s) ? s.round_corners_radius_pct : 0);
    if (pct <= 0) return BorderPreview{path, 0, bw};
    // Moving the path in or out by `off` changes the radius by the same amount, so the frame's
    // corners stay concentric with the rounded shape. With a short side of 200, 10 percent and off
    // 5 the radius is 15; outside it is 25.
    const double radius = std::max(0.0, std::min(short_side * pct / 100 - off, std::min(path.width(), path.height()) / 2));
    return BorderPreview{path, radius, bw};
}

}  // namespace orvane

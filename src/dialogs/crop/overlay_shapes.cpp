#include "dialogs/crop/overlay_shapes.h"

#include <algorithm>
#include <cmath>

#include "dialogs/crop/crop_params.h"
#include "imaging/truncate.h"

namespace orvane {

int shape_corner_radius(double short_side, double pct) {
    return std::max(1, std::min(truncate_to_int(short_side * pct / 100), truncate_to_int(std::floor(short_side / 2))));
}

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

std::optional<BorderPreview> border_preview(const DisplayRect& r, const CropState& s) {
    if (!border_applies(s)) return std::nullopt;
    const double short_side = std::min(r.width(), r.height());
    if (short_side <= 0) return std::nullopt;
    const int bw = std::max(1, truncate_to_int(short_side * s.border_width_pct / 100));
    const double off = s.border_outset ? -bw / 2.0 : bw / 2.0;  // the path lies half a line in or out
    const DisplayRect path{r.x0 + off, r.y0 + off, r.x1 - off, r.y1 - off};
    if (path.width() <= 1 || path.height() <= 1) return std::nullopt;
    double radius = 0;
    if (rounding_active(s)) {
        radius = short_side * s.round_corners_radius_pct / 100 - off;
        radius = std::max(0.0, std::min(radius, std::min(path.width(), path.height()) / 2));
    }
    return BorderPreview{path, radius, bw};
}

}  // namespace orvane

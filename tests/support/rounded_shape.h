#pragma once

#include <algorithm>

namespace orvane::testing {

// Whether the centre of pixel (x, y) lies in the box from (x0, y0) to
// (x1, y1), measured on the pixels' outer edges, with corners of radius r:
// the shape a rounded box of whole pixels must fill.
inline bool in_rounded_box(int x, int y, double x0, double y0, double x1, double y1, double r) {
    const double px = x + 0.5, py = y + 0.5;
    if (px < x0 || px > x1 || py < y0 || py > y1) return false;
    const double cx = std::clamp(px, x0 + r, x1 - r), cy = std::clamp(py, y0 + r, y1 - r);
    return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
}

}  // namespace orvane::testing

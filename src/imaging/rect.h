#pragma once

namespace orvane {

// A rectangle in whole image pixels. Both corners are inclusive: (x0, y0)
// and (x1, y1) are the first and last pixel covered. Callers keep x0 <= x1
// and y0 <= y1; a rectangle may reach past the image edge.
struct Rect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const Rect&) const = default;
};

}  // namespace orvane

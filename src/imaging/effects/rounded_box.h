#pragma once

#include <cstdint>

#include "imaging/mask.h"

namespace orvane {

// length * pct / 100, truncated toward zero (sizes given in percent).
int percent_of(int length, double pct);

// Radius of the quarter-circle corners of a shape with the given short side:
// radius_pct percent of it, truncated, no more than half of it (rounded down)
// and no less than 1.
int corner_radius(int short_side, double radius_pct);

// Pixels [begin, end) of one row.
struct RowSpan {
    int begin = 0, end = 0;
    bool empty() const { return begin >= end; }
};

// A filled box of whole pixels from (x0, y0) to (x1, y1), both corners
// inclusive, whose corners are quarter circles of radius r (0: square).
// The box covers the pixels' whole area, from the outer edge of its first
// pixel to that of its last; a pixel belongs to a corner when its centre lies
// within r of the circle's centre, which sits r from those outer edges (in
// the middle when the box is narrower than 2r). Each arc thus meets the
// sides it joins, so the shape touches all four sides even when r is half
// the box: a 300 x 200 box of radius 100 keeps 20 pixels of its first and
// last columns.
struct RoundedBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, r = 0;

    // The pixels of row y inside the box; empty outside it. Not clipped.
    RowSpan span(int y) const;
    // The same box, every side moved in by d pixels, corners concentric.
    RoundedBox inset(int d) const;
};

// Sets the pixels of the box that lie inside the mask to value.
void fill_box(Mask& mask, const RoundedBox& box, uint8_t value);

}  // namespace orvane

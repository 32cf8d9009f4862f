/*
 * Rasterises rounded boxes row by row in integer arithmetic. fill_box walks the rows that box and
 * mask share and asks span for the pixel range of each. span takes the row's vertical distance
 * from the corner circles' centres and turns it into a horizontal reach by Pythagoras.
 */
#include "imaging/effects/rounded_box.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/truncate.h"

namespace orvane {
namespace {

int64_t isqrt(int64_t v) {
    // The rounded double can land off the true root for large v; the loops settle it to the exact
    // floor.
    int64_t s = int64_t(std::sqrt(double(v)));
    while (s * s > v) --s;
    while ((s + 1) * (s + 1) <= v) ++s;
    return s;
}

int64_t floor_half(int64_t v) { return v >> 1; }  // arithmetic shift: floor for negatives too
int64_t ceil_half(int64_t v) { return -((-v) >> 1); }

}  // namespace

int percent_of(int length, double pct) { return truncate_to_int(double(length) * pct / 100.0); }

int corner_radius(int short_side, double radius_pct) {
    // The minimum of 1 is applied last, so a short side of 1, whose half is 0, still gives 1.
    return std::max(1, std::min(percent_of(short_side, radius_pct), short_side / 2));
}

// Worked in doubled coordinates so that centres halfway between pixels stay whole numbers.
RowSpan RoundedBox::span(int y) const {
    if (y < y0 || y > y1 || x0 > x1) return {};
    // The circles' centres lie r - 1/2 in from the first and last pixels' centres.
    const int64_t r2 = 2 * int64_t(std::max(r, 0));
    // The doubled middle, y0 + y1, takes over when the box is shorter than 2r, so the centres
    // never cross.
    const int64_t top = std::min(2 * int64_t(y0) + r2 - 1, int64_t(y0) + y1);
    const int64_t bottom = std::max(2 * int64_t(y1) - r2 + 1, int64_t(y0) + y1);
    const int64_t dy = std::max({int64_t(0), top - 2 * int64_t(y), 2 * int64_t(y) - bottom});
    // Row 0 of a 300 x 200 box at the origin with radius 100: dy is 199, reach is isqrt(40000 -
    // 39601) = 19, and the span is [90, 210).
    const int64_t reach = isqrt(std::max<int64_t>(0, r2 * r2 - dy * dy));
    const int64_t left = std::min(2 * int64_t(x0) + r2 - 1, int64_t(x0) + x1);
    const int64_t right = std::max(2 * int64_t(x1) - r2 + 1, int64_t(x0) + x1);
    return {int(std::max<int64_t>(x0, ceil_half(left - reach))),
            int(std::min<int64_t>(x1, floor_half(right + reach)) + 1)};
}

RoundedBox RoundedBox::inset(int d) const {
    return {x0 + d, y0 + d, x1 - d, y1 - d, std::max(0, r - d)};
}

void fill_box(Mask& mask, const RoundedBox& box, uint8_t value) {
    for (int y = std::max(0, box.y0); y <= std::min(mask.h - 1, box.y1); ++y) {
        const RowSpan s = box.span(y);
        // span does not clip, so the range is cut to the mask here before it becomes a pointer and
        // a length.
        const int b = std::max(0, s.begin), e = std::min(mask.w, s.end);
        if (b < e) std::memset(mask.row(y) + b, value, size_t(e - b));
    }
}

}  // namespace orvane

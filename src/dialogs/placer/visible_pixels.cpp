/*
 * Builds a summed-area table of the pixels whose alpha is not zero, along with their bounding
 * rectangle, so that count_in needs only four lookups for a rectangle of any size.
 */
#include "dialogs/placer/visible_pixels.h"

#include <algorithm>

namespace orvane {

VisiblePixels::VisiblePixels(const Image& shown)
    : w_(shown.width()), h_(shown.height()), sums_(size_t(w_ + 1) * size_t(h_ + 1), 0) {
    const size_t stride = size_t(w_) + 1;
    int left = w_, right = -1, top = h_, bottom = -1;
    for (int y = 0; y < h_; ++y) {
        const uint8_t* px = shown.row(y);
        uint32_t in_row = 0;
        for (int x = 0; x < w_; ++x) {
            const bool seen = px[size_t(x) * 4 + 3] != 0;
            in_row += seen;
            sums_[(y + 1) * stride + x + 1] = sums_[y * stride + x + 1] + in_row;
            if (!seen) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = y;
        }
    }
    if (right >= 0) bounds_ = QRect(QPoint(left, top), QPoint(right, bottom));
}

int64_t VisiblePixels::count_in(const QRect& r) const {
    // QRect's right and bottom are inclusive, while x1 and y1 are one past the end.
    const int x0 = std::clamp(r.left(), 0, w_), x1 = std::clamp(r.right() + 1, 0, w_);
    const int y0 = std::clamp(r.top(), 0, h_), y1 = std::clamp(r.bottom() + 1, 0, h_);
    if (x0 >= x1 || y0 >= y1) return 0;
    const size_t stride = size_t(w_) + 1;
    const auto at = [&](int x, int y) { return int64_t(sums_[size_t(y) * stride + size_t(x)]); };
    // For columns 2 to 4 of row 1 this is at(5, 2) - at(2, 2) - at(5, 1) + at(2, 1); the last term
    // gives back the corner taken away twice.
    return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
}

}  // namespace orvane

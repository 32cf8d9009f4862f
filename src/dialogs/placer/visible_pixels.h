#pragma once

#include <QRect>

#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/image.h"

namespace orvane {

// Which pixels of a shown watermark can be seen (alpha above 0), so that a
// transparent margin around the mark counts for nothing: their bounds, and
// how many lie in any rectangle, each in constant time.
class VisiblePixels {
public:
    VisiblePixels() = default;
    explicit VisiblePixels(const Image& shown);

    // The smallest rectangle holding them all, in the watermark's pixels; none
    // when nothing can be seen.
    const std::optional<QRect>& bounds() const { return bounds_; }
    // How many lie in `r` (the watermark's pixels; cut to the watermark).
    int64_t count_in(const QRect& r) const;

private:
    int w_ = 0, h_ = 0;
    std::vector<uint32_t> sums_;  // (w_ + 1) x (h_ + 1): visible pixels above and left of each corner
    std::optional<QRect> bounds_;
};

}  // namespace orvane

#pragma once

#include <cstdint>
#include <span>

namespace orvane {

// One channel, width x height values, rows without padding.
// For each radius r in `radii`, in turn: every value becomes the maximum over
// the (2r + 1) x (2r + 1) square centred on it, positions outside the plane
// ignored. Cost per value and pass does not depend on r.
void max_filter(uint8_t* plane, int width, int height, std::span<const int> radii);

}  // namespace orvane

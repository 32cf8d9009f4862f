#pragma once

#include <cstdint>

#include "imaging/pixel_memory.h"
#include "imaging/rect.h"

namespace orvane {

// One channel of `width` x `height` values, rows without padding, lying at
// (left, top) of a field that holds 0 everywhere else.
struct PlacedPlane {
    const uint8_t* values = nullptr;
    int width = 0, height = 0;
    int left = 0, top = 0;
};

// The maximum of the field over the (2 radius + 1) x (2 radius + 1) square
// centred on each pixel of `window` (field coordinates, corners inclusive),
// as rows of window-width values. The cost grows with the plane and the
// window, never with the radius, so an outline of any thickness costs about
// the same, and only the window is ever held.
LargeBuffer<uint8_t> max_filter(const PlacedPlane& plane, int radius, const Rect& window);

}  // namespace orvane

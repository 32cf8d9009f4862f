#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "imaging/pixel_memory.h"

namespace orvane {

// One 8-bit channel the size of an image, rows top to bottom, no padding.
// Move-only, like Image.
struct Mask {
    int w = 0, h = 0;
    LargeBuffer<uint8_t> px;

    Mask() = default;
    // Throw std::invalid_argument naming the size when it is not positive.
    // Without a fill value the pixels are left uninitialised.
    Mask(int width, int height);
    Mask(int width, int height, uint8_t fill);

    size_t size() const { return size_t(w) * size_t(h); }
    uint8_t* data() { return px.get(); }
    const uint8_t* data() const { return px.get(); }
    uint8_t* row(int y) { return px.get() + size_t(y) * size_t(w); }
    const uint8_t* row(int y) const { return px.get() + size_t(y) * size_t(w); }
    uint8_t at(int x, int y) const { return row(y)[x]; }
};

}  // namespace orvane

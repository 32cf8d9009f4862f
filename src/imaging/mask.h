#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane {

// One 8-bit channel the size of an image, rows top to bottom, no padding.
struct Mask {
    int w = 0, h = 0;
    std::vector<uint8_t> px;

    Mask() = default;
    // Throws std::invalid_argument naming the size when it is not positive.
    Mask(int width, int height, uint8_t fill);

    uint8_t* row(int y) { return px.data() + size_t(y) * size_t(w); }
    const uint8_t* row(int y) const { return px.data() + size_t(y) * size_t(w); }
    uint8_t at(int x, int y) const { return row(y)[x]; }
};

}  // namespace orvane

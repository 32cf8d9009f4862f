#include "imaging/mask.h"

#include <stdexcept>
#include <string>

namespace orvane {

Mask::Mask(int width, int height, uint8_t fill) : w(width), h(height) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("mask size must be positive: " + std::to_string(width) + " x " +
                                    std::to_string(height));
    px.assign(size_t(width) * size_t(height), fill);
}

}  // namespace orvane

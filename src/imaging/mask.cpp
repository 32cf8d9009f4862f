/*
 * Checks a mask's size and allocates its pixels; the filling constructor delegates to the checking
 * one, so the buffer exists before memset.
 */
#include "imaging/mask.h"

#include <cstring>
#include <stdexcept>
#include <string>


namespace orvane {

Mask::Mask(int width, int height) : w(width), h(height) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("mask size must be positive: " + std::to_string(width) + " x " +
                                    std::to_string(height));
    // size() relies on w and h being set already.
    px = large_buffer<uint8_t>(size());
}

Mask::Mask(int width, int height, uint8_t fill) : Mask(width, height) { std::memset(px.get(), fill, size()); }

}  // namespace orvane

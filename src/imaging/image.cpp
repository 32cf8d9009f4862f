/*
 * Allocates, fills and copies pixel rasters; the fill constructor and clone both go through the
 * sizing constructor, which checks the dimensions and allocates.
 */
#include "imaging/image.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace orvane {

Image::Image(int width, int height) : w_(width), h_(height) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("image size must be positive: " + std::to_string(width) +
                                    " x " + std::to_string(height));
    px_ = large_buffer<uint8_t>(byte_size());
}

Image::Image(int width, int height, uint32_t rgba_fill) : Image(width, height) {
    // The lowest byte comes first, matching the packing in rgba(), whatever the machine's byte
    // order.
    const uint8_t c[4] = {uint8_t(rgba_fill), uint8_t(rgba_fill >> 8), uint8_t(rgba_fill >> 16),
                          uint8_t(rgba_fill >> 24)};
    uint8_t* p = data();
    // Four equal bytes, as in opaque white, let one memset do the whole raster.
    if (c[0] == c[1] && c[1] == c[2] && c[2] == c[3]) {
        std::memset(p, c[0], byte_size());
        return;
    }
    for (size_t i = 0, n = size_t(w_) * size_t(h_); i < n; ++i) std::memcpy(p + i * 4, c, 4);
}

Image Image::clone() const {
    // The sizing constructor would throw for an empty image.
    if (empty()) return Image();
    Image copy(w_, h_);
    std::memcpy(copy.data(), data(), byte_size());
    return copy;
}

}  // namespace orvane

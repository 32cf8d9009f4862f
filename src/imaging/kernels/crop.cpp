/*
 * Copies a rectangle of an image into a new one row by row, once the rectangle is known to lie
 * inside.
 */
#include "imaging/kernels/crop.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace orvane {

Image crop_image(const Image& src, int x0, int y0, int x1, int y1) {
    if (x0 < 0 || y0 < 0 || x1 > src.width() || y1 > src.height() || x0 >= x1 || y0 >= y1)
        throw std::invalid_argument("crop (" + std::to_string(x0) + ", " + std::to_string(y0) + ", " +
                                    std::to_string(x1) + ", " + std::to_string(y1) + ") outside a " +
                                    std::to_string(src.width()) + "x" + std::to_string(src.height()) + " image");
    // The test above leaves both differences between 1 and src's own size, so neither can
    // overflow.
    Image out(x1 - x0, y1 - y0);
    for (int y = y0; y < y1; ++y) std::memcpy(out.row(y - y0), src.at(x0, y), out.stride());
    return out;
}

}  // namespace orvane

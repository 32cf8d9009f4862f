#pragma once

#include <string_view>

#include "imaging/color.h"

namespace orvane {

// The colour of "#rrggbb", or white when the text cannot be read: the
// fallback of the fade colour and of the frame colour.
inline Rgb rgb_or_white(std::string_view hex_color) {
    try {
        return hex_to_rgb(hex_color);
    } catch (...) {
        return {255, 255, 255};
    }
}

}  // namespace orvane

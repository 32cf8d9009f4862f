#pragma once

#include <cstdint>
#include <string_view>

namespace orvane {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Reads "#rrggbb" (any number of leading '#', either letter case, anything
// after the sixth digit ignored). Throws std::invalid_argument otherwise;
// every caller has its own fallback.
Rgb hex_to_rgb(std::string_view hex_color);

}  // namespace orvane

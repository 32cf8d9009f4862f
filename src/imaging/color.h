#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Reads "#rrggbb" (any number of leading '#', either letter case, anything
// after the sixth digit ignored) and the short "#rgb". Throws
// std::invalid_argument otherwise; every caller has its own fallback.
Rgb hex_to_rgb(std::string_view hex_color);

// hex_to_rgb, or none for text that is not a colour.
std::optional<Rgb> parsed_color(std::string_view hex_color);

// The colour, or white when the text cannot be read: the fallback of the
// outline, fade and frame colours.
Rgb rgb_or_white(std::string_view hex_color);

// One channel of a straight-alpha colour laid over an opaque background
// channel, rounded to nearest.
constexpr uint8_t over_opaque(uint8_t c, uint8_t a, uint8_t background) {
    return uint8_t((c * a + background * (255 - a) + 127) / 255);
}

// Whether every pixel of a row of `width` RGBA pixels is opaque.
bool opaque_row(const uint8_t* row, int width);

// A row of `width` RGBA pixels laid over an opaque background into `out`
// (which may be the row itself): each channel by over_opaque, alpha 255.
void flatten_row(const uint8_t* row, int width, Rgb background, uint8_t* out);

}  // namespace orvane

#include "imaging/color.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace orvane {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Rgb hex_to_rgb(std::string_view hex_color) {
    std::string_view s = hex_color.substr(std::min(hex_color.find_first_not_of('#'), hex_color.size()));
    uint8_t channel[3];
    for (int i = 0; i < 3; ++i) {
        size_t at = size_t(i) * 2;
        int hi = at < s.size() ? hex_digit(s[at]) : -1;
        int lo = at + 1 < s.size() ? hex_digit(s[at + 1]) : -1;
        // A single digit before the end reads as that digit alone, as int(x, 16) would.
        if (hi >= 0 && lo < 0 && at + 1 >= s.size()) lo = hi, hi = 0;
        if (hi < 0 || lo < 0) throw std::invalid_argument("not a colour: \"" + std::string(hex_color) + "\"");
        channel[i] = uint8_t(hi * 16 + lo);
    }
    return {channel[0], channel[1], channel[2]};
}

std::optional<Rgb> parsed_color(std::string_view hex_color) {
    try {
        return hex_to_rgb(hex_color);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

Rgb rgb_or_white(std::string_view hex_color) { return parsed_color(hex_color).value_or(Rgb{255, 255, 255}); }

}  // namespace orvane

#include "imaging/color.h"

#include <algorithm>
#include <cstring>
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
    // The short form, each digit doubled: "#f0f" is "#ff00ff".
    if (s.size() == 3 && std::all_of(s.begin(), s.end(), [](char c) { return hex_digit(c) >= 0; }))
        return {uint8_t(hex_digit(s[0]) * 17), uint8_t(hex_digit(s[1]) * 17), uint8_t(hex_digit(s[2]) * 17)};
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

bool opaque_row(const uint8_t* row, int width) {
    // The AND of every pixel: its alpha byte is 255 only if every alpha is.
    // Four pixels a step, in two words: the compiler keeps that in vector
    // registers, where a pixel a step is a row's worth of loads and ANDs.
    uint64_t all[2] = {~uint64_t(0), ~uint64_t(0)};
    int x = 0;
    for (; x + 4 <= width; x += 4)
        for (int i = 0; i < 2; ++i) {
            uint64_t two;
            std::memcpy(&two, row + 4 * size_t(x) + 8 * size_t(i), 8);
            all[i] &= two;
        }
    uint32_t px = 0xFFFFFFFFu;
    for (const uint64_t w : all) px &= uint32_t(w) & uint32_t(w >> 32);
    for (; x < width; ++x) {
        uint32_t one;
        std::memcpy(&one, row + 4 * size_t(x), 4);
        px &= one;
    }
    uint8_t bytes[4];
    std::memcpy(bytes, &px, 4);
    return bytes[3] == 255;
}

void flatten_row(const uint8_t* p, int width, Rgb bg, uint8_t* out) {
    for (int x = 0; x < width; ++x, p += 4, out += 4) {
        const uint8_t a = p[3];
        if (a == 255) {  // most pixels of most pictures: the blend would give the colour itself
            if (out != p) std::memcpy(out, p, 4);
            continue;
        }
        out[0] = over_opaque(p[0], a, bg.r);
        out[1] = over_opaque(p[1], a, bg.g);
        out[2] = over_opaque(p[2], a, bg.b);
        out[3] = 255;
    }
}

}  // namespace orvane

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/bmp/faults.h"

namespace orvane::bmp {

enum class Compression : uint8_t { none, rle8, rle4, bitfields };

// How the pixels of a file are stored, from its headers and palette.
struct Layout {
    int width = 0, height = 0;
    bool top_down = false;
    int depth = 0;  // bits per pixel
    Compression compression = Compression::none;
    // Red, green, blue and alpha masks of 16- and 32-bit pixels; no alpha
    // mask unless the header declares one.
    std::array<uint32_t, 4> masks{};
    std::vector<uint32_t> palette;  // RGBA as rgba(), opaque
    size_t pixel_offset = 0;        // where the pixel data starts in the file
};

// Reads the file header, the information header of any version (OS/2 1.x
// core, Windows 3 to 5, OS/2 2.x), the bit masks and the palette. Throws
// Error for a malformed or unsupported file. With `headers_only` the palette
// and the pixel data's offset are neither read nor checked, so that the
// start of a file is enough.
Layout read_layout(std::span<const uint8_t> file, bool headers_only = false);

}  // namespace orvane::bmp

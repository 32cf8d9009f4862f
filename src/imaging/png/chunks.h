#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/png/faults.h"

namespace orvane::png {

enum Colour : uint8_t { GREY = 0, RGB = 2, PALETTE = 3, GREY_ALPHA = 4, RGBA = 6 };

struct Header {
    uint32_t width = 0, height = 0;
    uint8_t depth = 0, colour = 0;
    bool interlaced = false;

    int channels() const;
    int bits_per_pixel() const { return channels() * depth; }
    // Bytes of one filtered row `width` pixels wide, without its filter byte.
    uint64_t row_bytes(uint64_t width) const { return (width * uint64_t(bits_per_pixel()) + 7) / 8; }
    // The distance the filters look back: a whole pixel, at least one byte.
    int pixel_step() const { return bits_per_pixel() >= 8 ? bits_per_pixel() / 8 : 1; }
};

// What the chunks say, once they have all been checked. Chunks that libpng
// reads past with a warning (a misplaced or duplicate tRNS, a PLTE in a grey
// image or after the data, a broken ancillary chunk) are ignored here too.
struct Contents {
    Header head;
    // RGBA as rgba(): indices past the file's palette are opaque black and
    // entries past its tRNS opaque.
    std::array<uint32_t, 256> palette{};
    bool colour_key = false;
    // Grey, or red, green and blue, that tRNS makes transparent: only the
    // bits the depth holds count.
    std::array<uint16_t, 3> key{};
    // The first run of consecutive IDAT chunks: the image data. Later IDATs
    // are ignored, as libpng ignores them once the image is whole.
    std::vector<std::span<const uint8_t>> idat;
    bool more_data_apart = false;  // IDATs after other chunks that followed the data
    // The file ends after image data without IEND. The pixels count if the
    // data is whole, as libpng reads such files.
    bool cut_short = false;
    std::span<const uint8_t> icc;   // the compressed profile of iCCP (after its name and method)
    std::span<const uint8_t> exif;  // the eXIf chunk's TIFF data
};

// Walks the chunks of a whole file. Throws Error for a malformed one. With
// `until_data` it stops at the first IDAT's header, so that the start of a
// file is enough for its size and orientation.
Contents read_chunks(std::span<const uint8_t> file, bool until_data = false);

}  // namespace orvane::png

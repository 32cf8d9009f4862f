#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace orvane::testing {

inline std::string le16(uint32_t v) { return {char(v), char(v >> 8)}; }
inline std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// The headers a BMP writer chooses: the information header's size (12 for
// OS/2 1.x, 40, 52, 56, 64 for OS/2 2.x, 108, 124), the compression and the
// masks it writes (after a 40-byte header for BITFIELDS, inside larger ones).
struct BmpHeader {
    uint32_t size = 40;
    uint32_t compression = 0;
    std::array<uint32_t, 4> masks{};
    uint32_t colours_used = 0;
};

// A BMP file of the given headers, palette entries (as stored) and pixel
// data (as stored); a negative height stores the rows top-down.
inline std::string bmp_file(const BmpHeader& hd, int w, int h, int depth, const std::string& palette,
                            const std::string& pixels) {
    std::string info;
    if (hd.size == 12) {
        info = le32(12) + le16(uint32_t(w)) + le16(uint32_t(h)) + le16(1) + le16(uint32_t(depth));
    } else {
        info = le32(hd.size) + le32(uint32_t(w)) + le32(uint32_t(h)) + le16(1) + le16(uint32_t(depth)) +
               le32(hd.compression) + le32(uint32_t(pixels.size())) + le32(2835) + le32(2835) + le32(hd.colours_used) +
               le32(0);
        if (hd.size >= 52 && hd.size != 64) info += le32(hd.masks[0]) + le32(hd.masks[1]) + le32(hd.masks[2]);
        if (hd.size >= 56 && hd.size != 64) info += le32(hd.masks[3]);
        if (hd.size >= 108) info += "BGRs";  // LCS_sRGB
        info.resize(hd.size, '\0');
        if (hd.size == 40 && (hd.compression == 3 || hd.compression == 6))
            info += le32(hd.masks[0]) + le32(hd.masks[1]) + le32(hd.masks[2]) + (hd.compression == 6 ? le32(hd.masks[3]) : "");
    }
    const uint32_t offset = uint32_t(14 + info.size() + palette.size());
    return "BM" + le32(uint32_t(offset + pixels.size())) + le32(0) + le32(offset) + info + palette + pixels;
}

// Rows of w x h pixels of `depth` bits each, value(x, y) packed from the
// high bit (or little-endian for 16 and 32 bits, blue first for 24), each
// row padded to four bytes; bottom-up unless `top_down`.
inline std::string stored_rows(int w, int h, int depth, bool top_down, const std::function<uint32_t(int, int)>& value) {
    const size_t stride = (size_t(w) * size_t(depth) + 31) / 32 * 4;
    std::string out;
    for (int r = 0; r < h; ++r) {
        const int y = top_down ? r : h - 1 - r;
        std::string row(stride, '\0');
        for (int x = 0; x < w; ++x) {
            const uint32_t v = value(x, y);
            if (depth < 8) {
                const size_t bit = size_t(x) * size_t(depth);
                row[bit / 8] = char(uint8_t(row[bit / 8]) | v << (8 - depth - bit % 8));
            } else {
                for (int b = 0; b < depth / 8; ++b) row[size_t(x) * size_t(depth / 8) + size_t(b)] = char(v >> (8 * b));
            }
        }
        out += row;
    }
    return out;
}

}  // namespace orvane::testing

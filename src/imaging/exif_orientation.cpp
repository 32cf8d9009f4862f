/*
 * Walks the entries of a TIFF header's first directory until it meets the orientation tag, reading
 * numbers through two lambdas that follow the byte order mark.
 */
#include "imaging/exif_orientation.h"

#include <cstring>

namespace orvane {

int exif_orientation(std::span<const uint8_t> d) {
    if (d.size() >= 6 && std::memcmp(d.data(), "Exif\0\0", 6) == 0) d = d.subspan(6);
    if (d.size() < 8) return 1;
    const bool little = d[0] == 'I' && d[1] == 'I';
    if (!little && !(d[0] == 'M' && d[1] == 'M')) return 1;
    const auto u16 = [&](size_t at) { return little ? uint32_t(d[at] | d[at + 1] << 8) : uint32_t(d[at] << 8 | d[at + 1]); };
    const auto u32 = [&](size_t at) {
        return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
    };
    if (u16(2) != 42) return 1;
    const size_t ifd = u32(4);
    // At least 8 bytes remain here, so neither this subtraction nor the one in the loop can wrap.
    if (ifd > d.size() - 2) return 1;
    const size_t entries = u16(ifd);
    for (size_t i = 0; i < entries; ++i) {
        const size_t at = ifd + 2 + 12 * i;
        if (at > d.size() - 12) return 1;
        constexpr uint32_t ORIENTATION = 0x0112, SHORT = 3;
        if (u16(at) != ORIENTATION) continue;
        // TIFF left-justifies a SHORT in the 4-byte value field, so its first two bytes hold it in
        // either byte order.
        const uint32_t value = u16(at + 8);
        return u16(at + 2) == SHORT && u32(at + 4) == 1 && value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

}  // namespace orvane

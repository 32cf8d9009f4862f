#include "imaging/bmp/rle.h"

#include <algorithm>
#include <cstring>

#include "imaging/bmp/faults.h"

namespace orvane::bmp {

Image decode_rle(std::span<const uint8_t> data, bool four_bits, int width, int height,
                 const std::function<uint32_t(size_t)>& colour) {
    Image img(width, height, colour(0));
    const size_t w = size_t(width);
    size_t x = 0, row = 0, p = 0;  // rows counted from the bottom
    const auto put = [&](size_t index) {
        if (x < w) {
            const uint32_t v = colour(index);
            std::memcpy(img.at(int(x), height - 1 - int(row)), &v, 4);
        }
        ++x;
    };
    const auto nibble = [](uint8_t byte, size_t i) { return size_t(i % 2 ? byte & 15 : byte >> 4); };
    while (row < size_t(height)) {
        if (data.size() - p < 2) {
            if (row + 1 == size_t(height) && x >= w) break;  // complete without its end code
            throw Error(Fault::truncated);
        }
        const uint8_t count = data[p], value = data[p + 1];
        p += 2;
        if (count > 0) {  // a run of one index, or of two alternating nibbles
            for (size_t i = 0; i < count; ++i) put(four_bits ? nibble(value, i) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // delta: move right and up
            if (data.size() - p < 2) throw Error(Fault::truncated);
            x += data[p];
            row += data[p + 1];
            p += 2;
        } else {  // absolute: `value` indices as they are, padded to 16 bits
            const size_t bytes = four_bits ? (size_t(value) + 1) / 2 : value;
            if (data.size() - p < bytes) throw Error(Fault::truncated);
            for (size_t i = 0; i < value; ++i) put(four_bits ? nibble(data[p + i / 2], i) : data[p + i]);
            p += bytes + bytes % 2;
            p = std::min(p, data.size());
        }
    }
    return img;
}

}  // namespace orvane::bmp

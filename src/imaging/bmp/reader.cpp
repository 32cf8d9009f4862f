/*
 * Decodes a BMP's pixels to RGBA, working from the Layout that read_layout() has checked.
 * read_bmp() sends RLE data to decode_rle() and everything else through decode_rows(), which hands
 * each stored row to to_rgba(). The row code does no checks of its own: it relies on the depths
 * and masks read_layout() lets through and on decode_rows() having compared the data's length with
 * the image's size.
 */
#include "imaging/bmp/reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "imaging/bmp/header.h"
#include "imaging/bmp/rle.h"
#include "imaging/parallel_rows.h"

namespace orvane::bmp {
namespace {

void put(uint8_t* out, uint32_t v) { std::memcpy(out, &v, 4); }

// A channel of a masked pixel widened to 8 bits by repeating its bits (5
// bits abcde become abcdeabc), as the browsers and ImageMagick widen 5- and
// 6-bit channels: full stays full. Wider channels keep their top 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0, bits = 0;

    explicit Channel(uint32_t m) : mask(m), shift(m ? std::countr_zero(m) : 0), bits(std::popcount(m)) {}
    // `absent` is the result for a channel without a mask: callers pass 0 for colours and 255 for
    // alpha.
    uint8_t operator()(uint32_t px, uint8_t absent) const {
        if (!bits) return absent;
        const uint32_t v = (px & mask) >> shift;
        uint32_t out = 0;
        // With 5 bits `s` is 3, then -2: 31 becomes 248 | 7 = 255. With 1 bit it runs from 7 to 0
        // and fills the byte; with 10 bits the only step is v >> 2.
        for (int s = 8 - bits; s > -bits; s -= bits) out |= s >= 0 ? v << s : v >> -s;
        return uint8_t(out);
    }
};

uint32_t palette_colour(const Layout& l, size_t index) {
    return index < l.palette.size() ? l.palette[index] : rgba(0, 0, 0);
}

// One stored row of `l.width` pixels to RGBA.
void to_rgba(const Layout& l, const uint8_t* in, uint8_t* out) {
    const size_t w = size_t(l.width);
    switch (l.depth) {
        case 24:
            for (size_t x = 0; x < w; ++x, in += 3, out += 4) put(out, rgba(in[2], in[1], in[0]));
            return;
        case 32:
            // The usual byte order needs no shifting; other masks take the general path that
            // 16-bit pixels use.
            if (l.masks[0] == 0xFF0000 && l.masks[1] == 0xFF00 && l.masks[2] == 0xFF && (l.masks[3] & 0xFFFFFF) == 0) {
                const bool alpha = l.masks[3];
                for (size_t x = 0; x < w; ++x, in += 4, out += 4) put(out, rgba(in[2], in[1], in[0], alpha ? in[3] : 255));
                return;
            }
            [[fallthrough]];
        case 16: {
            const Channel r(l.masks[0]), g(l.masks[1]), b(l.masks[2]), a(l.masks[3]);
            const size_t bytes = size_t(l.depth) / 8;
            for (size_t x = 0; x < w; ++x, in += bytes, out += 4) {
                const uint32_t px = bytes == 2 ? uint32_t(in[0] | in[1] << 8)
                                               : uint32_t(in[0] | in[1] << 8 | in[2] << 16 | uint32_t(in[3]) << 24);
                put(out, rgba(r(px, 0), g(px, 0), b(px, 0), a(px, 255)));
            }
            return;
        }
        default: {
            const int bits = l.depth, per_byte = 8 / bits, mask = (1 << bits) - 1;
            for (size_t x = 0; x < w; ++x, out += 4) {
                // The leftmost pixel sits in the highest bits: at 4 bits x = 0 shifts by 4 and x =
                // 1 by 0.
                const int shift = 8 - bits * (int(x % size_t(per_byte)) + 1);
                put(out, palette_colour(l, size_t(in[x / size_t(per_byte)] >> shift & mask)));
            }
        }
    }
}

Image decode_rows(const Layout& l, std::span<const uint8_t> data) {
    // Rows are padded to 4 bytes: 3 pixels of 24 bits fill 9 bytes (`row_bytes`) and take up 12
    // (`stride`).
    const size_t stride = (size_t(l.width) * size_t(l.depth) + 31) / 32 * 4;
    const size_t row_bytes = (size_t(l.width) * size_t(l.depth) + 7) / 8;
    // The last row's padding may be missing, as some writers leave it out.
    if (data.size() < stride * size_t(l.height - 1) + row_bytes) throw Error(Fault::truncated);
    Image img(l.width, l.height);
    // Each stored row fills an image row of its own, so the ranges don't depend on each other.
    // Bottom-up, stored row 0 becomes the image's last.
    parallel_rows(l.height, [&](int first, int last) {
        for (int r = first; r < last; ++r)
            to_rgba(l, data.data() + stride * size_t(r), img.row(l.top_down ? r : l.height - 1 - r));
    });
    return img;
}

// A declared alpha that is zero everywhere was not meant: the viewers show
// such files opaque.
void unless_all_transparent(Image& img) {
    const size_t n = size_t(img.width()) * size_t(img.height());
    uint8_t* px = img.data();
    for (size_t i = 0; i < n; ++i)
        if (px[i * 4 + 3]) return;
    for (size_t i = 0; i < n; ++i) px[i * 4 + 3] = 255;
}

}  // namespace

Image read_bmp(std::span<const uint8_t> file, const std::function<void(Size)>& check_size) {
    const Layout l = read_layout(file);
    check_size({l.width, l.height});
    const std::span<const uint8_t> data = file.subspan(l.pixel_offset);
    // No row direction is passed on, since read_layout() refuses top-down RLE images.
    if (l.compression == Compression::rle8 || l.compression == Compression::rle4)
        return decode_rle(data, l.compression == Compression::rle4, l.width, l.height,
                          [&](size_t index) { return palette_colour(l, index); });
    Image img = decode_rows(l, data);
    // Without an alpha mask the rows already came out with alpha 255, so the scan is skipped.
    if (l.masks[3]) unless_all_transparent(img);
    return img;
}

// Works on just the start of a file, as long as it holds the headers and any masks.
Size read_bmp_size(std::span<const uint8_t> file) {
    const Layout l = read_layout(file, true);
    return {l.width, l.height};
}

}  // namespace orvane::bmp

/*
 * Turns one unfiltered row of PNG samples into 8-bit RGBA. to_rgba() branches on bit depth first,
 * then on colour type, and each path writes four bytes a pixel. A tRNS colour key turns matching
 * pixels transparent and leaves their colour as it was. The row's description is only read and
 * nothing is kept between calls, so different rows can be converted at the same time.
 */
#include "imaging/png/samples.h"

#include <cstring>

#include "imaging/image.h"

namespace orvane::png {
namespace {

// High byte first, as PNG stores it: 0x12, 0x34 gives 0x1234.
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// memcpy, because `out` need not be aligned for a uint32_t.
void put(uint8_t* out, uint32_t v) { std::memcpy(out, &v, 4); }

void rgb8(const Contents& c, const uint8_t* in, uint8_t* out, size_t w) {
    for (size_t x = 0; x < w; ++x, in += 3, out += 4) put(out, rgba(in[0], in[1], in[2]));
    if (!c.colour_key) return;
    // `out` now stands just past the row, so this pass walks back from the last pixel.
    for (size_t x = 0; x < w; ++x, out -= 4)
        if (out[-4] == c.key[0] && out[-3] == c.key[1] && out[-2] == c.key[2]) out[-1] = 0;
}

void grey8(const Contents& c, const uint8_t* in, uint8_t* out, size_t w) {
    const bool keyed = c.colour_key;
    for (size_t x = 0; x < w; ++x, ++in, out += 4)
        out[0] = out[1] = out[2] = in[0], out[3] = keyed && in[0] == c.key[0] ? 0 : 255;
}

// Keeps each sample's high byte but compares the key on all 16 bits: with key 0x1234, grey 0x1235
// stays opaque though both come out as 0x12.
void sixteen(const Contents& c, const uint8_t* in, uint8_t* out, size_t w) {
    switch (c.head.colour) {
        case RGBA:
            for (size_t x = 0; x < w; ++x, in += 8, out += 4) put(out, rgba(in[0], in[2], in[4], in[6]));
            return;
        case RGB:
            for (size_t x = 0; x < w; ++x, in += 6, out += 4) {
                const bool keyed = c.colour_key && u16(in) == c.key[0] && u16(in + 2) == c.key[1] && u16(in + 4) == c.key[2];
                put(out, rgba(in[0], in[2], in[4], keyed ? 0 : 255));
            }
            return;
        case GREY_ALPHA:
            for (size_t x = 0; x < w; ++x, in += 4, out += 4) put(out, rgba(in[0], in[0], in[0], in[2]));
            return;
        default:
            for (size_t x = 0; x < w; ++x, in += 2, out += 4)
                put(out, rgba(in[0], in[0], in[0], c.colour_key && u16(in) == c.key[0] ? 0 : 255));
    }
}

// Palette indices or grey levels of 1, 2 or 4 bits, packed from the high
// bit: each byte's pixels through a table of the 2, 4 or 16 colours.
void packed(const Contents& c, const uint8_t* in, uint8_t* out, size_t w) {
    const int bits = c.head.depth, per_byte = 8 / bits, mask = (1 << bits) - 1;
    uint32_t colours[16];
    for (int v = 0; v <= mask; ++v) {
        // 255 divides evenly by 1, 3 and 15, so the top level is exactly 255; at 2 bits, level 2
        // gives 2 * 85 = 170.
        const uint8_t g = uint8_t(v * (255 / mask));
        colours[v] = c.head.colour == PALETTE ? c.palette[size_t(v)] : rgba(g, g, g, c.colour_key && v == c.key[0] ? 0 : 255);
    }
    // Stopping at `w` skips the padding in the last byte: 10 pixels of 1 bit use two bits of the
    // second byte.
    for (size_t x = 0; x < w; ++in) {
        const unsigned byte = *in;
        for (int k = 1; k <= per_byte && x < w; ++k, ++x, out += 4) put(out, colours[byte >> (8 - bits * k) & unsigned(mask)]);
    }
}

}  // namespace

void to_rgba(const Contents& c, const uint8_t* in, uint8_t* out, size_t w) {
    if (c.head.depth == 16) return sixteen(c, in, out, w);
    if (c.head.depth < 8) return packed(c, in, out, w);
    switch (c.head.colour) {
        case RGBA: std::memcpy(out, in, w * 4); return;
        case RGB: return rgb8(c, in, out, w);
        case GREY: return grey8(c, in, out, w);
        case GREY_ALPHA:
            for (size_t x = 0; x < w; ++x, in += 2, out += 4) out[0] = out[1] = out[2] = in[0], out[3] = in[1];
            return;
        default:
            // An index can be any byte, so the palette must hold 256 entries however short PLTE
            // was.
            for (size_t x = 0; x < w; ++x, out += 4) put(out, c.palette[in[x]]);
    }
}

}  // namespace orvane::png

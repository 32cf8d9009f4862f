/*
 * Reads a BMP file's headers, bit masks and palette into a Layout, and throws an Error at the
 * first thing that doesn't fit. read_layout() checks the signature, has read_info() bring the
 * header versions to one form and compression_of() match compression against depth, then reads the
 * masks and the palette in file order. The order matters: each length check covers the reads after
 * it, and `end` moves along behind what has been read.
 */
#include "imaging/bmp/header.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>
#include <string>

#include "imaging/image.h"

namespace orvane::bmp {
namespace {

// Being noreturn, it can close a switch case that returns no value.
[[noreturn]] void malformed(Fault fault, std::initializer_list<std::string> details = {}) { throw Error(fault, details); }

// Little-endian whatever the machine, and from any alignment: the bytes 28 00 give 40. Neither
// function checks bounds, so the caller must have.
uint32_t u16(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) { return u16(p) | u16(p + 2) << 16; }

// One run of set bits (or none): the shift and scale of a channel need it.
bool contiguous(uint32_t mask) { return mask == 0 || std::has_single_bit((mask >> std::countr_zero(mask)) + 1ull); }

struct Info {
    uint32_t size = 0;
    bool core = false, os2 = false;  // OS/2 1.x (16-bit fields, 3-byte palette), OS/2 2.x
    // 64 bits hold both the unsigned 16-bit and the signed 32-bit fields, and leave room to negate
    // any height.
    int64_t width = 0, height = 0;
    uint32_t depth = 0, compression = 0, colours_used = 0;
};

// Needs at least 18 bytes, which read_layout() has made sure of; the rest of the header is checked
// here once its size is known.
Info read_info(std::span<const uint8_t> file) {
    Info i;
    i.size = u32(file.data() + 14);
    i.core = i.size == 12;
    i.os2 = i.size == 16 || i.size == 64;
    if (!i.core && !i.os2 && i.size != 40 && i.size != 52 && i.size != 56 && i.size != 108 && i.size != 124)
        malformed(Fault::header_size, {std::to_string(i.size)});
    if (file.size() < 14 + size_t(i.size)) malformed(Fault::truncated);
    const uint8_t* h = file.data() + 14;
    if (i.core) {
        // Unsigned fields, so these images are never top-down. Compression and colour count don't
        // exist here and stay 0.
        i.width = u16(h + 4);
        i.height = u16(h + 6);
        i.depth = u16(h + 10);
        return i;
    }
    i.width = int32_t(u32(h + 4));
    // Signed: a negative height marks rows stored from the top down.
    i.height = int32_t(u32(h + 8));
    i.depth = u16(h + 14);
    // The 16-byte OS/2 header stops right before this field, so compression stays 0, which means
    // none.
    if (i.size >= 20) i.compression = u32(h + 16);
    if (i.size >= 36) i.colours_used = u32(h + 32);
    return i;
}

Compression compression_of(const Info& i) {
    auto needs = [&](const char* name, std::initializer_list<uint32_t> depths) {
        if (std::find(depths.begin(), depths.end(), i.depth) == depths.end())
            malformed(Fault::compression_depth, {name, std::to_string(i.depth)});
    };
    switch (i.compression) {
        case 0: return Compression::none;
        case 1: needs("RLE8", {8}); return Compression::rle8;
        case 2: needs("RLE4", {4}); return Compression::rle4;
        case 3:
            // The numbers 3 and 4 mean different things in OS/2 2.x headers than in Windows ones.
            if (i.os2) malformed(Fault::unsupported_compression, {"Huffman 1D"});
            needs("BITFIELDS", {16, 32});
            return Compression::bitfields;
        case 4: malformed(Fault::unsupported_compression, {i.os2 ? "RLE24" : "JPEG"});
        case 5: malformed(Fault::unsupported_compression, {"PNG"});
        case 6: needs("ALPHABITFIELDS", {16, 32}); return Compression::bitfields;
        default: malformed(Fault::unsupported_compression, {std::to_string(i.compression)});
    }
}

}  // namespace

Layout read_layout(std::span<const uint8_t> file, bool headers_only) {
    if (file.size() < 2 || file[0] != 'B' || file[1] != 'M') malformed(Fault::no_signature);
    // The 14-byte file header and the 4 bytes that give the information header's size.
    if (file.size() < 18) malformed(Fault::truncated);
    const Info info = read_info(file);
    const uint8_t* h = file.data() + 14;
    Layout l;
    // The lowest 32-bit height is refused because its magnitude, 2147483648, doesn't fit the int
    // in Layout.
    if (info.width <= 0 || info.height == 0 || info.height == std::numeric_limits<int32_t>::min())
        malformed(Fault::bad_size, {std::to_string(info.width), std::to_string(info.height)});
    l.width = int(info.width);
    l.height = int(std::abs(info.height));
    l.top_down = info.height < 0;
    if (info.depth != 1 && info.depth != 4 && info.depth != 8 && info.depth != 16 && info.depth != 24 && info.depth != 32)
        malformed(Fault::bad_depth, {std::to_string(info.depth)});
    l.depth = int(info.depth);
    l.compression = compression_of(info);
    if (l.top_down && (l.compression == Compression::rle8 || l.compression == Compression::rle4))
        malformed(Fault::compressed_top_down);

    size_t end = 14 + size_t(info.size);  // of the headers read so far
    if (l.compression == Compression::bitfields) {
        // Masks live in the larger headers, after the smallest one; from
        // version 3 on the header holds an alpha mask too.
        const bool in_header = info.size >= 52;
        // A 40-byte header with compression 6 is followed by four masks, so `end` goes from 54 to
        // 70; with compression 3 there are three and it goes to 66.
        const size_t count = in_header ? (info.size >= 56 ? 4 : 3) : (info.compression == 6 ? 4 : 3);
        const uint8_t* at = h + 40;
        if (!in_header) {
            if (file.size() < end + 4 * count) malformed(Fault::truncated);
            at = file.data() + end;
            end += 4 * count;
        }
        for (size_t k = 0; k < count; ++k) l.masks[k] = u32(at + 4 * k);
        // 0x7C00 shifted down is 0x1F, and adding 1 gives the single bit 0x20; 0x5 gives 6, two
        // bits, and is refused. The sum is 64-bit so that a mask of all 32 bits doesn't wrap to 0.
        if (!std::all_of(l.masks.begin(), l.masks.end(), contiguous)) malformed(Fault::bad_masks);
    } else if (l.depth == 16) {
        l.masks = {0x7C00, 0x03E0, 0x001F, 0};
    } else if (l.depth == 32) {
        // The fourth byte is alpha only where a version 4 or 5 header says so.
        const bool alpha = info.size >= 108 && u32(h + 52) == 0xFF000000;
        l.masks = {0xFF0000, 0xFF00, 0xFF, alpha ? 0xFF000000u : 0};
    }

    if (headers_only) return l;
    const uint32_t offset = u32(file.data() + 10);
    // Pixel data may not overlap the headers or start past the file's end; read_bmp() relies on
    // this when it cuts the data off at the offset.
    if (offset < end || offset > file.size()) malformed(Fault::bad_offset, {std::to_string(offset)});
    l.pixel_offset = offset;
    if (l.depth <= 8) {
        const size_t entry = info.core ? 3 : 4, most = size_t(1) << l.depth;
        // A count of 0 means a full palette, and so does one too large for the depth: at 4 bits
        // both give 16.
        const size_t declared = info.colours_used && info.colours_used < most ? info.colours_used : most;
        // The palette must also fit between the headers and the pixels, which keeps the reads
        // inside the file. With `end` 54 and 4-byte entries, an offset of 118 leaves room for 16
        // and one of 86 for 8.
        const size_t count = std::min(declared, (offset - end) / entry);
        if (count == 0) malformed(Fault::palette_missing);
        for (size_t k = 0; k < count; ++k) {
            const uint8_t* p = file.data() + end + k * entry;
            // Entries are stored blue, green, red; a fourth byte is ignored.
            l.palette.push_back(rgba(p[2], p[1], p[0]));
        }
    }
    return l;
}

}  // namespace orvane::bmp

/*
 * Walks a PNG held in memory chunk by chunk and gathers what decoding its pixels needs, without
 * inflating anything. The reader's loop checks each chunk's framing, name and checksum, then hands
 * it to a dispatcher, which enforces chunk order through a few flags. The compressed data, profile
 * and EXIF come back as spans into the caller's bytes, so those bytes must outlive the result.
 */
#include "imaging/png/chunks.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include <libdeflate.h>

#include "imaging/image.h"

namespace orvane::png {
namespace {

[[noreturn]] void malformed(Fault fault, std::initializer_list<std::string> details = {}) { throw Error(fault, details); }

// The casts come before the shifts because a byte promotes to signed int, where a shift by 24
// could reach the sign bit.
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Packs a four-letter name in the byte order u32() reads, so both compare as plain integers:
// "IDAT" is 0x49444154. The array of 5 is four letters and the terminator.
constexpr uint32_t tag(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8 |
           uint8_t(name[3]);
}

std::string name_of(uint32_t type) {
    return {char(type >> 24), char(type >> 16 & 0xFF), char(type >> 8 & 0xFF), char(type & 0xFF)};
}

bool is_letter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Bit 5 of the first letter: lower case marks a chunk a decoder may ignore.
bool is_critical(uint32_t type) { return (type >> 24 & 0x20) == 0; }

Header parse_header(std::span<const uint8_t> d) {
    if (d.size() != 13) malformed(Fault::header_length, {std::to_string(d.size())});
    Header h{u32(d.data()), u32(d.data() + 4), d[8], d[9], d[12] == 1};
    if (h.width == 0 || h.height == 0 || h.width > 0x7FFFFFFF || h.height > 0x7FFFFFFF)
        malformed(Fault::bad_size, {std::to_string(h.width), std::to_string(h.height)});
    bool valid_depth = false;
    switch (h.colour) {
        case GREY: valid_depth = h.depth == 1 || h.depth == 2 || h.depth == 4 || h.depth == 8 || h.depth == 16; break;
        case PALETTE: valid_depth = h.depth == 1 || h.depth == 2 || h.depth == 4 || h.depth == 8; break;
        case RGB:
        case GREY_ALPHA:
        case RGBA: valid_depth = h.depth == 8 || h.depth == 16; break;
        default: malformed(Fault::bad_colour_type, {std::to_string(h.colour)});
    }
    if (!valid_depth) malformed(Fault::bad_depth, {std::to_string(h.colour), std::to_string(h.depth)});
    if (d[10] != 0 || d[11] != 0) malformed(Fault::bad_methods);
    if (d[12] > 1) malformed(Fault::bad_interlace);
    return h;
}

// Reads the chunks in order, keeping what the pixels need.
class ChunkReader {
public:
    ChunkReader(std::span<const uint8_t> file, bool until_data) : file_(file), until_data_(until_data) {
        c_.palette.fill(rgba(0, 0, 0));
    }

    // Good for one call per reader, since each return moves c_ out.
    Contents read() {
        static constexpr uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (file_.size() < 8 || std::memcmp(file_.data(), SIGNATURE, 8) != 0) malformed(Fault::no_signature);
        for (size_t at = 8; !have_end_;) {
            // 12 bytes is the smallest chunk: length, type and checksum around no data. As `at`
            // never passes the file's end, the subtraction can't wrap.
            if (file_.size() - at < 12) return cut_short();
            const uint32_t length = u32(file_.data() + at);
            const uint32_t type = u32(file_.data() + at + 4);
            if (length > 0x7FFFFFFF) malformed(Fault::chunk_length, {std::to_string(length)});
            // Comes before the check that the chunk's data is present, so a file prefix ending
            // inside the first IDAT still succeeds; idat is then empty.
            if (until_data_ && have_header_ && type == tag("IDAT")) return std::move(c_);
            if (file_.size() - at - 12 < length) return cut_short();
            for (int i = 0; i < 4; ++i)
                if (!is_letter(uint8_t(type >> (24 - 8 * i)))) malformed(Fault::chunk_name);
            const std::span<const uint8_t> data = file_.subspan(at + 8, length);
            // The checksum covers type and data but not the length field: a 13-byte header chunk
            // sums 17 bytes. The stored value follows the data.
            const bool crc_ok =
                libdeflate_crc32(0, file_.data() + at + 4, size_t(length) + 4) == u32(data.data() + length);
            at += size_t(length) + 12;
            if (!have_header_ && type != tag("IHDR")) malformed(Fault::header_not_first);
#ifndef ORVANE_FUZZING
            if (!crc_ok && is_critical(type)) malformed(Fault::bad_crc, {name_of(type)});
#endif
            // Skipping leaves previous_ alone too, so a damaged ancillary chunk between two IDATs
            // does not end their run.
            if (!crc_ok && !is_critical(type)) continue;
            take(type, data);
            previous_ = type;
        }
        return std::move(c_);
    }

private:
    // A chunk that runs past the end is never taken, so a partial IDAT adds nothing to idat.
    // Without an earlier complete one there is nothing to decode, and the cut is an error.
    Contents cut_short() {
        if (c_.idat.empty()) malformed(Fault::truncated);
        c_.cut_short = true;
        return std::move(c_);
    }

    void take(uint32_t type, std::span<const uint8_t> data) {
        const bool after_data = !c_.idat.empty();
        if (type == tag("IHDR")) {
            if (have_header_) malformed(Fault::header_twice);
            c_.head = parse_header(data);
            have_header_ = true;
        } else if (type == tag("PLTE")) {
            take_palette(data, after_data);
        } else if (type == tag("IDAT")) {
            if (c_.head.colour == PALETTE && !have_palette_) malformed(Fault::palette_missing);
            // Once more_data_apart is set it stays set: of IDAT, IDAT, tEXt, IDAT, IDAT only the
            // first two are kept, though the last follows another IDAT.
            if (!after_data || (previous_ == tag("IDAT") && !c_.more_data_apart))
                c_.idat.push_back(data);
            else
                c_.more_data_apart = true;
        } else if (type == tag("IEND")) {
            if (!after_data) malformed(Fault::no_data);
            have_end_ = true;
        } else if (is_critical(type)) {
            // Tested before after_data, so an unknown critical chunk is an error even behind the
            // image data.
            malformed(Fault::unknown_critical, {name_of(type)});
        } else if (after_data) {
            // Ancillary chunks after the data describe nothing the pixels need.
        } else if (type == tag("tRNS")) {
            take_transparency(data);
        } else if (type == tag("iCCP")) {
            take_profile(data);
        } else if (type == tag("eXIf")) {
            if (c_.exif.empty()) c_.exif = data;
        }
    }

    // A second PLTE is an error even after the data; the first one there, or
    // one in a grey image, is ignored. A palette longer than the depth
    // indexes loses its extra entries.
    void take_palette(std::span<const uint8_t> d, bool after_data) {
        if (have_palette_) malformed(Fault::palette_twice);
        if (after_data) return;
        // Set before the contents are looked at, so even a PLTE ignored below makes a second one
        // an error and a later iCCP ignored.
        have_palette_ = true;
        const uint8_t colour = c_.head.colour;
        if (colour == GREY || colour == GREY_ALPHA) return;
        if (d.size() > 3 * 256 || d.size() % 3) {
            if (colour == PALETTE) malformed(Fault::palette_length);
            return;
        }
        if (d.empty()) malformed(Fault::palette_length);
        if (colour != PALETTE) return;  // a suggestion for displays with few colours
        // At depth 2, an 18-byte chunk holds 6 entries, of which min(6, 4) = 4 are kept.
        palette_size_ = std::min(int(d.size() / 3), 1 << c_.head.depth);
        for (size_t i = 0; i < size_t(palette_size_); ++i)
            c_.palette[i] = rgba(d[i * 3], d[i * 3 + 1], d[i * 3 + 2]);
    }

    // A tRNS that does not fit the image is ignored, as libpng ignores it.
    void take_transparency(std::span<const uint8_t> d) {
        if (have_transparency_) return;
        const auto sample = [&](size_t i) { return uint16_t(d[i * 2] << 8 | d[i * 2 + 1]); };
        // At depth 4 the mask is 15, so a stored 0x0113 counts as 3; at depth 16 it is 0xFFFF and
        // drops nothing.
        const uint16_t mask = uint16_t((1u << c_.head.depth) - 1);
        switch (c_.head.colour) {
            case PALETTE:
                // The palette must come first, as its entries are edited in place: the top byte,
                // alpha, is replaced and the colour kept.
                if (!have_palette_ || d.empty() || d.size() > size_t(palette_size_)) return;
                for (size_t i = 0; i < d.size(); ++i) c_.palette[i] = (c_.palette[i] & 0x00FFFFFF) | uint32_t(d[i]) << 24;
                break;
            case GREY:
                if (d.size() != 2) return;
                c_.colour_key = true;
                // Grey is repeated three times so that the key has the same shape as for RGB.
                c_.key = {uint16_t(sample(0) & mask), uint16_t(sample(0) & mask), uint16_t(sample(0) & mask)};
                break;
            case RGB:
                if (d.size() != 6) return;
                c_.colour_key = true;
                c_.key = {uint16_t(sample(0) & mask), uint16_t(sample(1) & mask), uint16_t(sample(2) & mask)};
                break;
            default: return;
        }
        // Reached only by a chunk that was used, so one rejected above does not block a later good
        // one.
        have_transparency_ = true;
    }

    // A name of 1 to 79 bytes, a zero, compression method 0, the profile.
    void take_profile(std::span<const uint8_t> d) {
        if (have_palette_ || !c_.icc.empty()) return;
        // Looks at 80 bytes at most: a 79-byte name and its zero. If no zero is found, `name`
        // equals that limit and the next test rejects it.
        const auto end = std::find(d.begin(), d.begin() + std::min<size_t>(d.size(), 80), uint8_t(0));
        const size_t name = size_t(end - d.begin());
        if (name == 0 || name >= std::min<size_t>(d.size(), 80) || name + 2 > d.size() || d[name + 1] != 0) return;
        // For a 3-byte name the zero is at 3, the method at 4 and the profile starts at 5.
        c_.icc = d.subspan(name + 2);
    }

    std::span<const uint8_t> file_;
    bool until_data_;
    Contents c_;
    bool have_header_ = false, have_end_ = false, have_palette_ = false, have_transparency_ = false;
    // The count after trimming to the depth, which also limits the length of tRNS.
    int palette_size_ = 0;
    uint32_t previous_ = 0;
};

}  // namespace

int Header::channels() const {
    switch (colour) {
        case RGB: return 3;
        case GREY_ALPHA: return 2;
        case RGBA: return 4;
        // Grey and palette images: a palette pixel is stored as one index, whatever its colour.
        default: return 1;
    }
}

Contents read_chunks(std::span<const uint8_t> file, bool until_data) {
    return ChunkReader(file, until_data).read();
}

}  // namespace orvane::png

#include "imaging/png/reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <libdeflate.h>

#include "imaging/parallel_rows.h"
#include "imaging/png/unfilter.h"

namespace orvane::png {
namespace {

[[noreturn]] void malformed(Fault fault, std::initializer_list<std::string> details = {}) { throw Error(fault, details); }

uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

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

enum Colour : uint8_t { GREY = 0, RGB = 2, PALETTE = 3, GREY_ALPHA = 4, RGBA = 6 };

struct Header {
    uint32_t width = 0, height = 0;
    uint8_t depth = 0, colour = 0, interlace = 0;

    int channels() const {
        switch (colour) {
            case RGB: return 3;
            case GREY_ALPHA: return 2;
            case RGBA: return 4;
            default: return 1;
        }
    }
    uint64_t row_bytes() const { return (uint64_t(width) * uint64_t(channels()) * depth + 7) / 8; }
    int pixel_step() const { return std::max(1, channels() * depth / 8); }
};

Header parse_header(std::span<const uint8_t> d) {
    if (d.size() != 13) malformed(Fault::header_length, {std::to_string(d.size())});
    Header h{u32(d.data()), u32(d.data() + 4), d[8], d[9], d[12]};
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
    if (h.interlace > 1) malformed(Fault::bad_interlace);
    return h;
}

// What the chunks say, once they have all been checked.
struct Contents {
    Header head;
    std::array<uint32_t, 256> palette{};  // RGBA as rgba(); entries past the file's palette stay opaque black
    int palette_size = 0;
    bool colour_key = false;
    std::array<uint16_t, 3> key{};  // grey, or red, green and blue, that tRNS makes transparent
    std::vector<std::span<const uint8_t>> idat;
    // The file ends after image data without IEND. The pixels count if the
    // data is whole, as other decoders read such files.
    bool cut_short = false;
    bool general = false;  // well formed, but for the general decoder
};

void take_palette(Contents& c, std::span<const uint8_t> d) {
    if (c.palette_size) malformed(Fault::palette_twice);
    if (c.head.colour == GREY || c.head.colour == GREY_ALPHA) malformed(Fault::palette_in_grey);
    if (d.empty() || d.size() % 3 || d.size() > 3 * 256) malformed(Fault::palette_length);
    c.palette_size = int(d.size() / 3);
    if (c.head.colour == PALETTE && c.palette_size > (1 << c.head.depth)) malformed(Fault::palette_too_large);
    for (int i = 0; i < c.palette_size; ++i)
        c.palette[size_t(i)] = rgba(d[size_t(i) * 3], d[size_t(i) * 3 + 1], d[size_t(i) * 3 + 2]);
}

// A tRNS that does not fit the image is ignored, as the usual decoders do.
void take_transparency(Contents& c, std::span<const uint8_t> d) {
    const auto sample = [&](size_t i) { return uint16_t(d[i * 2] << 8 | d[i * 2 + 1]); };
    switch (c.head.colour) {
        case PALETTE:
            if (d.size() > size_t(c.palette_size)) return;
            for (size_t i = 0; i < d.size(); ++i) c.palette[i] = (c.palette[i] & 0x00FFFFFF) | uint32_t(d[i]) << 24;
            return;
        case GREY:
            if (d.size() != 2) return;
            c.colour_key = true;
            c.key = {sample(0), sample(0), sample(0)};
            return;
        case RGB:
            if (d.size() != 6) return;
            c.colour_key = true;
            c.key = {sample(0), sample(1), sample(2)};
            return;
        default: return;
    }
}

bool supported(const Header& h) {
    if (h.interlace) return false;
    return h.depth == 8 || h.colour == PALETTE;
}

Contents read_chunks(std::span<const uint8_t> file) {
    static constexpr uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || std::memcmp(file.data(), SIGNATURE, 8) != 0) malformed(Fault::no_signature);
    Contents c;
    bool have_header = false, have_end = false;
    uint32_t previous = 0;
    const auto truncated = [&] {
        if (c.idat.empty()) malformed(Fault::truncated);
        c.cut_short = true;
    };
    for (size_t at = 8; !have_end;) {
        if (file.size() - at < 12) {
            truncated();
            break;
        }
        const uint32_t length = u32(file.data() + at);
        const uint32_t type = u32(file.data() + at + 4);
        if (length > 0x7FFFFFFF) malformed(Fault::chunk_length, {std::to_string(length)});
        if (file.size() - at - 12 < length) {
            truncated();
            break;
        }
        for (int i = 0; i < 4; ++i)
            if (!is_letter(uint8_t(type >> (24 - 8 * i)))) malformed(Fault::chunk_name);
        const std::span<const uint8_t> data = file.subspan(at + 8, length);
        const bool crc_ok = libdeflate_crc32(0, file.data() + at + 4, size_t(length) + 4) == u32(data.data() + length);
        at += size_t(length) + 12;
        if (!have_header && type != tag("IHDR")) malformed(Fault::header_not_first);
#ifndef ORVANE_FUZZING
        if (!crc_ok && is_critical(type)) malformed(Fault::bad_crc, {name_of(type)});
#endif
        if (!crc_ok && !is_critical(type)) continue;

        const bool after_data = !c.idat.empty();
        if (type == tag("IHDR")) {
            if (have_header) malformed(Fault::header_twice);
            c.head = parse_header(data);
            have_header = true;
        } else if (type == tag("PLTE")) {
            if (after_data) malformed(Fault::palette_after_data);
            take_palette(c, data);
        } else if (type == tag("IDAT")) {
            if (after_data && previous != tag("IDAT")) malformed(Fault::data_apart);
            if (c.head.colour == PALETTE && !c.palette_size) malformed(Fault::palette_missing);
            c.idat.push_back(data);
        } else if (type == tag("IEND")) {
            if (!after_data) malformed(Fault::no_data);
            have_end = true;
        } else if (is_critical(type)) {
            malformed(Fault::unknown_critical, {name_of(type)});
        } else if (type == tag("tRNS")) {
            if (after_data) malformed(Fault::transparency_after_data);
            take_transparency(c, data);
        } else if (type == tag("iCCP") || type == tag("eXIf")) {
            c.general = true;  // a colour profile or an orientation to apply
        }
        previous = type;
    }
    if (!supported(c.head)) c.general = true;
    return c;
}

// The zlib stream of the image data, whole: in place for a single IDAT.
std::span<const uint8_t> joined(const std::vector<std::span<const uint8_t>>& parts, std::vector<uint8_t>& storage) {
    if (parts.size() == 1) return parts[0];
    size_t total = 0;
    for (const auto& p : parts) total += p.size();
    storage.reserve(total);
    for (const auto& p : parts) storage.insert(storage.end(), p.begin(), p.end());
    return storage;
}

enum class Inflated { whole, too_long, too_short, broken };

Inflated inflate(std::span<const uint8_t> stream, uint8_t* out, size_t size) {
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> d(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!d) throw std::bad_alloc();
    size_t produced = 0;
    switch (libdeflate_zlib_decompress(d.get(), stream.data(), stream.size(), out, size, &produced)) {
        case LIBDEFLATE_SUCCESS: return produced < size ? Inflated::too_short : Inflated::whole;
        case LIBDEFLATE_INSUFFICIENT_SPACE: return Inflated::too_long;
        default: return Inflated::broken;
    }
}

// One unfiltered row to RGBA.
void to_rgba(const Contents& c, const uint8_t* in, uint8_t* out) {
    const Header& h = c.head;
    const size_t w = h.width;
    auto keyed = [&](uint16_t r, uint16_t g, uint16_t b) {
        return c.colour_key && r == c.key[0] && g == c.key[1] && b == c.key[2];
    };
    switch (h.colour) {
        case RGBA: std::memcpy(out, in, w * 4); return;
        case RGB:
            for (size_t x = 0; x < w; ++x, in += 3, out += 4) {
                const uint32_t v = rgba(in[0], in[1], in[2]);
                std::memcpy(out, &v, 4);
            }
            if (c.colour_key)
                for (size_t x = 0; x < w; ++x, out -= 4)
                    if (keyed(out[-4], out[-3], out[-2])) out[-1] = 0;
            return;
        case GREY:
            for (size_t x = 0; x < w; ++x, ++in, out += 4) out[0] = out[1] = out[2] = in[0], out[3] = keyed(*in, *in, *in) ? 0 : 255;
            return;
        case GREY_ALPHA:
            for (size_t x = 0; x < w; ++x, in += 2, out += 4) out[0] = out[1] = out[2] = in[0], out[3] = in[1];
            return;
        default: {
            const int bits = h.depth, per_byte = 8 / bits, mask = (1 << bits) - 1;
            for (size_t x = 0; x < w; ++x, out += 4) {
                const int shift = 8 - bits * (int(x % size_t(per_byte)) + 1);
                const uint32_t v = c.palette[size_t(in[x / size_t(per_byte)] >> shift & mask)];
                std::memcpy(out, &v, 4);
            }
        }
    }
}

// Rows from `first` to `last`, unfiltered and turned into RGBA a few at a
// time while they are still in the cache. The first row must not need the
// row above unless it is the image's first.
void decode_rows(const Contents& c, uint8_t* raw, const uint8_t* zero_row, uint32_t first, uint32_t last, Image& img) {
    const size_t row_bytes = size_t(c.head.row_bytes()), line = row_bytes + 1;
    const uint8_t* prev = zero_row;
    constexpr uint32_t ROWS = 16;
    for (uint32_t y = first; y < last; y += ROWS) {
        const int rows = int(std::min(ROWS, last - y));
        uint8_t* at = raw + line * y;
        if (!unfilter_rows(at, line, rows, prev, row_bytes, c.head.pixel_step())) malformed(Fault::bad_filter);
        for (int k = 0; k < rows; ++k) to_rgba(c, at + line * size_t(k) + 1, img.row(int(y) + k));
        prev = at + line * size_t(rows - 1) + 1;
    }
}

// Where the rows can be split among the cores: a band can start at a row
// that does not read the row above. Looks for one near each even split;
// without one the bands stay together.
std::vector<uint32_t> band_starts(const uint8_t* raw, size_t line, uint32_t height) {
    std::vector<uint32_t> starts{0};
    const uint32_t cores = uint32_t(core_count());
    const auto independent = [&](uint32_t y) { return y > starts.back() && y < height && !reads_row_above(raw[line * y]); };
    if (line * height >= (size_t(1) << 20)) {
        for (uint32_t b = 1; b < cores; ++b) {
            const uint32_t even = uint32_t(uint64_t(height) * b / cores);
            for (uint32_t d = 0; d <= height / (4 * cores); ++d) {
                if (independent(even + d)) {
                    starts.push_back(even + d);
                    break;
                }
                if (d <= even && independent(even - d)) {
                    starts.push_back(even - d);
                    break;
                }
            }
        }
    }
    starts.push_back(height);
    return starts;
}

Image decode(const Contents& c) {
    const Header& h = c.head;
    const size_t row_bytes = size_t(h.row_bytes()), line = row_bytes + 1;
    auto raw = large_buffer<uint8_t>(line * h.height);
    std::vector<uint8_t> storage;
    const Inflated inflated = inflate(joined(c.idat, storage), raw.get(), line * h.height);
    if (inflated == Inflated::too_long) return {};  // for the general decoder
    if (inflated != Inflated::whole && c.cut_short) malformed(Fault::truncated);
    if (inflated == Inflated::too_short) malformed(Fault::data_short);
    if (inflated == Inflated::broken) malformed(Fault::data_broken);
    Image img(int(h.width), int(h.height));
    const std::vector<uint8_t> zero_row(row_bytes, 0);
    const std::vector<uint32_t> starts = band_starts(raw.get(), line, h.height);
    parallel_rows(
        int(starts.size() - 1),
        [&](int first, int last) {
            for (int b = first; b < last; ++b)
                decode_rows(c, raw.get(), zero_row.data(), starts[size_t(b)], starts[size_t(b) + 1], img);
        },
        1);
    return img;
}

}  // namespace

std::optional<Image> read_png(std::span<const uint8_t> file, const std::function<void(Size)>& check_size) {
    const Contents c = read_chunks(file);
    if (c.general) return std::nullopt;
    check_size({int(c.head.width), int(c.head.height)});
    Image img = decode(c);
    if (img.empty()) return std::nullopt;
    return img;
}

}  // namespace orvane::png

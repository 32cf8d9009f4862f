#include "imaging/png/indexed.h"

#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <libdeflate.h>


namespace orvane::png {
namespace {

// Colour to index, open addressing over twice the palette's room.
class ColourIndex {
public:
    // The colour's index, added when new; -1 when the palette is full.
    int find_or_add(uint32_t colour, std::vector<uint32_t>& palette, size_t max) {
        size_t at = (colour * 2654435761u) & (SLOTS - 1);
        for (;; at = (at + 1) & (SLOTS - 1)) {
            if (index_[at] < 0) break;
            if (palette[size_t(index_[at])] == colour) return index_[at];
        }
        if (palette.size() == max) return -1;
        index_[at] = int16_t(palette.size());
        palette.push_back(colour);
        return index_[at];
    }

private:
    static constexpr size_t SLOTS = 1024;  // a power of two, over twice 256 + 1
    std::array<int16_t, SLOTS> index_ = filled();
    static std::array<int16_t, SLOTS> filled() {
        std::array<int16_t, SLOTS> a;
        a.fill(-1);
        return a;
    }
};

uint32_t pixel(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void put_u32(std::string& out, uint32_t v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

void put_chunk(std::string& out, const char type[4], const std::string& data) {
    put_u32(out, uint32_t(data.size()));
    const size_t from = out.size();
    out.append(type, 4);
    out += data;
    put_u32(out, libdeflate_crc32(0, out.data() + from, data.size() + 4));
}

// Collects the colours in order of first appearance, at most `max`; with
// `out`, also writes each pixel's index. False at the first colour too many.
class Gatherer {
public:
    bool add_row(const uint8_t* p, int width, std::vector<uint32_t>& palette, size_t max, char* out) {
        for (int x = 0; x < width; ++x, p += 4) {
            const uint32_t c = pixel(p);
            if (last_index_ < 0 || c != last_) {
                last_index_ = index_.find_or_add(c, palette, max);
                if (last_index_ < 0) return false;
                last_ = c;
            }
            if (out) out[x] = char(last_index_);
        }
        return true;
    }

private:
    ColourIndex index_;
    uint32_t last_ = 0;
    int last_index_ = -1;  // runs are the common case in flat art
};

// Every row of the picture; with `rows`, each also as a PNG scanline of
// indices behind filter type 0 (flat colours compress best unfiltered).
bool index_colours(const Image& img, size_t max, std::vector<uint32_t>& palette, char* rows) {
    Gatherer gather;
    for (int y = 0; y < img.height(); ++y) {
        char* out = rows ? rows + (size_t(img.width()) + 1) * size_t(y) : nullptr;
        if (out) *out++ = 0;
        if (!gather.add_row(img.row(y), img.width(), palette, max, out)) return false;
    }
    return true;
}

}  // namespace

std::optional<std::vector<uint32_t>> palette_of(const Image& img, size_t max) {
    std::vector<uint32_t> palette;
    if (!index_colours(img, max, palette, nullptr)) return std::nullopt;
    return palette;
}

class ColourGather::Index : public Gatherer {};

ColourGather::ColourGather(size_t max) : index_(std::make_unique<Index>()), max_(max) {}

ColourGather::~ColourGather() = default;

void ColourGather::add(const uint8_t* rows, int width, int count) {
    for (int y = 0; y < count && !over_; ++y) over_ = !index_->add_row(rows + size_t(width) * 4 * size_t(y), width, palette_, max_, nullptr);
}

std::optional<std::vector<uint32_t>> ColourGather::palette() const {
    if (over_) return std::nullopt;
    return palette_;
}

std::optional<std::string> encode_indexed_png(const Image& img) {
    if (img.empty()) throw std::invalid_argument("empty image");
    // Left uninitialised: a picture with too many colours stops early and
    // touches only the pages it wrote.
    const size_t lines_size = (size_t(img.width()) + 1) * size_t(img.height());
    const std::unique_ptr<char[]> lines(new char[lines_size]);
    std::vector<uint32_t> palette;
    if (!index_colours(img, 256, palette, lines.get())) return std::nullopt;

    std::string plte, trns;
    bool translucent = false;
    for (uint32_t c : palette) {
        const char rgb[3] = {char(c), char(c >> 8), char(c >> 16)};
        plte.append(rgb, 3);
        trns += char(c >> 24);
        translucent |= (c >> 24) != 255;
    }
    const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
        libdeflate_alloc_compressor(9), libdeflate_free_compressor);
    if (!compressor) throw std::bad_alloc();
    std::string zlib(libdeflate_zlib_compress_bound(compressor.get(), lines_size), '\0');
    zlib.resize(libdeflate_zlib_compress(compressor.get(), lines.get(), lines_size, zlib.data(), zlib.size()));

    std::string png("\x89PNG\r\n\x1A\n", 8);
    std::string ihdr;
    put_u32(ihdr, uint32_t(img.width()));
    put_u32(ihdr, uint32_t(img.height()));
    ihdr.append("\x08\x03\x00\x00\x00", 5);  // 8-bit indices, colour type 3, no interlace
    put_chunk(png, "IHDR", ihdr);
    put_chunk(png, "PLTE", plte);
    if (translucent) put_chunk(png, "tRNS", trns);
    put_chunk(png, "IDAT", zlib);
    put_chunk(png, "IEND", {});
    return png;
}

}  // namespace orvane::png

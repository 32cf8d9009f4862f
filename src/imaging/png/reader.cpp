#include "imaging/png/reader.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <libdeflate.h>
#include <zlib.h>

#include "imaging/exif_orientation.h"
#include "imaging/parallel_rows.h"
#include "imaging/png/chunks.h"
#include "imaging/png/samples.h"
#include "imaging/png/unfilter.h"

namespace orvane::png {
namespace {

[[noreturn]] void malformed(Fault fault) { throw Error(fault); }

// The zlib stream of the image data, whole: in place for a single IDAT.
std::span<const uint8_t> joined(const std::vector<std::span<const uint8_t>>& parts, std::vector<uint8_t>& storage) {
    if (parts.size() == 1) return parts[0];
    size_t total = 0;
    for (const auto& p : parts) total += p.size();
    storage.reserve(total);
    for (const auto& p : parts) storage.insert(storage.end(), p.begin(), p.end());
    return storage;
}

enum class Inflated { whole, too_short, cut, broken };

// What libpng sees: it inflates only as far as the rows need (and the
// checksum, when the stream ends there), so data past them does not matter.
// Slower than libdeflate, so only for streams libdeflate does not take whole.
Inflated inflate_prefix(std::span<const uint8_t> stream, uint8_t* out, size_t size) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw std::bad_alloc();
    z.next_in = const_cast<Bytef*>(stream.data());
    size_t in_left = stream.size(), out_left = size;
    int ret = Z_OK;
    while (out_left > 0 && (ret == Z_OK || (ret == Z_BUF_ERROR && in_left > 0))) {
        // zlib counts in 32 bits; feed it in slices.
        const uInt in_slice = uInt(std::min<size_t>(in_left, 1u << 30)), out_slice = uInt(std::min<size_t>(out_left, 1u << 30));
        z.avail_in = in_slice;
        z.next_out = out + (size - out_left);
        z.avail_out = out_slice;
        ret = inflate(&z, Z_NO_FLUSH);
        in_left -= in_slice - z.avail_in;
        out_left -= out_slice - z.avail_out;
    }
    inflateEnd(&z);
    if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR) return Inflated::broken;
    if (out_left == 0) return Inflated::whole;
    return ret == Z_STREAM_END ? Inflated::too_short : Inflated::cut;
}

Inflated inflate(std::span<const uint8_t> stream, uint8_t* out, size_t size) {
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> d(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!d) throw std::bad_alloc();
    size_t produced = 0;
    switch (libdeflate_zlib_decompress(d.get(), stream.data(), stream.size(), out, size, &produced)) {
        case LIBDEFLATE_SUCCESS: return produced < size ? Inflated::too_short : Inflated::whole;
        default: return inflate_prefix(stream, out, size);
    }
}

// A whole zlib stream of unknown size, up to `limit` bytes; nothing when it
// is broken or larger.
std::optional<std::vector<uint8_t>> inflate_all(std::span<const uint8_t> stream, size_t limit) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw std::bad_alloc();
    std::vector<uint8_t> out(std::min<size_t>(limit, std::max<size_t>(4096, stream.size() * 4)));
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = uInt(std::min<size_t>(stream.size(), 1u << 30));
    int ret = Z_OK;
    while (ret == Z_OK) {
        if (z.total_out == out.size()) {
            if (out.size() == limit) break;
            out.resize(std::min(limit, out.size() * 2));
        }
        z.next_out = out.data() + z.total_out;
        z.avail_out = uInt(out.size() - z.total_out);
        ret = inflate(&z, Z_NO_FLUSH);
    }
    const size_t produced = z.total_out;
    inflateEnd(&z);
    if (ret != Z_STREAM_END) return std::nullopt;
    out.resize(produced);
    return out;
}

// The failure for image data that did not inflate to every row.
[[noreturn]] void refuse(const Contents& c, Inflated inflated) {
    if (c.cut_short) malformed(Fault::truncated);
    if (c.more_data_apart) malformed(Fault::data_apart);
    malformed(inflated == Inflated::broken ? Fault::data_broken : Fault::data_short);
}

// Rows from `first` to `last`, unfiltered and turned into RGBA a few at a
// time while they are still in the cache. The first row must not need the
// row above unless it is the image's first.
void decode_rows(const Contents& c, uint8_t* raw, const uint8_t* zero_row, uint32_t first, uint32_t last, Image& img) {
    const size_t row_bytes = size_t(c.head.row_bytes(c.head.width)), line = row_bytes + 1;
    const uint8_t* prev = zero_row;
    constexpr uint32_t ROWS = 16;
    for (uint32_t y = first; y < last; y += ROWS) {
        const int rows = int(std::min(ROWS, last - y));
        uint8_t* at = raw + line * y;
        if (!unfilter_rows(at, line, rows, prev, row_bytes, c.head.pixel_step())) malformed(Fault::bad_filter);
        for (int k = 0; k < rows; ++k) to_rgba(c, at + line * size_t(k) + 1, img.row(int(y) + k), c.head.width);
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

Image decode_sequential(const Contents& c, uint8_t* raw) {
    const Header& h = c.head;
    Image img(int(h.width), int(h.height));
    const size_t line = size_t(h.row_bytes(h.width)) + 1;
    const std::vector<uint8_t> zero_row(line, 0);
    const std::vector<uint32_t> starts = band_starts(raw, line, h.height);
    parallel_rows(
        int(starts.size() - 1),
        [&](int first, int last) {
            for (int b = first; b < last; ++b)
                decode_rows(c, raw, zero_row.data(), starts[size_t(b)], starts[size_t(b) + 1], img);
        },
        1);
    return img;
}

// The seven Adam7 passes: each a reduced image of the pixels at
// (x0 + i dx, y0 + j dy), filtered on its own.
struct Pass {
    uint32_t x0, y0, dx, dy;
    uint32_t width(const Header& h) const { return h.width > x0 ? (h.width - x0 + dx - 1) / dx : 0; }
    uint32_t height(const Header& h) const { return h.height > y0 ? (h.height - y0 + dy - 1) / dy : 0; }
    size_t line(const Header& h) const { return size_t(h.row_bytes(width(h))) + 1; }
    size_t bytes(const Header& h) const { return width(h) && height(h) ? line(h) * height(h) : 0; }
};
constexpr Pass ADAM7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

size_t data_size(const Header& h) {
    if (!h.interlaced) return (size_t(h.row_bytes(h.width)) + 1) * h.height;
    size_t total = 0;
    for (const Pass& p : ADAM7) total += p.bytes(h);
    return total;
}

Image decode_interlaced(const Contents& c, uint8_t* raw) {
    const Header& h = c.head;
    Image img(int(h.width), int(h.height));
    std::vector<uint8_t> row(size_t(h.width) * 4), zero_row(size_t(h.row_bytes(h.width)), 0);
    for (const Pass& p : ADAM7) {
        const uint32_t w = p.width(h), rows = p.height(h);
        if (!p.bytes(h)) continue;
        const size_t line = p.line(h);
        if (!unfilter_rows(raw, line, int(rows), zero_row.data(), line - 1, h.pixel_step())) malformed(Fault::bad_filter);
        for (uint32_t j = 0; j < rows; ++j) {
            to_rgba(c, raw + line * j + 1, row.data(), w);
            for (uint32_t i = 0; i < w; ++i) std::copy_n(row.data() + size_t(i) * 4, 4, img.at(int(p.x0 + i * p.dx), int(p.y0 + j * p.dy)));
        }
        raw += p.bytes(h);
    }
    return img;
}

Image decode(const Contents& c) {
    const size_t size = data_size(c.head);
    auto raw = large_buffer<uint8_t>(size);
    std::vector<uint8_t> storage;
    const Inflated inflated = inflate(joined(c.idat, storage), raw.get(), size);
    if (inflated != Inflated::whole) refuse(c, inflated);
    return c.head.interlaced ? decode_interlaced(c, raw.get()) : decode_sequential(c, raw.get());
}

// Profiles are a few kilobytes to a few megabytes; a larger one is ignored.
constexpr size_t MAX_PROFILE = 16 << 20;

}  // namespace

Decoded read_png(std::span<const uint8_t> file, const std::function<void(Size)>& check_size) {
    const Contents c = read_chunks(file);
    check_size({int(c.head.width), int(c.head.height)});
    Decoded out{decode(c), {}, c.head.colour == GREY || c.head.colour == GREY_ALPHA, exif_orientation(c.exif)};
    if (!c.icc.empty())
        if (auto profile = inflate_all(c.icc, MAX_PROFILE)) out.icc_profile = std::move(*profile);
    return out;
}

Info read_png_info(std::span<const uint8_t> file) {
    const Contents c = read_chunks(file, true);
    return {{int(c.head.width), int(c.head.height)}, exif_orientation(c.exif)};
}

}  // namespace orvane::png

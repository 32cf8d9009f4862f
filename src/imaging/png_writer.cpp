#include "imaging/png_writer.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include <libdeflate.h>

#include "imaging/deflate_parallel.h"
#include "imaging/parallel_rows.h"
#include "imaging/pixel_memory.h"
#include "imaging/png_filter.h"
#include "platform/base/file_io.h"
#include "platform/base/paths.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

// libdeflate's fastest level: on photographs it is smaller than zlib's
// level 6 once the rows are filtered well, at a fraction of the time.
constexpr int DEFLATE_LEVEL = 1;
// The largest chunk the format allows. All data goes into one IDAT chunk,
// which holds anything up to about 500 megapixels.
constexpr size_t MAX_CHUNK = 0x7FFFFFFF;

void put_u32(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v >> 24), at[1] = uint8_t(v >> 16), at[2] = uint8_t(v >> 8), at[3] = uint8_t(v);
}

// Frames `size` data bytes that already lie at `at + 8` as a chunk; returns
// the end of the chunk.
uint8_t* frame_chunk(uint8_t* at, const char type[4], size_t size) {
    put_u32(at, uint32_t(size));
    std::memcpy(at + 4, type, 4);
    put_u32(at + 8 + size, libdeflate_crc32(0, at + 4, size + 4));
    return at + 12 + size;
}

// Scanlines for the whole image, each band with its chosen filter.
LargeBuffer<uint8_t> scanlines(const Image& img) {
    const std::vector<png::Filter> choice = png::filter_choice(img);
    const size_t line = img.stride() + 1;
    LargeBuffer<uint8_t> lines = large_buffer<uint8_t>(line * size_t(img.height()));
    parallel_rows(img.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1;) {
            const int band = y / png::FILTER_BAND;
            const int end = std::min(y1, (band + 1) * png::FILTER_BAND);
            png::filter_rows(img, y, end, choice[size_t(band)], lines.get() + line * size_t(y));
            y = end;
        }
    });
    return lines;
}

// A hidden name beside the target, unique enough that collisions only cost
// another attempt.
fs::path temp_path_for(const fs::path& path) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const char* digits = "0123456789abcdef";
    std::string name = ".";
    name += platform::utf8_of(path.filename());
    name += '.';
    for (uint64_t v = random(), i = 0; i < 12; ++i, v >>= 4) name += digits[v & 15];
    name += ".tmp";
    return path.parent_path() / platform::path_from_utf8(name);
}

[[noreturn]] void fail(std::error_code ec, const fs::path& path) {
    throw std::system_error(ec, "cannot save \"" + platform::utf8_of(path) + "\"");
}

// Renames without replacing. A volume that cannot refuse a replacing rename
// atomically (no hard links either) gets a checked plain rename.
std::error_code publish_new(const fs::path& from, const fs::path& to) {
    std::error_code ec = platform::rename_no_replace(from, to);
    if (ec != std::errc::cross_device_link) return ec;
    if (fs::exists(to, ec) || ec) return ec ? ec : std::make_error_code(std::errc::file_exists);
    fs::rename(from, to, ec);
    return ec;
}

// The whole file in one buffer: the compressor writes straight into the
// place of the IDAT data, so nothing is copied on the way to the disk.
struct PngFile {
    LargeBuffer<uint8_t> bytes;
    size_t size = 0;
    std::string_view view() const { return {reinterpret_cast<const char*>(bytes.get()), size}; }
};

PngFile encode(const Image& img) {
    if (img.empty()) throw std::invalid_argument("cannot encode an empty image as PNG");
    const size_t raw = (img.stride() + 1) * size_t(img.height());
    LargeBuffer<uint8_t> lines = scanlines(img);

    constexpr size_t HEAD = 8 + 25;  // signature and IHDR
    PngFile png{large_buffer<uint8_t>(HEAD + 12 + deflate::zlib_bound(raw) + 12), 0};
    uint8_t* const data = png.bytes.get() + HEAD + 8;
    const size_t size = deflate::zlib_compress(lines.get(), raw, data, DEFLATE_LEVEL);
    lines.reset();
    if (size > MAX_CHUNK)
        throw std::length_error("image too large for a PNG file: " + std::to_string(img.width()) + " x " +
                                std::to_string(img.height()));

    uint8_t* const head = png.bytes.get();
    std::memcpy(head, "\x89PNG\r\n\x1A\n", 8);
    uint8_t* ihdr = head + 8 + 8;
    put_u32(ihdr, uint32_t(img.width()));
    put_u32(ihdr + 4, uint32_t(img.height()));
    const uint8_t rgba8[5] = {8, 6, 0, 0, 0};  // 8 bits, RGBA; default compression and filtering, no interlace
    std::memcpy(ihdr + 8, rgba8, 5);
    frame_chunk(head + 8, "IHDR", 13);

    uint8_t* at = frame_chunk(head + HEAD, "IDAT", size);
    at = frame_chunk(at, "IEND", 0);
    png.size = size_t(at - head);
    return png;
}

}  // namespace

std::string encode_png(const Image& img) { return std::string(encode(img).view()); }

void save_png(const Image& img, const fs::path& path, bool overwrite) {
    const PngFile png = encode(img);
    fs::path temp;
    std::error_code ec;
    for (int attempt = 1;; ++attempt) {
        temp = temp_path_for(path);
        ec = platform::write_new_file(temp, png.view());
        if (ec != std::errc::file_exists) break;
        if (attempt == 8) fail(ec, path);  // someone else's files: leave them
    }
    if (!ec) {
        if (overwrite)
            fs::rename(temp, path, ec);
        else
            ec = publish_new(temp, path);
    }
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        fail(ec, path);
    }
}

}  // namespace orvane

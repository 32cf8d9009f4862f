#include "imaging/png_writer.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <system_error>

#include <libdeflate.h>

#include "imaging/parallel_rows.h"
#include "imaging/png_filter.h"
#include "platform/base/file_io.h"
#include "platform/base/paths.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

// libdeflate's fastest level: on photographs it is smaller than zlib's
// level 6 once the rows are filtered well, at a fraction of the time.
constexpr int DEFLATE_LEVEL = 1;
// Largest IDAT chunk written; the format allows up to 2^31 - 1 bytes.
constexpr size_t MAX_IDAT = size_t(1) << 30;

void put_u32(std::string& out, uint32_t v) {
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(bytes, 4);
}

void put_chunk(std::string& out, const char type[4], const uint8_t* data, size_t size) {
    put_u32(out, uint32_t(size));
    out.append(type, 4);
    out.append(reinterpret_cast<const char*>(data), size);
    const uint32_t crc = libdeflate_crc32(libdeflate_crc32(0, type, 4), data, size);
    put_u32(out, crc);
}

// Scanlines for the whole image, each band with its chosen filter.
std::unique_ptr<uint8_t[]> scanlines(const Image& img) {
    const std::vector<png::Filter> choice = png::filter_choice(img);
    const size_t line = img.stride() + 1;
    std::unique_ptr<uint8_t[]> lines(new uint8_t[line * size_t(img.height())]);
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

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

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

}  // namespace

std::string encode_png(const Image& img) {
    if (img.empty()) throw std::invalid_argument("cannot encode an empty image as PNG");
    const size_t raw = (img.stride() + 1) * size_t(img.height());
    std::unique_ptr<uint8_t[]> lines = scanlines(img);

    const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(DEFLATE_LEVEL));
    if (!compressor) throw std::bad_alloc();
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), raw);
    std::unique_ptr<uint8_t[]> packed(new uint8_t[bound]);
    const size_t size = libdeflate_zlib_compress(compressor.get(), lines.get(), raw, packed.get(), bound);
    lines.reset();
    if (size == 0) throw std::runtime_error("PNG compression failed");

    std::string png;
    png.reserve(size + size / MAX_IDAT * 12 + 64);
    png.append("\x89PNG\r\n\x1A\n", 8);
    uint8_t ihdr[13] = {};
    for (int i = 0; i < 4; ++i) {
        ihdr[i] = uint8_t(uint32_t(img.width()) >> (24 - 8 * i));
        ihdr[4 + i] = uint8_t(uint32_t(img.height()) >> (24 - 8 * i));
    }
    ihdr[8] = 8;  // bits per channel
    ihdr[9] = 6;  // colour type RGBA; compression, filter and interlace methods stay 0
    put_chunk(png, "IHDR", ihdr, sizeof ihdr);
    for (size_t at = 0; at < size; at += MAX_IDAT)
        put_chunk(png, "IDAT", packed.get() + at, std::min(MAX_IDAT, size - at));
    put_chunk(png, "IEND", nullptr, 0);
    return png;
}

void save_png(const Image& img, const fs::path& path, bool overwrite) {
    const std::string bytes = encode_png(img);
    fs::path temp;
    std::error_code ec;
    for (int attempt = 1;; ++attempt) {
        temp = temp_path_for(path);
        ec = platform::write_new_file(temp, bytes);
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

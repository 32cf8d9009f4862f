#include "imaging/png/writer.h"

#include <cstdint>
#include <random>
#include <string>
#include <system_error>

#include "imaging/png/stream.h"
#include "platform/base/file_io.h"
#include "platform/base/paths.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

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
    throw std::system_error(ec, "保存できません \"" + platform::utf8_of(path) + "\"");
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

// Creates the hidden temporary file beside `path`, returning its name.
fs::path create_temp_beside(const fs::path& path, platform::NewFile& file) {
    for (int attempt = 1;; ++attempt) {
        fs::path temp = temp_path_for(path);
        const std::error_code ec = file.create(temp);
        if (!ec) return temp;
        if (ec != std::errc::file_exists || attempt == 8) fail(ec, path);  // someone else's files: leave them
    }
}

// Streams the PNG into the new file and flushes it to the disk; the file is
// closed either way.
std::error_code write_and_finish(const Image& img, const fs::path& path, platform::NewFile file) {
    png::write_png(img, [&](std::string_view bytes) {
        if (const std::error_code ec = file.write(bytes)) fail(ec, path);
    });
    return file.finish();
}

}  // namespace

std::string encode_png(const Image& img) {
    std::string out;
    out.reserve(png::png_bound(img));  // pages are touched only as they fill
    png::write_png(img, [&out](std::string_view bytes) { out += bytes; });
    return out;
}

void save_png(const Image& img, const fs::path& path, bool overwrite) {
    platform::NewFile file;
    const fs::path temp = create_temp_beside(path, file);
    std::error_code ec;
    try {
        ec = write_and_finish(img, path, std::move(file));
    } catch (...) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw;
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

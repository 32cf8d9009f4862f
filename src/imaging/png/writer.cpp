/*
 * Feeds the streaming PNG writer into either a string or a temporary file, which is published at
 * the requested path only after every chunk is written.
 */
#include "imaging/png/writer.h"

#include <string>
#include <system_error>

#include "imaging/png/stream.h"
#include "platform/base/error_text.h"
#include "platform/base/paths.h"
#include "platform/base/temp_file.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

[[noreturn]] void fail(std::error_code ec, const fs::path& path) {
    throw platform::FileError(ec, "保存できません \"" + platform::utf8_of(path) + "\"");
}

}  // namespace

// An empty image reserves nothing, then write_png throws std::invalid_argument.
std::string encode_png(const Image& img, png::Channels channels) {
    std::string out;
    out.reserve(png::png_bound(img, channels));  // pages are touched only as they fill
    png::write_png(img, [&out](std::string_view bytes) { out += bytes; }, channels);
    return out;
}

void save_png(const Image& img, const fs::path& path, bool overwrite) {
    platform::TempFile file;
    std::error_code ec = file.create(path.parent_path());
    if (ec) fail(ec, path);
    png::write_png(img, [&](std::string_view bytes) {
        // The sink runs on the calling thread, so this throw unwinds through write_png, which
        // joins its workers, and publish is never reached.
        if (const std::error_code err = file.write(bytes)) fail(err, path);
    });
    ec = file.finish();
    // A failed finish skips publishing and keeps its own error for the report below.
    if (!ec) ec = file.publish(path, overwrite ? platform::TempFile::Replace::existing : platform::TempFile::Replace::never);
    if (ec) fail(ec, path);
}

}  // namespace orvane

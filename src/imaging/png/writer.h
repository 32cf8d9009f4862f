#pragma once

#include <filesystem>
#include <string>

#include "imaging/image.h"
#include "imaging/png/stream.h"

namespace orvane {

// The image as a PNG file in memory: 8-bit RGBA (or RGB, leaving out the
// alpha of an opaque picture), no interlacing and no ancillary chunks (IHDR,
// IDAT, IEND). Throws std::invalid_argument for an empty image.
std::string encode_png(const Image& img, png::Channels channels = png::Channels::rgba);

// Saves the image as a PNG file at `path`. The bytes go to a temporary file in
// the same folder that is renamed into place once complete, so a failed or
// interrupted save never leaves a partial file at `path`. With `overwrite`
// false an existing file at `path` is never replaced, even one that appears
// during the save: the call fails with errc::file_exists instead. Failures
// throw std::system_error naming the file; the temporary file is removed.
void save_png(const Image& img, const std::filesystem::path& path, bool overwrite = true);

}  // namespace orvane

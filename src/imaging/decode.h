#pragma once

#include <filesystem>

#include "imaging/image.h"

namespace orvane {

// Decodes the first frame of an image file to 8-bit RGBA, turned upright by
// its EXIF orientation. Throws std::runtime_error naming the file.
Image _load_image(const std::filesystem::path& src);
// An image is taken as it is (a copy).
Image _load_image(const Image& src);

// Decodes a watermark file to 8-bit RGBA without applying any orientation.
Image load_watermark_file(const std::filesystem::path& path);

}  // namespace orvane

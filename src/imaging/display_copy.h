#pragma once

#include <filesystem>

#include "imaging/decode.h"
#include "imaging/image.h"

namespace orvane {

// How the dialogs show an image of width x height within max_w x max_h:
// scale = min(max_w / width, max_h / height, 1.0), never enlarging, and each
// displayed side is the image side times scale, truncated, at least 1.
struct DisplayFit {
    double scale = 1.0;
    int width = 0, height = 0;
};
DisplayFit display_fit(int width, int height, int max_w, int max_h);

// The display copy of an image file: decoded upright and Lanczos-resized to
// display_fit(). An image that is at least four times the display size is
// reduced to a half, quarter or eighth of its size first (a JPEG by its
// decoder, others by block averages), always leaving at least twice the
// display size for the Lanczos filter to work from.
// Throws like load_image.
Image load_display_copy(const std::filesystem::path& path, int max_w, int max_h);
// The same from a file read already.
Image load_display_copy(const EncodedImage& file, int max_w, int max_h);

}  // namespace orvane

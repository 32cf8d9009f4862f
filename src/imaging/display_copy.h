#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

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

// load_display_copy's reduction and fit, for a picture decoded already
// (upright, at full size).
Image display_copy_of(const Image& full, int max_w, int max_h);

// A stand-in of the display copy's size, to show while the display copy is
// made, for a file whose display copy takes long: a progressive JPEG of
// QUICK_COPY_PIXELS or more, fitted from its first scans
// (EncodedImage::decode_first_scan). Nothing for other files, nor where
// those scans are damaged: load_display_copy then says what is wrong.
// Throws like EncodedImage::size and decode_first_scan.
std::optional<Image> quick_display_copy(const EncodedImage& file, int max_w, int max_h);

// Below this many pixels a progressive JPEG's display copy is made within
// about 0.1 s on a 2-core machine (20 to 40 ns a pixel measured, the more
// the file holds, the more): a stand-in would only flicker.
inline constexpr int64_t QUICK_COPY_PIXELS = 2'500'000;

}  // namespace orvane

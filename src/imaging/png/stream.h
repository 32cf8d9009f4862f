#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "imaging/image.h"

namespace orvane::png {

// Receives the bytes of a PNG file in order, a chunk or a few at a time.
using Sink = std::function<void(std::string_view)>;

// Writes `img` as a PNG file (8-bit RGBA, no interlacing, IHDR, IDAT chunks
// and IEND) to `sink`. The rows are filtered and compressed in parts of a few
// megabytes on all cores, each part becoming its own IDAT chunk, so the
// memory used stays at a few parts whatever the image size. Each band of
// rows gets the filter and deflate level of band_coding(). Throws
// std::invalid_argument for an empty image; exceptions from `sink` pass
// through after the work in flight has stopped.
void write_png(const Image& img, const Sink& sink);

// The most bytes write_png() produces for `img`: room to reserve so that
// the file grows in memory without being moved.
size_t png_bound(const Image& img);

}  // namespace orvane::png

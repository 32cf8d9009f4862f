#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "imaging/image.h"

namespace orvane::png {

// Receives the bytes of a PNG file in order, a chunk or a few at a time.
using Sink = std::function<void(std::string_view)>;

// The samples a file holds: 8-bit RGBA (colour type 6), or 8-bit RGB
// (colour type 2), which leaves each pixel's alpha out, for an opaque
// picture.
enum class Channels { rgba, rgb };

// Writes `img` as a PNG file (8 bits a sample, `channels`, no interlacing,
// IHDR, IDAT chunks and IEND) to `sink`. The rows are filtered and compressed in parts of a few
// megabytes on all cores, each part becoming its own IDAT chunk, so the
// memory used stays at a few parts whatever the image size. Each band of
// rows gets the filter and deflate level of band_coding(). Throws
// std::invalid_argument for an empty image; exceptions from `sink` pass
// through after the work in flight has stopped.
void write_png(const Image& img, const Sink& sink, Channels channels = Channels::rgba);

// The same file made from rows handed over in order, a few at a time, for
// pictures that are made band by band: parts are compressed as soon as
// their rows are in, and add() holds only a few parts' rows at once. The bytes
// are those write_png() makes of the whole image. Exceptions from `sink`
// pass through the call that wrote, after which the encoder can only be
// destroyed.
class RowEncoder {
public:
    // Writes the header. Throws std::invalid_argument for an empty size.
    RowEncoder(Size size, const Sink& sink, Channels channels = Channels::rgba);
    ~RowEncoder();  // stops the work in flight
    RowEncoder(const RowEncoder&) = delete;
    RowEncoder& operator=(const RowEncoder&) = delete;

    // The next `count` rows, packed RGBA of the image's width; they are
    // copied. Throws std::logic_error for more rows than the image has.
    void add(const uint8_t* rows, int count);
    // Or: rows [0, rows) of `img`, which has the encoder's size and stays
    // unchanged where it is until finish(); RGBA rows are read where they
    // lie (RGB ones are copied). Each call hands over the same image, with
    // as many rows or more.
    void add_from(const Image& img, int rows);
    // Writes what is still in flight and the end, once every row is in;
    // throws std::logic_error while rows are missing.
    void finish();

private:
    class Encoder;
    std::unique_ptr<Encoder> encoder_;
};

// The most bytes write_png() produces for `img`: room to reserve so that
// the file grows in memory without being moved.
size_t png_bound(const Image& img, Channels channels = Channels::rgba);

}  // namespace orvane::png

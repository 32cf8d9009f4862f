#pragma once

#include <memory>
#include <string>

#include "imaging/byte_blocks.h"
#include "imaging/color.h"
#include "imaging/image.h"

namespace orvane {

// How a JPEG's Huffman tables are made.
enum class HuffmanTables {
    standard,  // the tables every decoder knows: one pass, a band of rows at a time
    fitted,    // fitted to the picture: about 5 % smaller, but the whole picture's
               // coefficients are held (6 bytes a pixel) and it takes three times as long
};

// The picture laid on `background` (what is transparent takes its colour)
// as a baseline sRGB JPEG at `quality` (1 to 100): full-resolution colour
// (4:4:4), no metadata. Throws naming the library's reason when encoding
// fails, std::invalid_argument for an empty image.
std::string encode_jpeg(const Image& img, Rgb background, int quality, HuffmanTables tables);

// encode_jpeg for a picture handed over a band of rows at a time, top to
// bottom, so that it need never be whole in memory: the same bytes.
class JpegEncoder {
public:
    JpegEncoder(Size size, Rgb background, int quality, HuffmanTables tables);
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // Rows [first, first + count) of `from` (as wide as the picture) are the
    // picture's next rows. Throws std::invalid_argument for another width or
    // rows past either image's height.
    void add(const Image& from, int first, int count);
    // The JPEG, once every row is in; std::logic_error before.
    ByteBlocks finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace orvane

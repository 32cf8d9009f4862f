#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imaging/image.h"

namespace orvane::png {

// The picture's RGBA colours (packed as rgba() packs them) in the order
// they first appear, when there are at most `max`; none beyond. Stops at
// the first colour too many.
std::optional<std::vector<uint32_t>> palette_of(const Image& img, size_t max = 256);

// A picture's colours gathered as its rows come, for a picture that is
// never whole in memory: the same answer as palette_of.
class ColourGather {
public:
    explicit ColourGather(size_t max = 256);
    ~ColourGather();
    ColourGather(const ColourGather&) = delete;
    ColourGather& operator=(const ColourGather&) = delete;

    // Rows of `width` pixels, packed RGBA; nothing more is looked at once a
    // colour was one too many.
    void add(const uint8_t* rows, int width, int count);
    // The colours so far, none once there were too many.
    std::optional<std::vector<uint32_t>> palette() const;

private:
    class Index;
    std::unique_ptr<Index> index_;
    std::vector<uint32_t> palette_;
    const size_t max_;
    bool over_ = false;
};

// The picture as an indexed PNG (colour type 3, 8-bit indices, PLTE, and
// tRNS when a colour is not opaque), pixel for pixel what the picture
// holds; none when it has more than 256 colours. Throws
// std::invalid_argument for an empty image.
std::optional<std::string> encode_indexed_png(const Image& img);

}  // namespace orvane::png

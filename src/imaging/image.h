#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "imaging/pixel_memory.h"

namespace orvane {

struct Size {
    int width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

// An 8-bit RGBA raster with straight (not premultiplied) alpha, rows top to
// bottom, no padding. Moving is free; copying must be asked for with clone()
// so that a 70 MB photograph is never duplicated by accident.
class Image {
public:
    Image() = default;
    // Pixels are left uninitialised; use the fill overload for a defined start.
    Image(int width, int height);
    Image(int width, int height, uint32_t rgba_fill);

    Image(Image&&) noexcept = default;
    Image& operator=(Image&&) noexcept = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    Image clone() const;

    int width() const { return w_; }
    int height() const { return h_; }
    bool empty() const { return w_ <= 0 || h_ <= 0; }
    size_t stride() const { return size_t(w_) * 4; }
    size_t byte_size() const { return stride() * size_t(h_); }

    uint8_t* data() { return px_.get(); }
    const uint8_t* data() const { return px_.get(); }
    uint8_t* row(int y) { return px_.get() + stride() * size_t(y); }
    const uint8_t* row(int y) const { return px_.get() + stride() * size_t(y); }
    uint8_t* at(int x, int y) { return row(y) + size_t(x) * 4; }
    const uint8_t* at(int x, int y) const { return row(y) + size_t(x) * 4; }

private:
    int w_ = 0;
    int h_ = 0;
    LargeBuffer<uint8_t> px_;
};

// Packs r, g, b, a into the value the fill constructor takes.
constexpr uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

}  // namespace orvane

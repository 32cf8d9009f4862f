#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "support/codec_fixtures.h"
#include "support/temp_dir.h"
#include "imaging/image.h"
#include "imaging/png/writer.h"

namespace orvane::testing {

inline void write_png(const Image& img, const std::filesystem::path& file) { write_bytes(file, encode_png(img)); }

inline uint32_t pixel(const Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return rgba(p[0], p[1], p[2], p[3]);
}

// An opaque image whose every pixel tells where it lies: red and green hold
// x and y modulo 256, blue the high bits of both. Read back with position_at.
inline Image position_image(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.at(x, y);
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t((x >> 8 & 15) | (y >> 8) << 4), p[3] = 255;
        }
    return img;
}

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// Where the pixel at (x, y) of a (part of a) position_image came from.
inline Point position_at(const Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return {p[0] | (p[2] & 15) << 8, p[1] | (p[2] >> 4) << 8};
}

// Left, top, width and height of the pixels where two equal-sized images
// differ; all zero when they are the same.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Box&) const = default;
};

template <class Key = uint32_t (*)(uint32_t)>
inline Box changed_box(const Image& a, const Image& b, Key key = [](uint32_t p) { return p; }) {
    int x0 = a.width(), y0 = a.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (key(pixel(a, x, y)) != key(pixel(b, x, y)))
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    return x1 < 0 ? Box{} : Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The same for the pixels that are not fully transparent.
inline Box visible_box(const Image& img) {
    return changed_box(img, Image(img.width(), img.height(), 0), [](uint32_t p) { return p >> 24; });
}

// The same for the pixels at least half opaque: an edge that survives resampling.
inline Box half_opaque_box(const Image& img) {
    return changed_box(img, Image(img.width(), img.height(), 0), [](uint32_t p) { return uint32_t(p >> 24 >= 128); });
}

inline bool same_pixels(const Image& a, const Image& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.data(), a.data() + a.byte_size(), b.data());
}

// As in a photograph, the detail is in the brightness (stripes and
// squares), the colour changes slowly but at the edge of a disc, off the
// centre so that no two corners are alike.
inline Image photo_like(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool disc = std::hypot(x - w * 0.35, y - h * 0.45) < h * 0.25;
            const double detail = 40 * std::sin(y / 5.0) + ((x / 24 + y / 24) % 2 ? 30 : -30);
            const double base[3] = {disc ? 220.0 : 60 + 120.0 * x / w, disc ? 90.0 : 60 + 120.0 * y / h,
                                    disc ? 70.0 : 180 - 100.0 * (x + y) / (w + h)};
            uint8_t* p = img.at(x, y);
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::clamp(base[c] + detail, 0.0, 255.0));
            p[3] = 255;
        }
    return img;
}

// The red channel of every pixel as a character, rows joined by '/': a
// readable picture of how a small image's pixels were moved.
inline std::string layout(const Image& img) {
    std::string s;
    for (int y = 0; y < img.height(); ++y) {
        if (y) s += '/';
        for (int x = 0; x < img.width(); ++x) s += char(img.at(x, y)[0]);
    }
    return s;
}

}  // namespace orvane::testing

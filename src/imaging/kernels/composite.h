#pragma once

#include <cstdint>
#include <vector>

#include "imaging/color.h"
#include "imaging/image.h"
#include "imaging/rect.h"

namespace orvane {

// Source-over of `top` onto `base`, in place, with top's left upper corner at
// (x, y) of base; whatever falls outside base is dropped. Straight alpha,
// integer arithmetic rounded to the nearest value.
void composite_over(Image& base, const Image& top, int x, int y);

// An image's colours multiplied by its alpha, kept exact (up to 255 x 255),
// and its alpha, four 16-bit values a pixel: made once for an image that is
// laid many times.
class PremultipliedImage {
public:
    explicit PremultipliedImage(const Image& src);
    int width() const { return width_; }
    int height() const { return height_; }
    const uint16_t* at(int x, int y) const { return px_.data() + (size_t(y) * size_t(width_) + size_t(x)) * 4; }

private:
    int width_, height_;
    std::vector<uint16_t> px_;
};
// composite_over's pixels, only on the base rows [row_begin, row_end) and on
// the calling thread: one band of a composite run in parallel bands.
void composite_over_rows(Image& base, const PremultipliedImage& top, int x, int y, int row_begin, int row_end);

// Lays a layer of one colour, whose alpha is `alpha` (one value per pixel,
// rows without padding), under `img`: img becomes img over that layer.
void underlay(Image& img, Rgb color, const uint8_t* alpha);

// `src` on a transparent canvas `border` pixels larger on every side, its
// pixels unchanged (so that what is laid under it later shows through its
// soft edges once, not twice).
Image padded(const Image& src, int border);
// The pixels inside `window` (corners inclusive) of a transparent field on
// which `src` lies with its top-left corner at (left, top), src's pixels
// unchanged: a part of padded() without the rest of it.
Image clear_field_part(const Image& src, int left, int top, const Rect& window);

// A copy in which every pixel has `color` and keeps its own alpha.
Image tinted(const Image& src, Rgb color);

// Every alpha a becomes truncate(a * opacity), clamped to 0..255; an
// opacity of 1 or more leaves the image as it is.
void fade(Image& img, double opacity);

}  // namespace orvane

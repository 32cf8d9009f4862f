/*
 * Clears the alpha outside an image's rounded corners and paints a solid frame along its edge.
 * Both work row by row from the column spans of a RoundedBox: the corners keep what lies in the
 * span, the frame fills what lies between an outer box and its inset. Sizes come from the short
 * side of the image as passed in, before an outset border enlarges it.
 */
#include "imaging/effects/corners_border.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "imaging/kernels/composite.h"
#include "imaging/parallel_rows.h"
#include "imaging/color.h"
#include "imaging/effects/rounded_box.h"

namespace orvane {
namespace {

int short_side(const Image& image) { return std::min(image.width(), image.height()); }

// Paints the pixels of outer that are not inside outer.inset(width) in an
// opaque colour.
void paint_frame(Image& image, const RoundedBox& outer, int width, Rgb colour) {
    const RoundedBox inner = outer.inset(width);
    const uint8_t px[4] = {colour.r, colour.g, colour.b, 255};
    auto paint = [&](int y, int begin, int end) {
        for (int x = std::max(begin, 0); x < std::min(end, image.width()); ++x) std::copy(px, px + 4, image.at(x, y));
    };
    parallel_rows(image.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const RowSpan o = outer.span(y), i = inner.span(y);
            // A row that misses the inner box, as in the frame's top and bottom bars, has no gap
            // to leave and is painted whole.
            if (i.empty()) {
                paint(y, o.begin, o.end);
            } else {
                paint(y, o.begin, i.begin);
                paint(y, i.end, o.end);
            }
        }
    }, 256);
}

}  // namespace

Image apply_rounded_corners(Image image, double radius_pct) {
    if (radius_pct <= 0 || image.empty() || percent_of(short_side(image), radius_pct) <= 0) return image;
    const RoundedBox box{0, 0, image.width() - 1, image.height() - 1, corner_radius(short_side(image), radius_pct)};
    for (int y = 0; y < image.height(); ++y) {
        const RowSpan s = box.span(y);
        // An empty span puts keep_begin at the width, so the first loop clears the whole row and
        // the second finds nothing left.
        const int keep_begin = s.empty() ? image.width() : s.begin;
        for (int x = 0; x < keep_begin; ++x) image.at(x, y)[3] = 0;
        for (int x = std::max(s.end, keep_begin); x < image.width(); ++x) image.at(x, y)[3] = 0;
    }
    return image;
}

Image apply_border(Image image, std::string_view color, double width_pct, double radius_pct, bool outset) {
    if (width_pct <= 0 || image.empty()) return image;
    const int width = std::max(1, percent_of(short_side(image), width_pct));
    const Rgb colour = rgb_or_white(color);
    const int radius = radius_pct > 0 ? corner_radius(short_side(image), radius_pct) : 0;
    if (!outset) {
        paint_frame(image, {0, 0, image.width() - 1, image.height() - 1, radius}, width, colour);
        return image;
    }
    // Summed in 64 bits, so that a huge width is refused here instead of overflowing the canvas's
    // int sides.
    const int64_t grown = int64_t(std::max(image.width(), image.height())) + 2 * int64_t(width);
    if (grown > std::numeric_limits<int>::max())
        throw std::invalid_argument(std::to_string(image.width()) + " x " + std::to_string(image.height()) +
                                    " の画像に " + std::to_string(width) + " ピクセルの枠は太すぎます");
    // A 1000 x 600 image with a 30 px border gets a 1060 x 660 canvas; a corner radius of 60
    // becomes 90 outside, while 0 stays 0 to keep square corners square.
    Image canvas = padded(image, width);
    // The outer radius grows by the width so that the inner edge runs concentric with the image's corners.
    paint_frame(canvas, {0, 0, canvas.width() - 1, canvas.height() - 1, radius > 0 ? radius + width : 0}, width,
                colour);
    return canvas;
}

}  // namespace orvane

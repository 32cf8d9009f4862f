/*
 * Converts rectangles between canvas and picture, where scale is display pixels per image pixel
 * and must be above 0. Dividing by it leads to the picture, multiplying leads back to the canvas.
 */
#include "dialogs/crop/image_mapping.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "imaging/truncate.h"

namespace orvane {
namespace {

// std::nearbyint in the default rounding mode rounds halves to even.
int round_half_even(double v) { return truncate_to_int(std::nearbyint(v)); }

}  // namespace

// At scale 0.5 an edge at 50.25 gives 100.5 and becomes 100, while 50.75 gives 101.5 and becomes
// 102.
Rect to_image_rect(const DisplayRect& r, double scale, Size picture) {
    return {std::max(0, round_half_even(r.x0 / scale)), std::max(0, round_half_even(r.y0 / scale)),
            std::min(picture.width, round_half_even(r.x1 / scale)), std::min(picture.height, round_half_even(r.y1 / scale))};
}

std::vector<Rect> to_image_rects(const std::vector<DisplayRect>& rects, double scale, Size picture) {
    std::vector<Rect> out;
    for (const DisplayRect& d : rects) {
        const Rect r = to_image_rect(d, scale, picture);
        if (r.x1 - r.x0 >= 2 && r.y1 - r.y0 >= 2) out.push_back(r);
    }
    return out;
}

std::optional<DisplayRect> to_display_rect(const Rect& r, double scale, CanvasSize canvas) {
    const double w = canvas.w, h = canvas.h;
    const DisplayRect d{std::clamp(r.x0 * scale, 0.0, w), std::clamp(r.y0 * scale, 0.0, h),
                        std::clamp(r.x1 * scale, 0.0, w), std::clamp(r.y1 * scale, 0.0, h)};
    // Measured after the clamping, so a rectangle mostly off the canvas is dropped too.
    if (d.width() < MIN_SIZE || d.height() < MIN_SIZE) return std::nullopt;
    return d;
}

std::string size_label(const DisplayRect& r, double scale, Size picture, CanvasSize canvas) {
    const bool whole = covers_canvas(r, canvas);
    // Takes the picture's own size for a full selection, since dividing the canvas size by scale
    // can miss it by a pixel.
    const int w = whole ? picture.width : truncate_to_int(r.x1 / scale) - truncate_to_int(r.x0 / scale);
    const int h = whole ? picture.height : truncate_to_int(r.y1 / scale) - truncate_to_int(r.y0 / scale);
    std::string text = std::to_string(w) + "x" + std::to_string(h);
    // A height of 0 with a width of 0 would make the divisor 0. For 1280x720 the divisor is 80,
    // which gives 16:9.
    if (h > 0) {
        const int g = std::gcd(w, h);
        text += "  (約 " + std::to_string(w / g) + ":" + std::to_string(h / g) + ")";
    }
    return text;
}

}  // namespace orvane

#include "watermark/style.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/color.h"
#include "imaging/kernels/composite.h"
#include "imaging/kernels/max_filter.h"
#include "imaging/kernels/rotate.h"
#include "imaging/parallel_rows.h"
#include "imaging/pixel_memory.h"
#include "imaging/truncate.h"

namespace orvane {
namespace {

// A dilation of this many pixels per pass at most: windows of 21 x 21.
constexpr int MAX_PASS_RADIUS = 10;
// Larger outlined watermarks are refused before their memory is asked for.
constexpr int64_t MAX_SIDE = 1 << 16;

Image with_outline(const Image& wm, int px, Rgb color) {
    Image canvas = padded(wm, px);
    const int w = canvas.width(), h = canvas.height();
    const LargeBuffer<uint8_t> alpha = large_buffer<uint8_t>(size_t(w) * size_t(h));
    parallel_rows(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t* s = canvas.row(y) + 3;
            uint8_t* d = &alpha[size_t(y) * size_t(w)];
            for (int x = 0; x < w; ++x, s += 4) d[x] = *s;
        }
    });
    std::vector<int> passes;
    for (int remaining = px; remaining > 0; remaining -= MAX_PASS_RADIUS)
        passes.push_back(std::min(remaining, MAX_PASS_RADIUS));
    max_filter(alpha.get(), w, h, passes);

    underlay(canvas, color, alpha.get());
    return canvas;
}

}  // namespace

int outline_px(int width, const WatermarkStyle& style) {
    return std::max(1, truncate_to_int(width * style.outline_width_pct / 100));
}

Image apply_color_and_outline(const Image& wm, const WatermarkStyle& style) {
    return apply_color_and_outline(wm, style, outline_px(wm.width(), style));
}

Image apply_color_and_outline(const Image& wm, const WatermarkStyle& style, int px) {
    std::optional<Image> tint;
    if (style.color && !style.color->empty())
        if (const auto rgb = parsed_color(*style.color)) tint = tinted(wm, *rgb);
    const Image& src = tint ? *tint : wm;
    if (!style.outline_enabled) return tint ? std::move(*tint) : wm.clone();

    const Rgb color = rgb_or_white(style.outline_color);
    if (int64_t(src.width()) + 2 * int64_t(px) > MAX_SIDE || int64_t(src.height()) + 2 * int64_t(px) > MAX_SIDE)
        throw std::invalid_argument(std::to_string(src.width()) + " x " + std::to_string(src.height()) +
                                    " のウォーターマークに " + std::to_string(px) +
                                    " ピクセルの縁取りは大きすぎます");
    return with_outline(src, px, color);
}

Image apply_transform(const Image& wm, const WatermarkStyle& style) {
    const bool flip_h = style.flip_h, flip_v = style.flip_v;
    const int rot = normalized_degrees(style.rotation_deg);
    // Mirroring top to bottom is mirroring left to right plus a half turn, so
    // the flips and a quarter turn are one exact pass.
    const bool mirror = flip_h != flip_v;
    const int half = flip_v ? 2 : 0;
    if (rot % 90 == 0) return reorient(wm, mirror, half + rot / 90);
    if (!flip_h && !flip_v) return rotate_bicubic(wm, rot);
    return rotate_bicubic(reorient(wm, mirror, half), rot);
}

Size transformed_size(Size wm, const WatermarkStyle& style) {
    const int rot = normalized_degrees(style.rotation_deg);
    if (rot % 180 == 0) return wm;
    if (rot % 90 == 0) return {wm.height, wm.width};
    return rotated_canvas(wm.width, wm.height, rot);
}

}  // namespace orvane

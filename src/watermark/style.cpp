#include "watermark/style.h"

#include <algorithm>
#include <optional>

#include "imaging/color.h"
#include "imaging/kernels/composite.h"
#include "imaging/kernels/max_filter.h"
#include "imaging/kernels/rotate.h"
#include "imaging/parallel_rows.h"
#include "imaging/pixel_memory.h"
#include "imaging/truncate.h"

namespace orvane {
namespace {

// `window` of the outlined canvas of a watermark whose pixels inside
// `from` are `part`: those pixels `px` further right and down, over a layer
// of `color` whose alpha is the watermark's alpha spread by px in every
// direction (a square window, so the corners stay square).
Image with_outline(const Image& part, const Rect& from, int px, Rgb color, const Rect& window) {
    const int left = from.x0 + px, top = from.y0 + px;
    Image canvas = clear_field_part(part, left, top, window);
    const LargeBuffer<uint8_t> alpha = large_buffer<uint8_t>(size_t(part.width()) * size_t(part.height()));
    parallel_rows(part.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t* s = part.row(y) + 3;
            uint8_t* d = &alpha[size_t(y) * size_t(part.width())];
            for (int x = 0; x < part.width(); ++x, s += 4) d[x] = *s;
        }
    });
    const LargeBuffer<uint8_t> spread =
        max_filter(PlacedPlane{alpha.get(), part.width(), part.height(), left, top}, px, window);
    underlay(canvas, color, spread.get());
    return canvas;
}

struct Orientation {
    bool mirror;
    int half;  // 2 for a half turn, else 0
    int degrees;
    // Quarter and half turns and the flips move pixels without resampling.
    bool exact() const { return degrees % 90 == 0; }
};

// Mirroring top to bottom is mirroring left to right plus a half turn, so
// the flips and a quarter turn are one exact pass.
Orientation orientation_of(const WatermarkStyle& style) {
    return {style.flip_h != style.flip_v, style.flip_v ? 2 : 0, normalized_degrees(style.rotation_deg)};
}

}  // namespace

int outline_px(int width, const WatermarkStyle& style) {
    return std::max(1, truncate_to_int(width * style.outline_width_pct / 100));
}

Image apply_color_and_outline(const Image& wm, const WatermarkStyle& style) {
    return apply_color_and_outline(wm, style, outline_px(wm.width(), style));
}

Image apply_color_and_outline(const Image& wm, const WatermarkStyle& style, int px) {
    const Rect whole{0, 0, wm.width() - 1, wm.height() - 1};
    const int grow = style.outline_enabled ? px : 0;
    return apply_color_and_outline_part(wm, whole, style, px,
                                        {0, 0, wm.width() + 2 * grow - 1, wm.height() + 2 * grow - 1});
}

Image apply_color_and_outline_part(const Image& part, const Rect& from, const WatermarkStyle& style, int px,
                                   const Rect& window) {
    std::optional<Image> tint;
    if (style.color && !style.color->empty())
        if (const auto rgb = parsed_color(*style.color)) tint = tinted(part, *rgb);
    const Image& src = tint ? *tint : part;
    if (!style.outline_enabled) return tint ? std::move(*tint) : part.clone();
    return with_outline(src, from, px, rgb_or_white(style.outline_color), window);
}

Image apply_transform(const Image& wm, const WatermarkStyle& style) {
    const Size whole{wm.width(), wm.height()};
    const Size size = transformed_size(whole, style);
    return apply_transform_part(wm, whole, style, {0, 0, size.width - 1, size.height - 1});
}

std::optional<Rect> transform_source_rect(Size whole, const WatermarkStyle& style, const Rect& window) {
    const Orientation o = orientation_of(style);
    if (o.exact()) return reoriented_source_rect(whole, o.mirror, o.half + o.degrees / 90, window);
    const std::optional<Rect> turned = rotated_source_rect(whole, o.degrees, window);
    if (!turned) return std::nullopt;
    return reoriented_source_rect(whole, o.mirror, o.half, *turned);
}

Image apply_transform_part(const Image& part, Size whole, const WatermarkStyle& style, const Rect& window) {
    const Orientation o = orientation_of(style);
    if (o.exact()) return reorient(part, o.mirror, o.half + o.degrees / 90);
    // The flips keep the size, so the part lands where the turn reads it.
    const Rect turned = *rotated_source_rect(whole, o.degrees, window);
    if (!o.mirror && o.half == 0) return rotate_bicubic_part(part, turned.x0, turned.y0, whole, o.degrees, window);
    return rotate_bicubic_part(reorient(part, o.mirror, o.half), turned.x0, turned.y0, whole, o.degrees, window);
}

Size transformed_size(Size wm, const WatermarkStyle& style) {
    const int rot = normalized_degrees(style.rotation_deg);
    if (rot % 180 == 0) return wm;
    if (rot % 90 == 0) return {wm.height, wm.width};
    return rotated_canvas(wm.width, wm.height, rot);
}

}  // namespace orvane

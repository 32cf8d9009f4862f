/*
 * Works out how large a watermark becomes on a given base and where its corner goes, and makes its
 * pixels. Sizes pass through scaling, outlining and turning in that order; prepared_size follows
 * this chain without pixels, so it must change together with prepare_watermark_part. The pixel
 * work first goes backwards, from the wanted window to the resized region it needs, then forwards
 * through resizing, colour and outline, turn and fade.
 */
#include "watermark/geometry.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "imaging/kernels/composite.h"
#include "imaging/kernels/resize.h"
#include "imaging/truncate.h"

namespace orvane {
namespace {

// The largest outlined side that every later size and position still fits
// an int for; only hand-edited settings come near it.
constexpr int64_t MAX_SIDE = int64_t(1) << 30;

}  // namespace

Size scaled_watermark_size(Size source, int base_w, double size_percent, bool at_least_one) {
    int w = truncate_to_int(base_w * size_percent / 100);
    if (at_least_one) w = std::max(1, w);
    // The height follows the already truncated width: a 400 x 300 source at 25 % of a 1000-pixel
    // base becomes 250 wide, and 187.5 high is cut to 187.
    const double ratio = double(w) / source.width;
    int h = truncate_to_int(source.height * ratio);
    if (at_least_one) h = std::max(1, h);
    return {w, h};
}

Size outlined_size(Size scaled, const WatermarkStyle& style) {
    if (!style.outline_enabled) return scaled;
    // 64-bit sums let an oversized side be compared and reported instead of overflowing; a side of
    // exactly 2^30 still passes.
    const int64_t px = outline_px(scaled.width, style);
    const int64_t w = scaled.width + 2 * px, h = scaled.height + 2 * px;
    if (w > MAX_SIDE || h > MAX_SIDE)
        throw std::invalid_argument("縁取りを含めたウォーターマークが " + std::to_string(w) + " x " + std::to_string(h) +
                                    " ピクセルになり、扱える大きさを超えます。大きさか縁取りの太さを小さくしてください");
    return {int(w), int(h)};
}

Size prepared_size(Size source, int base_w, double size_percent, const WatermarkStyle& style, bool at_least_one) {
    return transformed_size(outlined_size(scaled_watermark_size(source, base_w, size_percent, at_least_one), style),
                            style);
}

Corner watermark_corner(const Placement& placement, Size base, Size wm) {
    const int W = base.width, H = base.height, w = wm.width, h = wm.height;
    // A base 1000 wide gives a pad of 20, so a mark 250 wide in a right-hand corner starts at 730.
    const int pad = truncate_to_int(W * 0.02);
    switch (placement.anchor) {
    case Anchor::BottomRight: return {W - w - pad, H - h - pad};
    case Anchor::BottomLeft: return {pad, H - h - pad};
    case Anchor::TopRight: return {W - w - pad, pad};
    case Anchor::TopLeft: return {pad, pad};
    case Anchor::Center: return {(W - w) >> 1, (H - h) >> 1};  // floor, also below zero
    case Anchor::Tile:  // the single mark's place; tile_grid.h places the grid
    case Anchor::Custom: break;
    }
    return {truncate_to_int(W * placement.x_ratio), truncate_to_int(H * placement.y_ratio)};
}

Image prepare_watermark(const Image& source, int base_w, double size_percent, const WatermarkStyle& style,
                        double opacity, bool at_least_one) {
    const Size size = prepared_size({source.width(), source.height()}, base_w, size_percent, style, at_least_one);
    return prepare_watermark_part(source, base_w, size_percent, style, opacity,
                                  {0, 0, size.width - 1, size.height - 1}, at_least_one);
}

Image prepare_watermark_part(const Image& source, int base_w, double size_percent, const WatermarkStyle& style,
                             double opacity, const Rect& window, bool at_least_one) {
    const Size scaled = scaled_watermark_size({source.width(), source.height()}, base_w, size_percent, at_least_one);
    // Tested before outlining, because an outline could give an empty size a positive one.
    if (scaled.width <= 0 || scaled.height <= 0)
        return resize_lanczos(source, scaled.width, scaled.height);  // refuses the empty size, naming both sizes
    const Size outlined = outlined_size(scaled, style);
    const int px = style.outline_enabled ? outline_px(scaled.width, style) : 0;
    // Back from the window through the turn and the outline to the resized
    // pixels it needs; only those are made.
    const std::optional<Rect> o = transform_source_rect(outlined, style, window);
    if (!o) return Image(window.x1 - window.x0 + 1, window.y1 - window.y0 + 1, 0);  // the turned canvas's empty corner
    // Outlined column x lies over resized column x - px, and the outline reaches px further each
    // way, hence 2 * px off the low side and no change on the high side. With px 5, outlined
    // columns 100 to 199 need resized columns 90 to 199, clipped to the resized image.
    const Rect from{std::max(0, o->x0 - 2 * px), std::max(0, o->y0 - 2 * px), std::min(scaled.width - 1, o->x1),
                    std::min(scaled.height - 1, o->y1)};
    const Image resized = resize_lanczos(source, scaled.width, scaled.height, from);
    Image wm = apply_transform_part(apply_color_and_outline_part(resized, from, style, px, *o), outlined, style, window);
    // Fading comes last so that fill and outline fade together; opacity is a percentage, so 50
    // becomes 0.5.
    fade(wm, opacity / 100);
    return wm;
}

}  // namespace orvane

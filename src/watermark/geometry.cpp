#include "watermark/geometry.h"

#include <algorithm>

#include "imaging/kernels/composite.h"
#include "imaging/kernels/resize.h"
#include "imaging/truncate.h"

namespace orvane {

Size scaled_watermark_size(Size source, int base_w, double size_percent, bool at_least_one) {
    int w = truncate_to_int(base_w * size_percent / 100);
    if (at_least_one) w = std::max(1, w);
    const double ratio = double(w) / source.width;
    int h = truncate_to_int(source.height * ratio);
    if (at_least_one) h = std::max(1, h);
    return {w, h};
}

Size outlined_size(Size scaled, const WatermarkStyle& style) {
    if (!style.outline_enabled) return scaled;
    const int px = outline_px(scaled.width, style);
    return {scaled.width + 2 * px, scaled.height + 2 * px};
}

Size prepared_size(Size source, int base_w, double size_percent, const WatermarkStyle& style, bool at_least_one) {
    return transformed_size(outlined_size(scaled_watermark_size(source, base_w, size_percent, at_least_one), style),
                            style);
}

Corner watermark_corner(const Placement& placement, Size base, Size wm) {
    const int W = base.width, H = base.height, w = wm.width, h = wm.height;
    const int pad = truncate_to_int(W * 0.02);
    switch (placement.anchor) {
    case Anchor::BottomRight: return {W - w - pad, H - h - pad};
    case Anchor::BottomLeft: return {pad, H - h - pad};
    case Anchor::TopRight: return {W - w - pad, pad};
    case Anchor::TopLeft: return {pad, pad};
    case Anchor::Center: return {(W - w) >> 1, (H - h) >> 1};  // floor, also below zero
    case Anchor::Custom: break;
    }
    return {truncate_to_int(W * placement.x_ratio), truncate_to_int(H * placement.y_ratio)};
}

Ratios ratios_of_corner(double x, double y, int width, int height) { return {x / width, y / height}; }

Image prepare_watermark(const Image& source, int base_w, double size_percent, const WatermarkStyle& style,
                        double opacity, bool at_least_one) {
    const Size size = scaled_watermark_size({source.width(), source.height()}, base_w, size_percent, at_least_one);
    Image wm = resize_lanczos(source, size.width, size.height);
    wm = apply_transform(apply_color_and_outline(wm, style), style);
    fade(wm, opacity / 100);
    return wm;
}

}  // namespace orvane

/*
 * Prepares a watermark as it appears on a scaled-down view, at a cost that follows the view once
 * that is small. prepare_preview_watermark first fixes the final size from the full-size geometry,
 * then prepares the mark in full or in reduced form, and last fits it to that size. The reduced
 * path fades after the outline is drawn, so the opacity covers the outline too.
 */
#include "watermark/preview.h"

#include <algorithm>
#include <cmath>

#include "imaging/kernels/composite.h"
#include "imaging/kernels/resize.h"
#include "imaging/truncate.h"
#include "watermark/geometry.h"
#include "watermark/style.h"

namespace orvane {
namespace {

// Twice the display size leaves the rotation and the outline's edge some
// pixels to anti-alias with before the final fit.
constexpr double WORK_OVER_DISPLAY = 2.0;

int reduced(int side, double work) { return std::max(1, int(std::lround(side * work))); }

// prepare_watermark's steps at `work` times the full size.
Image prepared_reduced(const Image& source, Size scaled, const WatermarkStyle& style, double opacity, double work) {
    Image wm = resize_lanczos(source, reduced(scaled.width, work), reduced(scaled.height, work));
    // Taken from the full-size width and only then reduced: 400 px at 5 % is 20, so 10 at work
    // 0.5.
    const int thickness = reduced(outline_px(scaled.width, style), work);
    wm = apply_transform(apply_color_and_outline(wm, style, thickness), style);
    fade(wm, opacity / 100);
    return wm;
}

}  // namespace

Size display_size(Size full, double scale) {
    return {std::max(1, truncate_to_int(full.width * scale)), std::max(1, truncate_to_int(full.height * scale))};
}

Image prepare_preview_watermark(const Image& source, int base_w, double size_percent, const WatermarkStyle& style,
                                double opacity, double scale) {
    const Size src{source.width(), source.height()};
    const Size shown = display_size(prepared_size(src, base_w, size_percent, style, true), scale);
    // A scale of 0.25 works at half the full size; from 0.5 up, work reaches 1 and the full
    // preparation runs.
    const double work = WORK_OVER_DISPLAY * scale;
    Image wm = work >= 1.0
                   ? prepare_watermark(source, base_w, size_percent, style, opacity, true)
                   : prepared_reduced(source, scaled_watermark_size(src, base_w, size_percent, true), style,
                                      opacity, work);
    if (wm.width() == shown.width && wm.height() == shown.height) return wm;
    return resize_lanczos(wm, shown.width, shown.height);
}

}  // namespace orvane

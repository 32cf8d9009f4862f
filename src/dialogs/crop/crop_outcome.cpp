#include "dialogs/crop/crop_outcome.h"

#include <optional>

#include "dialogs/crop/crop_params.h"
#include "imaging/effects/corners_border.h"
#include "imaging/effects/region_effects.h"
#include "imaging/kernels/crop.h"
#include "imaging/truncate.h"

namespace orvane {
namespace {

// The image before the frame, or none for "skip".
std::optional<Image> processed(const Image& src, const CropState& s, const Rect& range, bool full,
                               const std::vector<Rect>& stored) {
    const double feather = s.feather_pct / 100;
    const double blur = truncate_to_int(s.blur_radius);
    const double radius_pct = corner_pct(s);
    const bool unchanged = full && radius_pct <= 0 && !border_applies(s);
    if (s.mode == mode::SOFT) {
        if (unchanged) return std::nullopt;
        return apply_soft_focus(src, range, s.soft_opacity / 100, feather, s.soft_color, radius_pct);
    }
    if (s.mode == mode::SOFT_BLUR) {
        if (unchanged) return std::nullopt;
        return apply_soft_focus_blur(src, range, blur, feather, radius_pct);
    }
    if (s.mode == mode::BLUR) {
        std::vector<Rect> regions = stored;
        if (!full) regions.push_back(range);
        if (!regions.empty()) return apply_blur_hide(src, regions, blur, feather, radius_pct);
        if (!border_applies(s)) return std::nullopt;
        return src.clone();
    }
    // Trimming, also for a mode this program does not know. A ticked rounding
    // box alone is a change, even at radius 0.
    if (full && !s.round_corners_enabled && !border_applies(s)) return std::nullopt;
    Image cropped = crop_image(src, range.x0, range.y0, range.x1, range.y1);
    return rounding_active(s) ? apply_rounded_corners(std::move(cropped), s.round_corners_radius_pct)
                              : std::move(cropped);
}

}  // namespace

CropResult crop_outcome(const Image& src, const CropState& s, const Rect& range, bool full,
                        const std::vector<Rect>& stored) {
    std::optional<Image> image = processed(src, s, range, full, stored);
    if (!image) return CropSkip{};
    if (!border_applies(s)) return std::move(*image);
    return apply_border(std::move(*image), s.border_color, s.border_width_pct, corner_pct(s), s.border_outset);
}

}  // namespace orvane

/*
 * Computes what OK yields from the full-size picture: either a skip or a new image. The skip test
 * runs first and needs no pixels; after it, one effect or crop is applied according to the mode,
 * and the frame goes on last, around that result. The skip test and the processing must agree, so
 * a mode added to one needs its case in the other.
 */
#include "dialogs/crop/crop_outcome.h"

#include "dialogs/crop/crop_params.h"
#include "imaging/effects/corners_border.h"
#include "imaging/effects/region_effects.h"
#include "imaging/kernels/crop.h"
#include "imaging/truncate.h"

namespace orvane {
namespace {

// The image before the frame; never called when nothing changes.
Image processed(const Image& src, const CropState& s, const Rect& range, bool full, const std::vector<Rect>& stored) {
    const double feather = s.feather_pct / 100;
    const double blur = truncate_to_int(s.blur_radius);
    const double radius_pct = corner_pct(s);
    if (s.mode == mode::SOFT)
        return apply_soft_focus(src, range, s.soft_opacity / 100, feather, s.soft_color, radius_pct);
    if (s.mode == mode::SOFT_BLUR) return apply_soft_focus_blur(src, range, blur, feather, radius_pct);
    if (s.mode == mode::BLUR) {
        std::vector<Rect> regions = stored;
        // A selection over the whole picture is not a blur region: two stored regions and a full
        // selection blur just the two. With none stored either, only the frame brought us here,
        // and it gets an unchanged copy.
        if (!full) regions.push_back(range);
        return regions.empty() ? src.clone() : apply_blur_hide(src, regions, blur, feather, radius_pct);
    }
    // Trimming, also for a mode this program does not know.
    Image cropped = crop_image(src, range.x0, range.y0, range.x1, range.y1);
    return rounding_active(s) ? apply_rounded_corners(std::move(cropped), s.round_corners_radius_pct)
                              : std::move(cropped);
}

}  // namespace

bool crop_changes_nothing(const CropState& s, bool full, const std::vector<Rect>& stored) {
    // A frame changes the picture in every mode, so it is tested before the mode is looked at.
    if (!full || border_applies(s)) return false;
    // A soft effect placed over the whole picture with square corners counts as no change.
    if (s.mode == mode::SOFT || s.mode == mode::SOFT_BLUR) return corner_pct(s) <= 0;
    if (s.mode == mode::BLUR) return stored.empty();
    // Trimming: a ticked rounding box alone is a change, even at radius 0.
    return !s.round_corners_enabled;
}

CropResult crop_outcome(const Image& src, const CropState& s, const Rect& range, bool full,
                        const std::vector<Rect>& stored) {
    if (crop_changes_nothing(s, full, stored)) return CropSkip{};
    Image image = processed(src, s, range, full, stored);
    if (!border_applies(s)) return image;
    return apply_border(std::move(image), s.border_color, s.border_width_pct, corner_pct(s), s.border_outset);
}

}  // namespace orvane

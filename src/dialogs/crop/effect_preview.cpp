/*
 * Renders the effect of the current mode on the display copy. It turns the percentages into
 * fractions and the rectangles into whole pixels, then calls the one image operation that fits the
 * mode. Trimming and tiny selections return early and keep the old preview.
 */
#include "dialogs/crop/effect_preview.h"

#include <algorithm>

#include "dialogs/crop/crop_params.h"
#include "imaging/effects/region_effects.h"
#include "imaging/truncate.h"

namespace orvane {
namespace {

Rect whole_pixels(const DisplayRect& r) {
    return {truncate_to_int(r.x0), truncate_to_int(r.y0), truncate_to_int(r.x1), truncate_to_int(r.y1)};
}

}  // namespace

PreviewOutcome preview_outcome(const Image& display, const CropState& s, const DisplayRect& selection,
                               const std::vector<DisplayRect>& stored, double scale) {
    if (!is_effect_mode(s.mode)) return KeepPreview{};
    const Rect active = whole_pixels(selection);
    if (active.x1 - active.x0 < 2 || active.y1 - active.y0 < 2) return KeepPreview{};
    const double feather = s.feather_pct / 100;
    // A radius of 30 at scale 0.4 becomes 12. A radius of 5 at scale 0.1 would truncate to 0 and
    // is raised to 1.
    const double blur = std::max(1, truncate_to_int(s.blur_radius * scale));
    const double radius_pct = corner_pct(s);
    if (s.mode == mode::SOFT)
        return apply_soft_focus(display, active, s.soft_opacity / 100, feather, s.soft_color, radius_pct);
    if (s.mode == mode::SOFT_BLUR) return apply_soft_focus_blur(display, active, blur, feather, radius_pct);

    std::vector<Rect> regions;
    for (const DisplayRect& r : stored) regions.push_back(whole_pixels(r));
    // A selection over the whole picture does not count as a region, as it would blur everything.
    // Without stored regions that leaves nothing to blur, and the preview is cleared.
    const bool whole = active.x0 <= 0 && active.y0 <= 0 && active.x1 >= display.width() && active.y1 >= display.height();
    if (!whole) regions.push_back(active);
    if (regions.empty()) return ClearPreview{};
    return apply_blur_hide(display, regions, blur, feather, radius_pct);
}

}  // namespace orvane

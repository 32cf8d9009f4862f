/*
 * Looks up a combo box preset by its exact label and turns it into a ratio; an unknown label ends
 * as false or none.
 */
#include "dialogs/crop/aspect_ratios.h"

#include <algorithm>

namespace orvane {
namespace {

const AspectPreset* find_preset(std::string_view label) {
    auto it = std::find_if(ASPECT_RATIOS.begin(), ASPECT_RATIOS.end(),
                           [&](const AspectPreset& p) { return label == p.label; });
    return it == ASPECT_RATIOS.end() ? nullptr : &*it;
}

}  // namespace

bool is_aspect_label(std::string_view label) { return find_preset(label) != nullptr; }

std::optional<Ratio> preset_ratio(std::string_view label, Size picture) {
    const AspectPreset* p = find_preset(label);
    if (!p || p->kind == AspectPreset::FREE) return std::nullopt;
    // Not reduced: a 1920 by 1080 picture gives 1920:1080, which does not compare equal to 16:9.
    if (p->kind == AspectPreset::SOURCE) return Ratio{double(picture.width), double(picture.height)};
    return p->ratio;
}

}  // namespace orvane

#pragma once

#include <string_view>

#include "settings/crop_view.h"

namespace orvane {

// The values of CropState::mode the dialog offers.
namespace mode {
inline constexpr std::string_view TRIM = "trim";
inline constexpr std::string_view SOFT = "soft";
inline constexpr std::string_view SOFT_BLUR = "soft_blur";
inline constexpr std::string_view BLUR = "blur";
}  // namespace mode

// soft, soft_blur and blur keep the whole picture; anything else trims.
bool is_effect_mode(std::string_view m);

// Rounding is active when the switch is on and the radius above 0.
bool rounding_active(const CropState& s);
// A frame applies when the switch is on and the width above 0.
bool border_applies(const CropState& s);
// The percentage that rounds effect regions and frame corners: the radius
// while the switch is on, whatever its value, else 0.
double corner_pct(const CropState& s);

}  // namespace orvane

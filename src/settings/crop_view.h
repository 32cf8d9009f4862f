#pragma once

#include <string>

#include "settings/config.h"
#include "settings/keys.h"

namespace orvane {

// The crop dialog's parameters, read when it opens and written by its OK.
struct CropState {
    std::string mode{defaults::CROP_MODE};  // "trim", "soft", "soft_blur", "blur"; others kept as they are
    double blur_radius = defaults::BLUR_RADIUS;
    double feather_pct = defaults::FEATHER_PCT;
    std::string soft_color{defaults::SOFT_COLOR};
    double soft_opacity = defaults::SOFT_OPACITY;
    bool round_corners_enabled = false;
    double round_corners_radius_pct = defaults::ROUND_CORNERS_RADIUS_PCT;
    bool border_enabled = false;
    std::string border_color{defaults::BORDER_COLOR};
    double border_width_pct = defaults::BORDER_WIDTH_PCT;
    bool border_outset = false;
    bool operator==(const CropState&) const = default;
};

// Numbers outside their control's range are clamped to it.
CropState read_crop_state(const Config& cfg);
// Writes all eleven keys in their order: numbers as reals, switches as
// booleans, colours and the mode as text.
void write_crop_state(Config& cfg, const CropState& state);

}  // namespace orvane

#include "settings/crop_view.h"

#include "settings/config_values.h"

namespace orvane {

CropState read_crop_state(const Config& cfg) {
    CropState s;
    s.mode = string_or(cfg, key::CROP_MODE, s.mode);
    s.blur_radius = number_or(cfg, key::BLUR_RADIUS, s.blur_radius);
    s.feather_pct = number_or(cfg, key::FEATHER_PCT, s.feather_pct);
    s.soft_color = string_or(cfg, key::SOFT_COLOR, s.soft_color);
    s.soft_opacity = number_or(cfg, key::SOFT_OPACITY, s.soft_opacity);
    s.round_corners_enabled = truthy(cfg, key::ROUND_CORNERS_ENABLED, false);
    s.round_corners_radius_pct = number_or(cfg, key::ROUND_CORNERS_RADIUS_PCT, s.round_corners_radius_pct);
    s.border_enabled = truthy(cfg, key::BORDER_ENABLED, false);
    s.border_color = string_or(cfg, key::BORDER_COLOR, s.border_color);
    s.border_width_pct = number_or(cfg, key::BORDER_WIDTH_PCT, s.border_width_pct);
    s.border_outset = truthy(cfg, key::BORDER_OUTSET, false);
    return s;
}

void write_crop_state(Config& cfg, const CropState& s) {
    cfg[key::CROP_MODE] = s.mode;
    cfg[key::BLUR_RADIUS] = s.blur_radius;
    cfg[key::FEATHER_PCT] = s.feather_pct;
    cfg[key::SOFT_COLOR] = s.soft_color;
    cfg[key::SOFT_OPACITY] = s.soft_opacity;
    cfg[key::ROUND_CORNERS_ENABLED] = s.round_corners_enabled;
    cfg[key::ROUND_CORNERS_RADIUS_PCT] = s.round_corners_radius_pct;
    cfg[key::BORDER_ENABLED] = s.border_enabled;
    cfg[key::BORDER_COLOR] = s.border_color;
    cfg[key::BORDER_WIDTH_PCT] = s.border_width_pct;
    cfg[key::BORDER_OUTSET] = s.border_outset;
}

}  // namespace orvane

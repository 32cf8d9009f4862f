/*
 * Carries the crop dialog's parameters between the JSON record and a CropState. Reading starts
 * from a default-built state and passes each number and text field's own value as the fallback, so
 * the struct's initialisers decide what a missing key gives. Writing assigns key by key, which
 * leaves the rest of the record alone.
 */
#include "settings/crop_view.h"

#include <algorithm>

#include "settings/config_values.h"

namespace orvane {
namespace {

// The clamp comes last, so it holds stored values and fallbacks alike: a stored blur_radius of 200
// comes back as 150.
double number_in(const Config& cfg, const char* key, double fallback, defaults::Range range) {
    return within(number_or(cfg, key, fallback), range);
}

}  // namespace

CropState read_crop_state(const Config& cfg) {
    CropState s;
    s.mode = string_or(cfg, key::CROP_MODE, s.mode);
    s.blur_radius = number_in(cfg, key::BLUR_RADIUS, s.blur_radius, defaults::BLUR_RADIUS_RANGE);
    s.feather_pct = number_in(cfg, key::FEATHER_PCT, s.feather_pct, defaults::FEATHER_PCT_RANGE);
    s.soft_color = string_or(cfg, key::SOFT_COLOR, s.soft_color);
    s.soft_opacity = number_in(cfg, key::SOFT_OPACITY, s.soft_opacity, defaults::SOFT_OPACITY_RANGE);
    s.round_corners_enabled = truthy(cfg, key::ROUND_CORNERS_ENABLED, false);
    s.round_corners_radius_pct = number_in(cfg, key::ROUND_CORNERS_RADIUS_PCT, s.round_corners_radius_pct, defaults::ROUND_CORNERS_RADIUS_PCT_RANGE);
    s.border_enabled = truthy(cfg, key::BORDER_ENABLED, false);
    s.border_color = string_or(cfg, key::BORDER_COLOR, s.border_color);
    s.border_width_pct = number_in(cfg, key::BORDER_WIDTH_PCT, s.border_width_pct, defaults::BORDER_WIDTH_PCT_RANGE);
    s.border_outset = truthy(cfg, key::BORDER_OUTSET, false);
    return s;
}

// Numbers are stored as given, without a clamp; the next read_crop_state holds them to their
// ranges.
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

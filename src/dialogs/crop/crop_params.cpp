/*
 * Small tests on the crop state that the effect panel, the effect preview and the frame preview
 * share, so that they agree on when a setting counts.
 */
#include "dialogs/crop/crop_params.h"

namespace orvane {

bool is_effect_mode(std::string_view m) { return m == mode::SOFT || m == mode::SOFT_BLUR || m == mode::BLUR; }
bool rounding_active(const CropState& s) { return s.round_corners_enabled && s.round_corners_radius_pct > 0; }
bool border_applies(const CropState& s) { return s.border_enabled && s.border_width_pct > 0; }
double corner_pct(const CropState& s) { return s.round_corners_enabled ? s.round_corners_radius_pct : 0; }

}  // namespace orvane

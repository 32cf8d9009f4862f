#include <gtest/gtest.h>

#include "settings/crop_view.h"

using orvane::Config;
using orvane::CropState;

// A hand-edited record shows in the crop dialog what OK will do: numbers
// beyond their control's range come in clamped, fractions inside it stay.
TEST(CropView, NumbersAreClampedToTheirControlsRange) {
    const struct {
        const char* key;
        double stored, read;
        double CropState::*field;
    } cases[] = {
        {"blur_radius", 1000, 150, &CropState::blur_radius},
        {"blur_radius", 0, 5, &CropState::blur_radius},
        {"blur_radius", 12.5, 12.5, &CropState::blur_radius},
        {"feather_pct", -3, 0, &CropState::feather_pct},
        {"feather_pct", 31, 30, &CropState::feather_pct},
        {"soft_opacity", 250, 100, &CropState::soft_opacity},
        {"round_corners_radius_pct", 80, 50, &CropState::round_corners_radius_pct},
        {"round_corners_radius_pct", -1, 0, &CropState::round_corners_radius_pct},
        {"border_width_pct", 1e300, 30, &CropState::border_width_pct},
        {"border_width_pct", 2.7, 2.7, &CropState::border_width_pct},
    };
    for (const auto& c : cases) {
        const CropState state = orvane::read_crop_state(Config{{c.key, c.stored}});
        EXPECT_EQ(state.*c.field, c.read) << c.key << " " << c.stored;
    }
}

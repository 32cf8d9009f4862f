#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "imaging/image.h"

namespace orvane {

// Width : height.
struct Ratio {
    double w = 1, h = 1;
    bool operator==(const Ratio&) const = default;
};

// One entry of the aspect combo box. A free preset has no ratio; the source
// preset takes the picture's own.
struct AspectPreset {
    enum Kind { FREE, SOURCE, FIXED };
    const char* label;
    Kind kind;
    Ratio ratio{};
};

inline constexpr const char* SOURCE_ASPECT = "元画像と同じ比率";

// In the order the combo box lists them.
inline constexpr std::array<AspectPreset, 9> ASPECT_RATIOS{{
    {"自由", AspectPreset::FREE},
    {SOURCE_ASPECT, AspectPreset::SOURCE},
    {"1:1 (正方形)", AspectPreset::FIXED, {1, 1}},
    {"4:5 (縦)", AspectPreset::FIXED, {4, 5}},
    {"5:4 (横)", AspectPreset::FIXED, {5, 4}},
    {"3:4 (縦)", AspectPreset::FIXED, {3, 4}},
    {"4:3 (横)", AspectPreset::FIXED, {4, 3}},
    {"9:16 (縦)", AspectPreset::FIXED, {9, 16}},
    {"16:9 (横)", AspectPreset::FIXED, {16, 9}},
}};

bool is_aspect_label(std::string_view label);

// The ratio a preset holds a selection to on a picture of that size; none
// for "自由" and for a label that is not a preset.
std::optional<Ratio> preset_ratio(std::string_view label, Size picture);

}  // namespace orvane

/*
 * Predicts what X does with a picture: which part the timeline shows, and whether a PNG is kept,
 * converted or refused. Shapes and limits come from RULES, and layout names are looked up in
 * LAYOUTS in both directions. The verdict's checks run from outright refusal to the one that may
 * need a colour count, and the first match gives the reason.
 */
#include "x/x_rules.h"

#include <algorithm>
#include <cstdio>

namespace orvane::x {
namespace {

// The centre of the picture at the shape `aspect` (width / height).
Shown centre_at(double width, double height, double aspect) {
    // Too wide for the shape: the full height stays and the sides are cut evenly. 1600 x 800 at
    // 7/8 keeps 700 px across, from 450 to 1150.
    if (width / height > aspect) {
        const double w = height * aspect;
        return {(width - w) / 2, 0, (width + w) / 2, height};
    }
    const double h = width / aspect;
    return {0, (height - h) / 2, width, (height + h) / 2};
}

}  // namespace

TimelineLayout layout_of(std::string_view stored) {
    for (const LayoutName& n : LAYOUTS)
        if (n.stored == stored) return n.layout;
    return TimelineLayout::None;
}

std::string_view stored_name(TimelineLayout layout) {
    for (const LayoutName& n : LAYOUTS)
        if (n.layout == layout) return n.stored;
    return LAYOUTS.front().stored;
}

std::optional<Shown> timeline_shown(double width, double height, TimelineLayout layout) {
    switch (layout) {
    case TimelineLayout::None: return std::nullopt;
    case TimelineLayout::One: {
        // A 3000 x 1000 picture clamps from 3 to 2 and loses 500 px on each side; a shape within
        // the range is its own aspect, so nothing is cut.
        const double aspect = std::clamp(width / height, RULES.single_min_aspect, RULES.single_max_aspect);
        return centre_at(width, height, aspect);
    }
    case TimelineLayout::Two: return centre_at(width, height, RULES.cell_two);
    case TimelineLayout::ThreeLeft: return centre_at(width, height, RULES.cell_three_left);
    case TimelineLayout::ThreeRight: return centre_at(width, height, RULES.cell_three_right);
    case TimelineLayout::Four: return centre_at(width, height, RULES.cell_four);
    }
    return std::nullopt;
}

std::string size_text(uint64_t bytes) {
    constexpr uint64_t MB = 1024 * 1024;
    char text[32];
    // Compared in integers: 104857 bytes reads "102.4 kB", 104858 reads "0.1 MB".
    if (bytes * 10 < MB)
        std::snprintf(text, sizeof text, "%.1f kB", double(bytes) / 1024);
    else
        std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / MB);
    return text;
}

Verdict png_verdict(Size size, uint64_t bytes, const std::function<bool()>& few_colours) {
    const int long_side = std::max(size.width, size.height);
    // Has to come first: a 9000 px PNG that is also over the byte limit is refused, not converted.
    if (long_side > RULES.refused_long_side)
        return {Fate::Refused, "長辺が " + std::to_string(RULES.refused_long_side) + " px を超える画像は X が受け付けません (" +
                                   std::to_string(long_side) + " px)"};
    if (bytes > RULES.max_bytes)
        return {Fate::Recompressed, size_text(RULES.max_bytes) + " を超える PNG は X が JPEG (品質 85) に変換します (" +
                                        size_text(bytes) + ")"};
    if (long_side > RULES.kept_long_side)
        return {Fate::Recompressed, "長辺が " + std::to_string(RULES.kept_long_side) + " px を超える画像は X が縮小して JPEG に変換します (" +
                                        std::to_string(long_side) + " px)"};
    // At 1000 x 1000, a file of 999999 bytes is kept without counting colours, while 1000000 bytes
    // calls few_colours.
    if (bytes >= uint64_t(size.width) * uint64_t(size.height) && !few_colours())
        return {Fate::Recompressed, "幅×高さ のバイト数以上で " + std::to_string(RULES.palette_colours) + " 色を超える PNG は X が JPEG に変換します"};
    return {};
}

}  // namespace orvane::x

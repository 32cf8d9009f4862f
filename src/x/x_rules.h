#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "imaging/image.h"

namespace orvane::x {

// X's behaviour as observed, not as promised: every number the program
// knows about X is in this table, with where it comes from, so that a
// change at X is a change of one row.
struct Rules {
    // A single picture is shown whole in the timeline between these shapes
    // (width / height); beyond them the centre is shown at the nearer one.
    // Upload tests 2021-2025, after X replaced its saliency crop.
    double single_min_aspect = 3.0 / 4;
    double single_max_aspect = 2.0 / 1;
    // The cells of 2, 3 and 4 pictures, each a centre crop of its picture.
    // Cited design sizes 700 x 800 (2 and the left of 3) and 1200 x 686
    // (the right two of 3, all of 4); public upload tests 2019-2025.
    double cell_two = 7.0 / 8;
    double cell_three_left = 7.0 / 8;
    double cell_three_right = 1200.0 / 686;
    double cell_four = 1200.0 / 686;
    // A PNG is served as uploaded only within these limits, and when it is
    // smaller in bytes than width x height or has at most this many
    // colours; otherwise X serves a quality-85 JPEG. X developer
    // documentation on media upload (5 MB images) and public tests 2019-2025.
    uint64_t max_bytes = 5 * 1024 * 1024;
    int kept_long_side = 4096;      // larger pictures are scaled down to it
    int refused_long_side = 8192;   // X's media documentation: larger is refused
    int palette_colours = 256;
};
inline constexpr Rules RULES;

// What the placement preview frames: how many pictures the post has, and
// for three which one this is.
enum class TimelineLayout { None, One, Two, ThreeLeft, ThreeRight, Four };

// The layouts in the order the placement dialog offers them, with the label
// shown and the value stored under `x_timeline_layout`.
struct LayoutName {
    TimelineLayout layout;
    std::string_view label, stored;
};
inline constexpr std::array<LayoutName, 6> LAYOUTS = {{
    {TimelineLayout::None, "なし", "none"},
    {TimelineLayout::One, "1枚", "1"},
    {TimelineLayout::Two, "2枚", "2"},
    {TimelineLayout::ThreeLeft, "3枚(左)", "3l"},
    {TimelineLayout::ThreeRight, "3枚(右)", "3r"},
    {TimelineLayout::Four, "4枚", "4"},
}};
// An unknown stored value reads as None.
TimelineLayout layout_of(std::string_view stored);
std::string_view stored_name(TimelineLayout layout);

// The part of a `width` x `height` picture the timeline shows, in the
// picture's own pixels (fractions allowed); none for TimelineLayout::None.
struct Shown {
    double x0, y0, x1, y1;
    bool operator==(const Shown&) const = default;
};
std::optional<Shown> timeline_shown(double width, double height, TimelineLayout layout);

// Whether X serves a PNG as it is.
enum class Fate { Kept, Recompressed, Refused };
struct Verdict {
    Fate fate = Fate::Kept;
    std::string reason;  // Japanese; empty when kept
};
// The fate of a PNG of `size` and `bytes`. `few_colours` is asked only
// when the colour count decides: whether the picture has at most
// RULES.palette_colours colours.
Verdict png_verdict(Size size, uint64_t bytes, const std::function<bool()>& few_colours);

// A file's size for the status line: "12.3 MB" (megabytes of 2^20 bytes,
// one decimal), or below 0.1 MB "12.3 kB" (kilobytes of 2^10 bytes, one
// decimal), so that a small file never reads "0.0 MB".
std::string size_text(uint64_t bytes);

}  // namespace orvane::x

#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "settings/config.h"
#include "settings/keys.h"

namespace orvane {

enum class WatermarkKind { Image, Text, None };

// What to draw: `wm_type` (default "image"; any other unknown value counts
// as an image too) and the keys of that kind.
struct WatermarkSource {
    WatermarkKind kind = WatermarkKind::Image;
    std::string path;       // image file, for Image
    std::string text;       // for Text
    std::string font_path;  // for Text; "" selects the fallback fonts
    std::string text_color{defaults::TEXT_COLOR};  // for Text: `wm_color`, black when unset
    bool operator==(const WatermarkSource&) const = default;
};

// The kind `wm_type` names: "image" (also when the key is absent), "text" or
// "none"; none for any other value, null included.
std::optional<WatermarkKind> named_watermark_kind(const Config& cfg);
// The kind to draw: the named one, else an image.
WatermarkKind watermark_kind(const Config& cfg);
// Throws naming the key when the kind is an image and `watermark_path` is
// missing or not text.
WatermarkSource read_watermark_source(const Config& cfg);
// The four source keys as a watermark picker starts from them: missing or
// non-text values are empty, the kind reads as above; the text colour is not
// read and stays black.
WatermarkSource read_source_keys(const Config& cfg);
// Writes `wm_type`, `watermark_path`, `wm_text` and `wm_font_path`.
void write_source_keys(Config& cfg, const WatermarkSource& source);

// The seven style keys shared by the job, the placement preview and the flow.
struct WatermarkStyle {
    std::optional<std::string> color;  // tint; none keeps the watermark's own colours
    bool outline_enabled = false;
    std::string outline_color{"#ffffff"};
    double outline_width_pct = 3;      // percent of the resized watermark's width
    int rotation_deg = 0;              // clockwise, 0..359
    bool flip_h = false;
    bool flip_v = false;
    bool operator==(const WatermarkStyle&) const = default;
};

// An angle in whole degrees 0..359: truncated, then modulo 360 (-90 gives
// 270); 0 for a value that is not finite.
int normalized_degrees(double deg);

// Missing or unreadable keys take their defaults; text that spells a number
// counts as that number for the outline width; the rotation is truncated and
// taken modulo 360.
WatermarkStyle read_style(const Config& cfg);
// Writes all seven keys: the tint as text or null, flags as booleans, the
// width as a real and the rotation as an integer.
void write_style(Config& cfg, const WatermarkStyle& style);

enum class Anchor { BottomRight, BottomLeft, TopRight, TopLeft, Center, Custom };

// The stored `position` labels, in their order.
inline constexpr std::array<std::pair<Anchor, std::string_view>, 6> POSITIONS = {{
    {Anchor::BottomRight, "右下"},
    {Anchor::BottomLeft, "左下"},
    {Anchor::TopRight, "右上"},
    {Anchor::TopLeft, "左上"},
    {Anchor::Center, "中央"},
    {Anchor::Custom, "カスタム"},
}};
std::string_view position_label(Anchor anchor);
// Any label other than the five fixed ones acts as a custom position.
Anchor anchor_of(std::string_view label);

struct Placement {
    Anchor anchor = Anchor::Custom;
    double x_ratio = 0;       // left edge as a fraction of the width, for Custom
    double y_ratio = 0;       // top edge as a fraction of the height, for Custom
    double size_percent = 0;  // width as percent of the base image's width
    double opacity = 0;       // percent
};

enum class PlacementReader {
    Job,     // `position` required; ratios default to the middle
    Placer,  // `position` not read; ratios default to where the placement dialog starts
};
// Throws naming the key when `size_percent` or `opacity` (or, for the job,
// `position`) is missing or not a number.
Placement read_placement(const Config& cfg, PlacementReader reader);
// Writes the ratios, size and opacity (not `position`), all as reals, except
// that an integer opacity the placement left unchanged stays as it was.
void write_placement(Config& cfg, const Placement& placement);

}  // namespace orvane

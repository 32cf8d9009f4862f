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

// Tile repeats the watermark over the whole picture on a grid through the
// custom position.
enum class Anchor { BottomRight, BottomLeft, TopRight, TopLeft, Center, Tile, Custom };

// The stored `position` labels, in their order.
inline constexpr std::array<std::pair<Anchor, std::string_view>, 7> POSITIONS = {{
    {Anchor::BottomRight, "右下"},
    {Anchor::BottomLeft, "左下"},
    {Anchor::TopRight, "右上"},
    {Anchor::TopLeft, "左上"},
    {Anchor::Center, "中央"},
    {Anchor::Tile, "タイル"},
    {Anchor::Custom, "カスタム"},
}};
std::string_view position_label(Anchor anchor);
// Any label other than the five fixed ones and タイル acts as a custom position.
Anchor anchor_of(std::string_view label);

// A tile's top-left corner as fractions of the picture's width and height.
struct TilePhase {
    double x_ratio = 0, y_ratio = 0;
    bool operator==(const TilePhase&) const = default;
};

// How a tiled watermark repeats (`tile_gap_pct`, `tile_row_offset`) and
// where its grid lies (`tile_x_ratio`, `tile_y_ratio`).
struct TileGrid {
    double gap_pct = defaults::TILE_GAP_PCT;  // between tiles: percent of the watermark's width across, height down
    bool row_offset = defaults::TILE_ROW_OFFSET;  // every other row shifted by half a step
    // The tile the grid passes through; none: through the single mark's
    // place, so that tiling on and off keeps that place.
    std::optional<TilePhase> through = std::nullopt;
    bool operator==(const TileGrid&) const = default;
};

// Where and how the watermark goes on a picture: what the job composites,
// what the placement dialog starts from and hands back, and what the
// settings dialog's sample placement keeps.
struct Placement {
    Anchor anchor = Anchor::Custom;
    double x_ratio = 0;       // left edge as a fraction of the width, for Custom (tiled or not)
    double y_ratio = 0;       // top edge as a fraction of the height, for Custom (tiled or not)
    double size_percent = 0;  // width before outline and rotation, percent of the base image's width
    double opacity = 0;       // percent
    WatermarkStyle style;
    TileGrid tiles;           // for Tile
    bool operator==(const Placement&) const = default;
};

enum class PlacementReader {
    Job,       // `position`, `size_percent` and `opacity` required; ratios default to the middle
    Placer,    // `size_percent` and `opacity` required; `position` read only for whether it is
               // タイル (otherwise Custom); ratios default to where the placement dialog starts
    Settings,  // nothing required: numbers may be spelt as text, missing ones take the settings
               // dialog's defaults; `position` as for Placer; the outline counts as on when truthy
};
// The placement, its style and its tile grid. Throws naming the key when a
// required value is missing or not a number. The grid's keys are never
// required: missing or unreadable ones take their defaults, the gap may be
// spelt as text and is held to its range; the grid's place needs both its
// ratios.
Placement read_placement(const Config& cfg, PlacementReader reader);

enum class PlacementKeys {
    All,          // ratios, size, opacity and all seven style keys
    AllButTurn,   // the same without the rotation and the flips
};
// Writes the ratios, size and opacity as reals, except that an integer
// opacity the placement left unchanged stays as it was, and the style keys
// `keys` names. `position` is written only where tiling changes: a tiled
// placement stores タイル and its grid; an untiled one over a stored タイル
// stores カスタム, the place it was given; any other position stays. The
// ratios are always the single mark's place.
void write_placement(Config& cfg, const Placement& placement, PlacementKeys keys = PlacementKeys::All);

}  // namespace orvane

/*
 * Translates the watermark's part of the settings record into typed structs and back.
 * read_placement gathers the style, tile grid and numbers through read_numbers, where the reader
 * decides which keys are required and which defaults apply, and then clamps the result. The write
 * functions change only their own keys in the record they are given. Kinds and anchors are matched
 * against the same names in both directions, so what is written reads back as the same value.
 */
#include "settings/watermark_view.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "settings/config_values.h"
#include "settings/keys.h"

namespace orvane {
namespace {

// The return after the switch serves Image and also any value outside the enum.
const char* kind_name(WatermarkKind kind) {
    switch (kind) {
    case WatermarkKind::Text: return "text";
    case WatermarkKind::None: return "none";
    case WatermarkKind::Image: break;
    }
    return "image";
}

void write_tint_and_outline(Config& cfg, const WatermarkStyle& style) {
    // A missing tint is stored as null, not left out, so an earlier colour does not survive;
    // read_style takes null as no tint.
    cfg[key::WM_COLOR] = style.color ? Config(*style.color) : Config(nullptr);
    cfg[key::OUTLINE_ENABLED] = style.outline_enabled;
    cfg[key::OUTLINE_COLOR] = style.outline_color;
    cfg[key::OUTLINE_WIDTH_PCT] = style.outline_width_pct;
}

// An absent or non-text position counts as not tiled.
bool stored_tile(const Config& cfg) {
    return string_or(cfg, key::POSITION, "") == position_label(Anchor::Tile);
}

TileGrid read_tile_grid(const Config& cfg) {
    TileGrid grid;
    const defaults::Range gap = defaults::TILE_GAP_PCT_RANGE;
    // A stored gap of 400 becomes 300, and the text "25" counts as 25.
    grid.gap_pct = within(number_or_text_at(cfg, key::TILE_GAP_PCT).value_or(grid.gap_pct), gap);
    grid.row_offset = truthy(cfg, key::TILE_ROW_OFFSET, grid.row_offset);
    const std::optional<double> x = number_or_text_at(cfg, key::TILE_X_RATIO);
    const std::optional<double> y = number_or_text_at(cfg, key::TILE_Y_RATIO);
    // One ratio without the other is ignored, and the grid then passes through the single mark's
    // place.
    if (x && y) grid.through = TilePhase{*x, *y};
    return grid;
}

// Only a change of tiling touches the stored position.
void write_tiling(Config& cfg, const Placement& p) {
    if (p.anchor == Anchor::Tile) {
        cfg[key::POSITION] = std::string(position_label(Anchor::Tile));
        cfg[key::TILE_GAP_PCT] = p.tiles.gap_pct;
        cfg[key::TILE_ROW_OFFSET] = p.tiles.row_offset;
        if (p.tiles.through) {
            cfg[key::TILE_X_RATIO] = p.tiles.through->x_ratio;
            cfg[key::TILE_Y_RATIO] = p.tiles.through->y_ratio;
        } else {
            // Left in place, the old corner would come back as `through` on the next read.
            cfg.erase(key::TILE_X_RATIO);
            cfg.erase(key::TILE_Y_RATIO);
        }
    } else if (stored_tile(cfg)) {
        // Otherwise the next read would still find the tile label and turn tiling on again. The
        // grid's keys stay in the record.
        cfg[key::POSITION] = std::string(position_label(Anchor::Custom));
    }
}

void write_turn(Config& cfg, const WatermarkStyle& style) {
    cfg[key::WM_ROTATION_DEG] = style.rotation_deg;
    cfg[key::WM_FLIP_H] = style.flip_h;
    cfg[key::WM_FLIP_V] = style.flip_v;
}

}  // namespace

int normalized_degrees(double deg) {
    if (!std::isfinite(deg)) return 0;
    // fmod keeps the sign, so -90 stays -90 and the added 360 makes it 270; the last modulo brings
    // positive angles back, as 725 gives 5, then 365, then 5. Reducing before the cast keeps large
    // angles within int.
    return (int(std::fmod(std::trunc(deg), 360.0)) + 360) % 360;
}

std::optional<WatermarkKind> named_watermark_kind(const Config& cfg) {
    const auto stored = cfg.find(key::WM_TYPE);
    // string_or alone would treat an absent key and a null one alike. The lookup separates them:
    // absent takes the default name, while a present non-text value matches no kind.
    const std::string name = stored == cfg.end() ? std::string(defaults::WM_TYPE) : string_or(cfg, key::WM_TYPE, "");
    for (const WatermarkKind kind : {WatermarkKind::Image, WatermarkKind::Text, WatermarkKind::None})
        if (name == kind_name(kind)) return kind;
    return std::nullopt;
}

WatermarkKind watermark_kind(const Config& cfg) { return named_watermark_kind(cfg).value_or(WatermarkKind::Image); }

WatermarkSource read_watermark_source(const Config& cfg) {
    WatermarkSource source;
    source.kind = watermark_kind(cfg);
    // Only the keys of the chosen kind are read, so a text watermark works without
    // `watermark_path`, and None reads nothing more.
    if (source.kind == WatermarkKind::Image) {
        const Config& path = required_value(cfg, key::WATERMARK_PATH);
        if (!path.is_string())
            throw std::runtime_error(std::string("設定 \"") + key::WATERMARK_PATH +
                                     "\" がファイルパスではありません: " + path.dump());
        source.path = path.get<std::string>();
    } else if (source.kind == WatermarkKind::Text) {
        source.text = string_or(cfg, key::WM_TEXT, "");
        source.font_path = string_or(cfg, key::WM_FONT_PATH, "");
        source.text_color = string_or(cfg, key::WM_COLOR, "");
        // An absent, null, non-text or empty colour arrives here as an empty string.
        if (source.text_color.empty()) source.text_color = defaults::TEXT_COLOR;
    }
    return source;
}

// Reads the keys of every kind, whichever is current, and never demands a path. As
// write_source_keys stores them all again, switching from image to text and back keeps the path.
WatermarkSource read_source_keys(const Config& cfg) {
    WatermarkSource source;
    source.kind = watermark_kind(cfg);
    source.path = string_or(cfg, key::WATERMARK_PATH, "");
    source.text = string_or(cfg, key::WM_TEXT, "");
    source.font_path = string_or(cfg, key::WM_FONT_PATH, "");
    return source;
}

void write_source_keys(Config& cfg, const WatermarkSource& source) {
    // An unknown stored type was read as an image, so writing it back replaces it with "image".
    cfg[key::WM_TYPE] = kind_name(source.kind);
    cfg[key::WATERMARK_PATH] = source.path;
    cfg[key::WM_TEXT] = source.text;
    cfg[key::WM_FONT_PATH] = source.font_path;
}

WatermarkStyle read_style(const Config& cfg) {
    WatermarkStyle style;
    if (auto it = cfg.find(key::WM_COLOR); it != cfg.end() && it->is_string()) style.color = it->get<std::string>();
    // Only a JSON true turns the outline on here; read_numbers applies a looser test for the
    // settings dialog.
    style.outline_enabled = is_true(cfg, key::OUTLINE_ENABLED);
    style.outline_color = string_or(cfg, key::OUTLINE_COLOR, std::string(defaults::OUTLINE_COLOR));
    style.outline_width_pct = within(number_or_text_at(cfg, key::OUTLINE_WIDTH_PCT).value_or(defaults::OUTLINE_WIDTH_PCT),
                                     defaults::OUTLINE_WIDTH_PCT_RANGE);
    // Unlike the outline width, a rotation spelt as text is not accepted and gives 0.
    style.rotation_deg = normalized_degrees(number_or(cfg, key::WM_ROTATION_DEG, 0));
    style.flip_h = is_true(cfg, key::WM_FLIP_H);
    style.flip_v = is_true(cfg, key::WM_FLIP_V);
    return style;
}

// Split in two so that write_placement can store the tint and outline without the rotation and
// flips.
void write_style(Config& cfg, const WatermarkStyle& style) {
    write_tint_and_outline(cfg, style);
    write_turn(cfg, style);
}

std::string_view position_label(Anchor anchor) {
    for (const auto& [a, label] : POSITIONS)
        if (a == anchor) return label;
    // POSITIONS lists every Anchor, so only a value outside the enum gets here; it takes the last
    // label, the custom one, in line with anchor_of.
    return POSITIONS.back().second;
}

Anchor anchor_of(std::string_view label) {
    for (const auto& [a, name] : POSITIONS)
        if (name == label) return a;
    return Anchor::Custom;
}

namespace {

// Every number held to the range its control allows.
Placement within_ranges(Placement p) {
    // The lower bound is 1, so a stored size of 0 becomes 1 percent.
    p.size_percent = within(p.size_percent, defaults::SIZE_PERCENT_RANGE);
    p.opacity = within(p.opacity, defaults::OPACITY_RANGE);
    p.x_ratio = within(p.x_ratio, defaults::RATIO_RANGE);
    p.y_ratio = within(p.y_ratio, defaults::RATIO_RANGE);
    return p;
}

// Reads without clamping the size, opacity and ratios; read_placement passes the result through
// within_ranges.
Placement read_numbers(const Config& cfg, PlacementReader reader) {
    Placement p;
    p.style = read_style(cfg);
    p.tiles = read_tile_grid(cfg);
    // For these readers a corner label such as 右下 becomes Custom, and the place comes from the
    // ratios. The job sets its anchor further down, from the required key.
    if (reader != PlacementReader::Job) p.anchor = stored_tile(cfg) ? Anchor::Tile : Anchor::Custom;
    if (reader == PlacementReader::Settings) {
        p.size_percent = number_or_text_at(cfg, key::SIZE_PERCENT).value_or(defaults::SIZE_PERCENT);
        p.opacity = number_or_text_at(cfg, key::OPACITY).value_or(defaults::OPACITY);
        p.x_ratio = number_or_text_at(cfg, key::X_RATIO).value_or(defaults::PLACER_X_RATIO);
        p.y_ratio = number_or_text_at(cfg, key::Y_RATIO).value_or(defaults::PLACER_Y_RATIO);
        // Replaces read_style's strict answer: a stored 1 or a non-empty text also counts as on.
        p.style.outline_enabled = truthy(cfg, key::OUTLINE_ENABLED, false);
        // Leaving here keeps the settings dialog clear of the required keys below, which throw
        // when missing.
        return p;
    }
    const bool job = reader == PlacementReader::Job;
    p.size_percent = required_number(cfg, key::SIZE_PERCENT);
    p.opacity = required_number(cfg, key::OPACITY);
    if (job) {
        const Config& position = required_value(cfg, key::POSITION);
        // The key must exist, but a null or a number is accepted and acts as a custom position.
        p.anchor = position.is_string() ? anchor_of(position.get_ref<const std::string&>()) : Anchor::Custom;
    }
    // A ratio spelt as text falls back here: x becomes 0.5 for the job and 0.75 for the placement
    // dialog.
    p.x_ratio = number_or(cfg, key::X_RATIO, job ? defaults::JOB_X_RATIO : defaults::PLACER_X_RATIO);
    p.y_ratio = number_or(cfg, key::Y_RATIO, job ? defaults::JOB_Y_RATIO : defaults::PLACER_Y_RATIO);
    return p;
}

}  // namespace

// Clamping comes last, so it covers all three readers and their defaults.
Placement read_placement(const Config& cfg, PlacementReader reader) { return within_ranges(read_numbers(cfg, reader)); }

void write_placement(Config& cfg, const Placement& p, PlacementKeys keys) {
    cfg[key::X_RATIO] = p.x_ratio;
    cfg[key::Y_RATIO] = p.y_ratio;
    cfg[key::SIZE_PERCENT] = p.size_percent;
    // The placement dialog hands back the stored opacity as it was until a
    // wheel step makes it a real, so an integer left alone stays one.
    const auto stored = cfg.find(key::OPACITY);
    // A stored integer 70 matches 70.0 and is kept. A stored 150 was read as 100, so it differs
    // and is overwritten.
    const bool untouched_integer =
        stored != cfg.end() && stored->is_number_integer() && double(stored->get<int64_t>()) == p.opacity;
    if (!untouched_integer) cfg[key::OPACITY] = p.opacity;
    write_tint_and_outline(cfg, p.style);
    // When skipped, the rotation and flips already in the record stay as they are.
    if (keys == PlacementKeys::All) write_turn(cfg, p.style);
    write_tiling(cfg, p);
}

}  // namespace orvane

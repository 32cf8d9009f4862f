#pragma once

#include <string_view>

// Every settings key the program knows, and the default each reader applies.
// Some keys have different defaults in different places; each is named here.
namespace orvane::key {

// Watermark source.
inline constexpr const char* WM_TYPE = "wm_type";
inline constexpr const char* WATERMARK_PATH = "watermark_path";
inline constexpr const char* WM_TEXT = "wm_text";
inline constexpr const char* WM_FONT_PATH = "wm_font_path";

// Placement.
inline constexpr const char* POSITION = "position";
inline constexpr const char* SIZE_PERCENT = "size_percent";
inline constexpr const char* OPACITY = "opacity";
inline constexpr const char* X_RATIO = "x_ratio";
inline constexpr const char* Y_RATIO = "y_ratio";
// A tiled watermark's grid.
inline constexpr const char* TILE_GAP_PCT = "tile_gap_pct";
inline constexpr const char* TILE_ROW_OFFSET = "tile_row_offset";
// The corner of a tile the grid passes through, as fractions of the picture;
// missing, the grid passes through `x_ratio`, `y_ratio` (older records).
inline constexpr const char* TILE_X_RATIO = "tile_x_ratio";
inline constexpr const char* TILE_Y_RATIO = "tile_y_ratio";

// Watermark style.
inline constexpr const char* WM_COLOR = "wm_color";
inline constexpr const char* OUTLINE_ENABLED = "outline_enabled";
inline constexpr const char* OUTLINE_COLOR = "outline_color";
inline constexpr const char* OUTLINE_WIDTH_PCT = "outline_width_pct";
inline constexpr const char* WM_ROTATION_DEG = "wm_rotation_deg";
inline constexpr const char* WM_FLIP_H = "wm_flip_h";
inline constexpr const char* WM_FLIP_V = "wm_flip_v";

// Behaviour after a drop.
inline constexpr const char* CROP_ON_DROP = "crop_on_drop";
inline constexpr const char* PREVIEW_ON_DROP = "preview_on_drop";
inline constexpr const char* COPY_TO_CLIPBOARD = "copy_to_clipboard";
inline constexpr const char* OPEN_URL_ON_DONE = "open_url_on_done";

// Output, filing and posting.
inline constexpr const char* OUTPUT_DIR = "output_dir";
inline constexpr const char* MOVE_ORIGINAL_ENABLED = "move_original_enabled";
inline constexpr const char* ORIGINAL_DIR = "original_dir";
inline constexpr const char* ORIGINAL_FILENAME_PATTERN = "original_filename_pattern";
inline constexpr const char* POST_URL = "post_url";
inline constexpr const char* DEFAULT_TWEET = "default_tweet";

// Crop dialog, in the order its OK writes them.
inline constexpr const char* CROP_MODE = "crop_mode";
inline constexpr const char* BLUR_RADIUS = "blur_radius";
inline constexpr const char* FEATHER_PCT = "feather_pct";
inline constexpr const char* SOFT_COLOR = "soft_color";
inline constexpr const char* SOFT_OPACITY = "soft_opacity";
inline constexpr const char* ROUND_CORNERS_ENABLED = "round_corners_enabled";
inline constexpr const char* ROUND_CORNERS_RADIUS_PCT = "round_corners_radius_pct";
inline constexpr const char* BORDER_ENABLED = "border_enabled";
inline constexpr const char* BORDER_COLOR = "border_color";
inline constexpr const char* BORDER_WIDTH_PCT = "border_width_pct";
inline constexpr const char* BORDER_OUTSET = "border_outset";

// Posting to X.
inline constexpr const char* X_TIMELINE_LAYOUT = "x_timeline_layout";  // the placement preview's timeline frame
inline constexpr const char* X_COPY_ENABLED = "x_copy_enabled";        // also save an X-ready copy
inline constexpr const char* X_COPY_BACKGROUND = "x_copy_background";  // under the copy's transparent parts
inline constexpr const char* X_COPY_PNG_TRANSPARENT = "x_copy_png_transparent";  // a PNG copy keeps them instead

// Window places.
inline constexpr const char* WINDOW_GEOMETRY = "window_geometry";
inline constexpr const char* CROP_WINDOW_POS = "crop_window_pos";
inline constexpr const char* PLACER_WINDOW_POS = "placer_window_pos";

}  // namespace orvane::key

namespace orvane::defaults {

inline constexpr std::string_view WM_TYPE = "image";
inline constexpr std::string_view POSITION = "右下";  // what the settings dialog stores
inline constexpr double SIZE_PERCENT = 20;          // settings dialog only; the job requires the key
inline constexpr double OPACITY = 70;               // settings dialog only; the job requires the key
// The job's custom position without ratios: the middle of the image.
inline constexpr double JOB_X_RATIO = 0.5;
inline constexpr double JOB_Y_RATIO = 0.5;
// Where the placement dialog (and the settings dialog's record) starts without ratios.
inline constexpr double PLACER_X_RATIO = 0.75;
inline constexpr double PLACER_Y_RATIO = 0.85;
// Tiles: the space between them in percent of the watermark's width (across)
// and height (down), and whether every other row is shifted by half a step.
inline constexpr double TILE_GAP_PCT = 50;
inline constexpr bool TILE_ROW_OFFSET = true;

inline constexpr std::string_view TEXT_COLOR = "#000000";  // a text watermark without wm_color
inline constexpr std::string_view OUTLINE_COLOR = "#ffffff";
inline constexpr double OUTLINE_WIDTH_PCT = 3;

inline constexpr bool DROP_SWITCH = true;  // all four switches after a drop start on

inline constexpr std::string_view CROP_MODE = "trim";
inline constexpr double BLUR_RADIUS = 40;
inline constexpr double FEATHER_PCT = 7;
inline constexpr std::string_view SOFT_COLOR = "#ffffff";
inline constexpr double SOFT_OPACITY = 100;
inline constexpr double ROUND_CORNERS_RADIUS_PCT = 8;
inline constexpr std::string_view BORDER_COLOR = "#ffffff";
inline constexpr double BORDER_WIDTH_PCT = 2;

// The ranges the dialogs' controls allow. Every number read from the file is
// held to its key's range, so that a hand-edited record does in the job what
// its dialog shows.
struct Range {
    double lo, hi;
};
inline constexpr Range SIZE_PERCENT_RANGE{1, 100};
inline constexpr Range OPACITY_RANGE{0, 100};
inline constexpr Range RATIO_RANGE{0, 1};  // x_ratio, y_ratio
inline constexpr Range OUTLINE_WIDTH_PCT_RANGE{0.5, 50};
inline constexpr Range BLUR_RADIUS_RANGE{5, 150};
inline constexpr Range FEATHER_PCT_RANGE{0, 30};
inline constexpr Range SOFT_OPACITY_RANGE{0, 100};
inline constexpr Range ROUND_CORNERS_RADIUS_PCT_RANGE{0, 50};
inline constexpr Range BORDER_WIDTH_PCT_RANGE{0, 30};
// The tile gap's control, and what a stored gap is held to.
inline constexpr Range TILE_GAP_PCT_RANGE{0, 300};

inline constexpr std::string_view POST_URL = "https://x.com/intent/post";
inline constexpr std::string_view X_TIMELINE_LAYOUT = "none";
inline constexpr bool X_COPY_ENABLED = false;
inline constexpr std::string_view X_COPY_BACKGROUND = "#ffffff";
inline constexpr bool X_COPY_PNG_TRANSPARENT = false;

// How a moved original is named when no pattern is set.
inline constexpr std::string_view ORIGINAL_PATTERN = "{NAME}.{EXT}";

}  // namespace orvane::defaults

#pragma once

#include <filesystem>
#include <functional>

#include "imaging/image.h"
#include "settings/config.h"
#include "settings/watermark_view.h"

namespace orvane {

// What a job lays on the picture: a watermark and where and how it goes.
// A source of kind None lays nothing.
struct WatermarkOrder {
    WatermarkSource source;
    Placement placement;
};

// The order the settings give. Kind "none" reads no other key. Throws naming
// the key when `watermark_path`, `size_percent`, `opacity` or `position` is
// needed but missing.
WatermarkOrder read_watermark_order(const Config& cfg);

// The finished image: the ordered watermark, prepared for the base's width
// (prepare_watermark), placed (watermark_corner) and laid over the base,
// which keeps its size. Only the part of the watermark that lands on the
// base is made. Tiled, it is prepared once and laid at every tile_corners()
// position. Kind None returns the base untouched. Throws naming the
// file when the watermark cannot be read, and naming the sizes when it
// would scale to nothing.
Image apply_watermark(const std::filesystem::path& base_src, const WatermarkOrder& order);

// Told of the finished image as it is made: rows [0, rows) of `img`, the
// image being made, are final.
using RowsDone = std::function<void(const Image& img, int rows)>;

// apply_watermark, made in `into`, telling `done` of the finished rows
// while the base still decodes (where it decodes in bands: decode_into), so
// that they can be saved meanwhile; with other bases once, at the end.
// `done` is called one call at a time, maybe on another thread. The caller
// holds `into` so that rows told final stay where they lie as long as it
// does, even when this throws: whoever still reads them on other threads
// can be stopped before they go. The order of failures stays the one of
// decoding first and laying the watermark after: the base's failure comes
// first, then the watermark's; when `done` throws, it is not called again,
// and what it threw comes last, once the whole image is made.
// With RowsTold::released the rows `done` was told of are given back to the
// system at once (release_pages), so that a caller that only saves them
// holds a few bands of the picture instead of all of it; `into` is then
// empty at the end.
enum class RowsTold { kept, released };
void apply_watermark(const std::filesystem::path& base_src, const WatermarkOrder& order, Image& into, const RowsDone& done,
                     RowsTold told = RowsTold::kept);
void apply_watermark(const std::filesystem::path& base_src, const Config& cfg, Image& into, const RowsDone& done,
                     RowsTold told = RowsTold::kept);

// Works on `base` itself: pass an image by std::move, or a clone() to keep it.
Image apply_watermark(Image base, const WatermarkOrder& order);

// The same with the order the settings give.
Image apply_watermark(const std::filesystem::path& base_src, const Config& cfg);
Image apply_watermark(Image base, const Config& cfg);

}  // namespace orvane

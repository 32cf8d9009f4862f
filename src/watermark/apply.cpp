#include "watermark/apply.h"

#include <algorithm>
#include <future>
#include <optional>

#include "imaging/decode.h"
#include "imaging/kernels/composite.h"
#include "settings/watermark_view.h"
#include "watermark/geometry.h"
#include "watermark/source.h"

namespace orvane {
namespace {

// The part of the watermark of `cfg` that lands on a base of `base` size,
// and where its top-left corner goes; none for the kind "none" and when
// nothing of it lands on the picture.
struct Landing {
    Image part;
    Corner at;
};

std::optional<Landing> landing_watermark(const Config& cfg, Size base) {
    std::optional<Image> source = get_watermark_source(cfg);
    if (!source) return std::nullopt;
    const Placement placement = read_placement(cfg, PlacementReader::Job);
    const WatermarkStyle style = read_style(cfg);
    const Size source_size{source->width(), source->height()};
    const Size scaled = scaled_watermark_size(source_size, base.width, placement.size_percent);
    if (scaled.width <= 0 || scaled.height <= 0)  // refused, naming the sizes
        return Landing{prepare_watermark(*source, base.width, placement.size_percent, style, placement.opacity), {}};
    const Size full = prepared_size(source_size, base.width, placement.size_percent, style);
    // Only the top-left corner is held inside the picture; what reaches past
    // its right or bottom edge is never seen, so it is never made.
    Corner at = watermark_corner(placement, base, full);
    at = {std::max(0, at.x), std::max(0, at.y)};
    const Rect shown{0, 0, std::min(full.width, base.width - at.x) - 1, std::min(full.height, base.height - at.y) - 1};
    if (shown.x1 < 0 || shown.y1 < 0) return std::nullopt;
    return Landing{prepare_watermark_part(*source, base.width, placement.size_percent, style, placement.opacity, shown),
                   at};
}

Image placed(Image base, const std::optional<Landing>& wm) {
    if (wm) composite_over(base, wm->part, wm->at.x, wm->at.y);
    return base;
}

}  // namespace

Image apply_watermark(const std::filesystem::path& base_src, const Config& cfg) {
    // The header gives the upright size, so the watermark is prepared on the
    // second core while the photograph decodes on the first.
    std::optional<Size> size;
    try {
        size = image_file_size(base_src);
    } catch (const std::exception&) {
        // load_image reports what is wrong with the file.
    }
    if (!size) return apply_watermark(load_image(base_src), cfg);
    auto wm = std::async(std::launch::async, landing_watermark, std::cref(cfg), *size);
    Image base = load_image(base_src);
    if (base.width() != size->width || base.height() != size->height) return apply_watermark(std::move(base), cfg);
    const std::optional<Landing> landing = wm.get();
    return placed(std::move(base), landing);
}

Image apply_watermark(Image base, const Config& cfg) {
    const std::optional<Landing> wm = landing_watermark(cfg, {base.width(), base.height()});
    return placed(std::move(base), wm);
}

}  // namespace orvane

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

// The watermark of `cfg` prepared for a base `base_w` pixels wide; none for
// the kind "none".
std::optional<Image> prepared_watermark(const Config& cfg, int base_w) {
    std::optional<Image> source = get_watermark_source(cfg);
    if (!source) return std::nullopt;
    const Placement placement = read_placement(cfg, PlacementReader::Job);
    return prepare_watermark(*source, base_w, placement.size_percent, read_style(cfg), placement.opacity);
}

Image placed(Image base, const std::optional<Image>& wm, const Config& cfg) {
    if (!wm) return base;
    const Corner at = watermark_corner(read_placement(cfg, PlacementReader::Job), {base.width(), base.height()},
                                       {wm->width(), wm->height()});
    composite_over(base, *wm, std::max(0, at.x), std::max(0, at.y));
    return base;
}

}  // namespace

Image apply_watermark(const std::filesystem::path& base_src, const Config& cfg) {
    // The header gives the upright width, so the watermark is prepared on the
    // second core while the photograph decodes on the first.
    std::optional<Size> size;
    try {
        size = image_file_size(base_src);
    } catch (const std::exception&) {
        // load_image reports what is wrong with the file.
    }
    if (!size) return apply_watermark(load_image(base_src), cfg);
    auto wm = std::async(std::launch::async, prepared_watermark, std::cref(cfg), size->width);
    Image base = load_image(base_src);
    if (base.width() != size->width) return apply_watermark(std::move(base), cfg);
    const std::optional<Image> prepared = wm.get();
    return placed(std::move(base), prepared, cfg);
}

Image apply_watermark(Image base, const Config& cfg) {
    const std::optional<Image> wm = prepared_watermark(cfg, base.width());
    return placed(std::move(base), wm, cfg);
}

}  // namespace orvane

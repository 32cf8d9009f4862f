#include "imaging/watermark.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <optional>
#include <string>

#include "imaging/composite.h"
#include "imaging/decode.h"
#include "imaging/resize.h"
#include "imaging/truncate.h"
#include "imaging/watermark_source.h"
#include "imaging/watermark_style.h"
#include "settings/config_values.h"

namespace orvane {
namespace {

struct Point {
    int x, y;
};

Point placement(const Config& cfg, int W, int H, int w, int h) {
    const Config& position = required_value(cfg, "position");
    const int pad = truncate_to_int(W * 0.02);
    const std::string where = position.is_string() ? position.get<std::string>() : "";
    if (where == "右下") return {W - w - pad, H - h - pad};
    if (where == "左下") return {pad, H - h - pad};
    if (where == "右上") return {W - w - pad, pad};
    if (where == "左上") return {pad, pad};
    if (where == "中央") return {(W - w) >> 1, (H - h) >> 1};  // floor, also below zero
    return {truncate_to_int(W * number_or(cfg, "x_ratio", 0.5)),
            truncate_to_int(H * number_or(cfg, "y_ratio", 0.5))};
}

// The watermark of `cfg` scaled for a base `base_w` pixels wide, styled and
// faded; none for the kind "none".
std::optional<Image> prepared_watermark(const Config& cfg, int base_w) {
    std::optional<Image> source = get_watermark_source(cfg);
    if (!source) return std::nullopt;
    const int target_w = truncate_to_int(base_w * required_number(cfg, "size_percent") / 100);
    const double ratio = double(target_w) / source->width();
    const int target_h = truncate_to_int(source->height() * ratio);
    Image wm = resize_lanczos(*source, target_w, target_h);
    source.reset();
    wm = apply_transform(apply_color_and_outline(wm, cfg), cfg);
    fade(wm, required_number(cfg, "opacity") / 100);
    return wm;
}

Image placed(Image base, std::optional<Image> wm, const Config& cfg) {
    if (!wm) return base;
    const Point at = placement(cfg, base.width(), base.height(), wm->width(), wm->height());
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
        // _load_image reports what is wrong with the file.
    }
    if (!size) return apply_watermark(_load_image(base_src), cfg);
    auto wm = std::async(std::launch::async, prepared_watermark, std::cref(cfg), size->width);
    Image base = _load_image(base_src);
    if (base.width() != size->width) return apply_watermark(std::move(base), cfg);
    return placed(std::move(base), wm.get(), cfg);
}

Image apply_watermark(Image base, const Config& cfg) {
    std::optional<Image> wm = prepared_watermark(cfg, base.width());
    return placed(std::move(base), std::move(wm), cfg);
}

}  // namespace orvane

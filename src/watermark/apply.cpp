#include "watermark/apply.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <optional>
#include <vector>

#include "imaging/decode.h"
#include "imaging/kernels/composite.h"
#include "imaging/parallel_rows.h"
#include "imaging/pixel_memory.h"
#include "settings/watermark_view.h"
#include "watermark/geometry.h"
#include "watermark/source.h"
#include "watermark/tile_grid.h"

namespace orvane {
namespace {

// The part of the ordered watermark that lands on a base of `base` size,
// and where its top-left corner goes, once or, tiled, at every tile; none
// for the kind "none" and when nothing of it lands on the picture.
struct Landing {
    Image part;
    std::vector<Corner> at;
};

std::optional<Landing> landing_watermark(const WatermarkOrder& order, Size base) {
    std::optional<Image> source = get_watermark_source(order.source);
    if (!source) return std::nullopt;
    const Placement& placement = order.placement;
    const WatermarkStyle& style = placement.style;
    const Size source_size{source->width(), source->height()};
    const Size scaled = scaled_watermark_size(source_size, base.width, placement.size_percent);
    if (scaled.width <= 0 || scaled.height <= 0)  // refused, naming the sizes
        return Landing{prepare_watermark(*source, base.width, placement.size_percent, style, placement.opacity), {}};
    const Size full = prepared_size(source_size, base.width, placement.size_percent, style);
    if (placement.anchor == Anchor::Tile)  // every part of it shows in some tile
        return Landing{prepare_watermark(*source, base.width, placement.size_percent, style, placement.opacity),
                       tile_corners(placement, base, full)};
    // Only the top-left corner is held inside the picture; what reaches past
    // its right or bottom edge is never seen, so it is never made.
    Corner at = watermark_corner(placement, base, full);
    at = {std::max(0, at.x), std::max(0, at.y)};
    const Rect shown{0, 0, std::min(full.width, base.width - at.x) - 1, std::min(full.height, base.height - at.y) - 1};
    if (shown.x1 < 0 || shown.y1 < 0) return std::nullopt;
    return Landing{prepare_watermark_part(*source, base.width, placement.size_percent, style, placement.opacity, shown),
                   {at}};
}

// None when the header cannot be read; load_image then says what is wrong.
std::optional<Size> upright_size(const std::filesystem::path& file) {
    try {
        return image_file_size(file);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Tiles are laid in bands of the base's rows that run in parallel, the
// watermark premultiplied once for all of them.
void lay_tiles(Image& base, const Image& wm, const std::vector<Corner>& at) {
    const PremultipliedImage top(wm);
    parallel_rows(base.height(), [&](int r0, int r1) {
        for (const Corner& c : at) composite_over_rows(base, top, c.x, c.y, r0, r1);
    });
}

// Lays the landing's part on rows [r0, r1) of the base only, for a base
// that is finished band by band.
class RowLayer {
public:
    explicit RowLayer(const std::optional<Landing>& landing) : landing_(landing) {
        if (landing_ && !landing_->at.empty()) top_.emplace(landing_->part);
    }
    void lay(Image& base, int r0, int r1) const {
        if (!top_ || r0 >= r1) return;
        parallel_rows(r1 - r0, [&](int b0, int b1) {
            for (const Corner& c : landing_->at) composite_over_rows(base, *top_, c.x, c.y, r0 + b0, r0 + b1);
        });
    }

private:
    const std::optional<Landing>& landing_;
    std::optional<PremultipliedImage> top_;
};

// The base decoded into `img` band by band, the watermark laid on each band
// once it is prepared (bands that come earlier wait in `img`), and `done`
// told of the rows finished so far. Runs on the decoding thread.
class BandedJob {
public:
    BandedJob(Image& img, std::future<std::optional<Landing>>& wm, const RowsDone& done, RowsTold told)
        : img_(img), wm_(wm), done_(done), told_(told) {}

    void decoded(int rows) {
        decoded_ = rows;
        if (!layer_ && !wm_failed_ && wm_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) take_watermark();
        if (layer_) finish_rows();
    }

    // After the decoding: waits for the watermark, lays the rest and
    // throws what failed, in the order of the job's steps.
    void finish() {
        if (!layer_ && !wm_failed_) take_watermark();
        if (wm_failed_) std::rethrow_exception(wm_failed_);
        finish_rows();
        if (done_failed_) std::rethrow_exception(done_failed_);
    }

private:
    void take_watermark() {
        try {
            landing_ = wm_.get();
            layer_.emplace(landing_);
        } catch (...) {
            wm_failed_ = std::current_exception();
        }
    }

    void finish_rows() {
        if (laid_ == decoded_) return;
        layer_->lay(img_, laid_, decoded_);
        laid_ = decoded_;
        if (done_failed_ || !done_) return;
        try {
            done_(img_, laid_);
        } catch (...) {
            done_failed_ = std::current_exception();
        }
        if (told_ == RowsTold::released) release_pages(img_.data(), img_.stride() * size_t(laid_));
    }

    Image& img_;
    std::future<std::optional<Landing>>& wm_;
    const RowsDone& done_;
    const RowsTold told_;
    std::optional<Landing> landing_;
    std::optional<RowLayer> layer_;
    int decoded_ = 0, laid_ = 0;
    std::exception_ptr wm_failed_, done_failed_;
};

// An image made whole, of which `done` hears once.
void told(Image finished, Image& into, const RowsDone& done, RowsTold after) {
    into = std::move(finished);
    if (done) done(into, into.height());
    if (after == RowsTold::released) into = Image();
}

Image placed(Image base, const std::optional<Landing>& wm) {
    if (!wm) return base;
    if (wm->at.size() == 1)
        composite_over(base, wm->part, wm->at[0].x, wm->at[0].y);
    else
        lay_tiles(base, wm->part, wm->at);
    return base;
}

}  // namespace

WatermarkOrder read_watermark_order(const Config& cfg) {
    WatermarkOrder order{read_watermark_source(cfg), {}};
    if (order.source.kind != WatermarkKind::None) order.placement = read_placement(cfg, PlacementReader::Job);
    return order;
}

void apply_watermark(const std::filesystem::path& base_src, const WatermarkOrder& order, Image& into, const RowsDone& done,
                     RowsTold after) {
    // The header gives the upright size, so the watermark is prepared on the
    // second core while the photograph decodes on the first.
    const std::optional<Size> size = upright_size(base_src);
    if (!size) return told(apply_watermark(load_image(base_src), order), into, done, after);
    auto wm = std::async(std::launch::async, landing_watermark, std::cref(order), *size);
    into = Image(size->width, size->height);
    BandedJob job(into, wm, done, after);
    if (decode_into(base_src, into, [&job](int rows) { job.decoded(rows); })) {
        job.finish();
        if (after == RowsTold::released) into = Image();
        return;
    }
    Image img = load_image(base_src);
    if (img.width() != size->width || img.height() != size->height)
        return told(apply_watermark(std::move(img), order), into, done, after);
    const std::optional<Landing> landing = wm.get();
    told(placed(std::move(img), landing), into, done, after);
}

Image apply_watermark(const std::filesystem::path& base_src, const WatermarkOrder& order) {
    Image out;
    apply_watermark(base_src, order, out, nullptr);
    return out;
}

Image apply_watermark(Image base, const WatermarkOrder& order) {
    const std::optional<Landing> wm = landing_watermark(order, {base.width(), base.height()});
    return placed(std::move(base), wm);
}

// A base that cannot be read is what the user hears of first, before any
// setting the watermark lacks.
void apply_watermark(const std::filesystem::path& base_src, const Config& cfg, Image& into, const RowsDone& done,
                     RowsTold after) {
    if (!upright_size(base_src)) return told(apply_watermark(load_image(base_src), cfg), into, done, after);
    apply_watermark(base_src, read_watermark_order(cfg), into, done, after);
}

Image apply_watermark(const std::filesystem::path& base_src, const Config& cfg) {
    Image out;
    apply_watermark(base_src, cfg, out, nullptr);
    return out;
}

Image apply_watermark(Image base, const Config& cfg) { return apply_watermark(std::move(base), read_watermark_order(cfg)); }

}  // namespace orvane

/*
 * Resamples images with a Lanczos filter in two separable passes, and shrinks them by plain block
 * averages in reduce_box. make_taps first turns each output column and row into a run of source
 * indices with weights; resample then filters source rows to the new width and sums those rows
 * vertically. The whole-image, windowed and row-band entry points share that path and differ in
 * the taps and rows they pass to it. Pixels are premultiplied before any summing and made straight
 * again as they are stored.
 */
#include "imaging/kernels/resize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/kernels/lanczos_sums.h"
#include "imaging/kernels/quad.h"
#include "imaging/parallel_rows.h"

namespace orvane {
namespace {

constexpr double LANCZOS_A = 3.0;
// Larger results are refused before any memory is asked for.
constexpr int64_t MAX_PIXELS = 200'000'000;

double sinc(double x) {
    // The limit at zero, where the division below would be 0 / 0.
    if (x == 0.0) return 1.0;
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

double lanczos(double x) { return (x > -LANCZOS_A && x < LANCZOS_A) ? sinc(x) * sinc(x / LANCZOS_A) : 0.0; }

}  // namespace

// For each output position: the first source index, the tap count and the
// normalised weights (`stride` slots per position).
struct LanczosTaps {
    // Position i reads source indices [first[i], first[i] + count[i]); its weights start at
    // weight[i * stride], and slots past the count stay 0.
    std::vector<int> first, count;
    std::vector<float> weight;
    int stride = 0;
};

namespace {

using Taps = LanczosTaps;

// The taps of output positions [from, to) of `out_size`.
Taps make_taps(int in_size, int out_size, int from, int to) {
    const double scale = double(in_size) / out_size;
    // Enlarging keeps the filter at 3 source pixels to each side. Shrinking 100 to 25 gives 4
    // here, so support is 12 and the stride 25.
    const double filter_scale = std::max(scale, 1.0);
    const double support = LANCZOS_A * filter_scale;
    const int count = to - from;
    Taps t;
    t.stride = int(std::ceil(support)) * 2 + 1;
    t.first.resize(size_t(count));
    t.count.resize(size_t(count));
    t.weight.assign(size_t(count) * size_t(t.stride), 0.f);
    std::vector<double> k(size_t(t.stride));
    for (int o = from; o < to; ++o) {
        const int i = o - from;
        // Pixel centres lie at half positions. For 100 to 25, output 0 is centred on 2.0: lo is
        // clamped from -9 to 0, hi is 14, and 14 taps remain.
        const double centre = (o + 0.5) * scale;
        const int lo = std::max(int(centre - support + 0.5), 0);
        const int hi = std::min(int(centre + support + 0.5), in_size);
        const int n = std::min(hi - lo, t.stride);
        double sum = 0;
        for (int j = 0; j < n; ++j) sum += k[size_t(j)] = lanczos((lo + j - centre + 0.5) / filter_scale);
        float* w = &t.weight[size_t(i) * size_t(t.stride)];
        // Dividing by the sum makes the weights add up to 1 even where the image edge cut taps
        // off; otherwise the borders would change in brightness.
        for (int j = 0; j < n; ++j) w[j] = float(sum != 0 ? k[size_t(j)] / sum : k[size_t(j)]);
        t.first[size_t(i)] = lo;
        t.count[size_t(i)] = n;
    }
    return t;
}

// One source row -> a premultiplied row of the new width.
void resample_row(const Image& src, const Taps& tx, int y, SumWidth width, float* source, float* out) {
    premultiply_row(width, src.row(y), src.width(), source);
    sum_taps(width, tx.first.data(), tx.count.data(), tx.weight.data(), tx.stride, tx.first.size(), source, out);
}

// Output rows [from, to) into rows [at, at + to - from) of `out`. Each
// band of output rows resamples the source rows it needs to the new width
// as it goes, into a ring that holds one output row's taps: it stays in
// the cache, where a whole intermediate image would not.
void resample(const Image& src, const Taps& tx, const Taps& ty, int from, int to, Image& out, int at) {
    const int width = out.width();
    const SumWidth sums = widest_sums();
    parallel_rows(to - from, [&](int y0, int y1) {
        // A tap count exceeds neither the stride nor the source height, so the consecutive rows
        // one output row needs never share a slot.
        const size_t floats = size_t(width) * 4, ring_rows = size_t(std::min(ty.stride, src.height()));
        std::vector<float> ring(ring_rows * floats), source(size_t(src.width()) * 4), acc(floats);
        std::vector<const float*> rows(ring_rows);
        // With 7 ring rows, source rows 5 to 11 sit in slots 5, 6, 0, 1, 2, 3 and 4.
        const auto slot = [&](int r) { return &ring[size_t(r) % ring_rows * floats]; };
        int next = 0;  // the first source row not yet in the ring
        for (int y = y0; y < y1; ++y) {
            // Taps are indexed by from + y but the destination by at + y: make writes from row 0,
            // make_in from row `from`.
            const size_t t = size_t(from + y);
            const int first = ty.first[t], n = ty.count[t];
            // `first` never decreases with y, so `next` only moves forward: rows shared with the
            // previous output row are reused, and a band starts by jumping to its own first source
            // row.
            for (next = std::max(next, first); next < first + n; ++next)
                resample_row(src, tx, next, sums, source.data(), slot(next));
            for (int k = 0; k < n; ++k) rows[size_t(k)] = slot(first + k);
            sum_rows(sums, rows.data(), &ty.weight[t * size_t(ty.stride)], n, floats, acc.data());
            unpremultiply_row(sums, acc.data(), width, out.row(at + y));
        }
    }, 8);
}

[[noreturn]] void refuse(Size src, int width, int height, bool empty) {
    throw std::invalid_argument(std::to_string(src.width) + " x " + std::to_string(src.height) + " の画像を " +
                                std::to_string(width) + " x " + std::to_string(height) +
                                (empty ? " に縮小できません" : " に拡大できません (大きすぎます)"));
}

}  // namespace

// A width of 0 becomes a window ending at -1, which the overload below measures as 0 wide and
// refuses.
Image resize_lanczos(const Image& src, int width, int height) {
    return resize_lanczos(src, width, height, Rect{0, 0, width - 1, height - 1});
}

Image resize_lanczos(const Image& src, int full_width, int full_height, const Rect& window) {
    const int width = window.x1 - window.x0 + 1, height = window.y1 - window.y0 + 1;
    const bool empty = full_width <= 0 || full_height <= 0 || width <= 0 || height <= 0 || src.empty();
    // The limit counts the window's pixels, not those of the full size. The product is taken in 64
    // bits because it could overflow an int.
    if (empty || int64_t(width) * height > MAX_PIXELS) refuse({src.width(), src.height()}, full_width, full_height, empty);
    const Taps tx = make_taps(src.width(), full_width, window.x0, window.x1 + 1);
    const Taps ty = make_taps(src.height(), full_height, window.y0, window.y1 + 1);
    Image out(width, height);
    resample(src, tx, ty, 0, height, out, 0);
    return out;
}

// Needs the source's size but none of its pixels, so the taps can be ready before the image is.
LanczosRows::LanczosRows(Size source, int width, int height) : source_(source) {
    const bool empty = width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0;
    if (empty || int64_t(width) * height > MAX_PIXELS) refuse(source, width, height, empty);
    tx_ = std::make_unique<const Taps>(make_taps(source.width, width, 0, width));
    ty_ = std::make_unique<const Taps>(make_taps(source.height, height, 0, height));
}

// Defined here, where LanczosTaps is complete, because unique_ptr cannot delete an incomplete
// type.
LanczosRows::~LanczosRows() = default;

int LanczosRows::height() const { return int(ty_->first.size()); }

void LanczosRows::check(const Image& src, int from, int to) const {
    // An empty band (from == to) is refused as well. That the source rows up to source_rows(to)
    // are filled in is left to the caller.
    if (src.width() != source_.width || src.height() != source_.height || from < 0 || to > height() || from >= to)
        throw std::invalid_argument("縮小する行が合いません");
}

void LanczosRows::make(const Image& src, int from, int to, Image& out) const {
    check(src, from, to);
    const int width = int(tx_->first.size());
    if (out.width() != width || out.height() != to - from) out = Image(width, to - from);
    resample(src, *tx_, *ty_, from, to, out, 0);
}

void LanczosRows::make_in(const Image& src, int from, int to, Image& whole) const {
    check(src, from, to);
    if (whole.width() != int(tx_->first.size()) || whole.height() != height())
        throw std::invalid_argument("縮小先の大きさが合いません");
    resample(src, *tx_, *ty_, from, to, whole, from);
}

// Tap ends never decrease down the image, so the last row's end covers all rows before it. For
// heights 100 to 25, one row needs 14 source rows and two need 18. `rows` must not exceed
// height().
int LanczosRows::source_rows(int rows) const {
    return rows <= 0 ? 0 : ty_->first[size_t(rows - 1)] + ty_->count[size_t(rows - 1)];
}

int LanczosRows::first_source_row(int row) const { return ty_->first[size_t(row)]; }

Image reduce_box(const Image& src, int factor) {
    if (factor < 1) throw std::invalid_argument("縮小率 " + std::to_string(factor) + " は不正です");
    // Rounded up: a width of 10 with factor 4 gives 3 blocks, the last one 2 pixels wide.
    const int w = (src.width() + factor - 1) / factor, h = (src.height() + factor - 1) / factor;
    Image out(w, h);
    parallel_rows(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const int sy0 = y * factor, sy1 = std::min(sy0 + factor, src.height());
            for (int x = 0; x < w; ++x) {
                const int sx0 = x * factor, sx1 = std::min(sx0 + factor, src.width());
                Quad sum;
                for (int sy = sy0; sy < sy1; ++sy)
                    for (int sx = sx0; sx < sx1; ++sx) sum += Quad::premultiplied(src.at(sx, sy));
                (sum * (1.f / float((sy1 - sy0) * (sx1 - sx0)))).store_straight(out.at(x, y));
            }
        }
    }, 8);
    return out;
}

}  // namespace orvane

#include "imaging/kernels/rotate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <vector>

#include "imaging/kernels/premultiplied.h"
#include "imaging/kernels/quad.h"
#include "imaging/parallel_rows.h"
#include "imaging/pixel_memory.h"

namespace orvane {
namespace {

// Output pixel (x, y) reads source pixel origin + x * dx + y * dy.
struct Walk {
    int64_t origin, dx, dy;
    int width, height;
};

Walk walk_of(int width, int height, bool mirror, int quarter_turns) {
    Walk w{0, 1, width, width, height};
    if (mirror) w.origin += int64_t(w.width - 1) * w.dx, w.dx = -w.dx;
    for (int t = ((quarter_turns % 4) + 4) % 4; t > 0; --t) {
        // A clockwise quarter turn: new (x, y) is old (y, height - 1 - x).
        w = {w.origin + int64_t(w.height - 1) * w.dy, -w.dy, w.dx, w.height, w.width};
    }
    return w;
}

// The affine map from output pixel centres to source coordinates, computed
// the way the common image libraries do it so the canvas sizes agree: sine
// and cosine rounded to 15 decimals (quarter angles give exact zeros).
struct Affine {
    double a, b, c, d, e, f;
    std::array<double, 2> operator()(double x, double y) const { return {a * x + b * y + c, d * x + e * y + f}; }
};

double round15(double v) { return std::round(v * 1e15) / 1e15; }

Affine rotation_map(int width, int height, double degrees, Size& canvas) {
    const double turn = -(std::fmod(std::fmod(-degrees, 360.0) + 360.0, 360.0) * (std::numbers::pi / 180.0));
    const double cs = round15(std::cos(turn)), sn = round15(std::sin(turn));
    Affine m{cs, sn, 0.0, -sn, cs, 0.0};
    const double cx = width / 2.0, cy = height / 2.0;
    const auto [tx, ty] = m(-cx, -cy);
    m.c = tx + cx;
    m.f = ty + cy;
    double x_lo = INFINITY, x_hi = -INFINITY, y_lo = INFINITY, y_hi = -INFINITY;
    for (auto [x, y] : {std::array<double, 2>{0, 0}, {double(width), 0}, {double(width), double(height)},
                        {0, double(height)}}) {
        const auto [u, v] = m(x, y);
        x_lo = std::min(x_lo, u), x_hi = std::max(x_hi, u);
        y_lo = std::min(y_lo, v), y_hi = std::max(y_hi, v);
    }
    canvas = {int(std::ceil(x_hi) - std::floor(x_lo)), int(std::ceil(y_hi) - std::floor(y_lo))};
    const auto [ox, oy] = m(-(canvas.width - width) / 2.0, -(canvas.height - height) / 2.0);
    m.c = ox, m.f = oy;
    return m;
}

// Catmull-Rom weights for the four taps around a sample at fraction t.
std::array<float, 4> cubic_weights(float t) {
    const float t2 = t * t, t3 = t2 * t;
    return {-0.5f * t3 + t2 - 0.5f * t, 1.5f * t3 - 2.5f * t2 + 1.f, -1.5f * t3 + 2.f * t2 + 0.5f * t,
            0.5f * t3 - 0.5f * t2};
}

// The pixels [begin, end) of a row, widened by one on each side so that the
// exact test per pixel decides at the ends.
struct Span {
    int begin, end;
    Span operator&(const Span& o) const { return {std::max(begin, o.begin), std::min(end, o.end)}; }
};

// Where lo <= start + x * step < hi for x in [0, count).
Span span_where(double start, double step, double lo, double hi, int count) {
    if (step == 0) return (start >= lo && start < hi) ? Span{0, count} : Span{0, 0};
    double a = (lo - start) / step, b = (hi - start) / step;
    if (a > b) std::swap(a, b);
    const double first = std::max(0.0, std::floor(a) - 1), last = std::min(double(count), std::ceil(b) + 1);
    return first < last ? Span{int(first), int(last)} : Span{0, 0};
}

// The source prepared for sampling: premultiplied floats with a transparent
// margin of two pixels, so every tap of a sample that can still be visible
// lies inside the buffer, and a map of the 8 x 8 tiles near any visible
// pixel, so that the empty parts of a logo cost one look-up per pixel.
class Sampler {
public:
    // `src` holds the source pixels from (left, top) on; samples are asked
    // for in the whole source's indices.
    Sampler(const Image& src, int left, int top)
        : left_(left), top_(top), pitch_((src.width() + 2 * MARGIN) * 4),
          rows_(src.height() + 2 * MARGIN),
          tiles_w_((src.width() + 2 * MARGIN + TILE - 1) / TILE),
          tiles_h_((rows_ + TILE - 1) / TILE),
          buf_(large_buffer<float>(size_t(pitch_) * size_t(rows_))),
          near_visible_(size_t(tiles_w_) * size_t(tiles_h_)) {
        std::fill_n(buf_.get(), size_t(pitch_) * MARGIN, 0.f);
        std::fill_n(buf_.get() + size_t(pitch_) * size_t(rows_ - MARGIN), size_t(pitch_) * MARGIN, 0.f);
        parallel_rows(src.height(), [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                float* row = buf_.get() + size_t(pitch_) * size_t(y + MARGIN);
                std::fill_n(row, MARGIN * 4, 0.f);
                premultiply_row(src.row(y), src.width(), row + MARGIN * 4);
                std::fill_n(row + size_t(pitch_) - MARGIN * 4, MARGIN * 4, 0.f);
            }
        });
        mark_tiles(src);
    }

    // Bicubic sample at (u, v) in source pixel indices, -1 <= u < width and
    // -1 <= v < height, written to `px` as straight RGBA.
    void sample(double u, double v, uint8_t* px) const {
        // u, v >= -1, so truncation of u + 1 is the floor.
        const int iu = int(u + 1) - 1, iv = int(v + 1) - 1;
        const int cu = iu - left_ + MARGIN, cv = iv - top_ + MARGIN;
        if (!near_visible_[size_t(cv / TILE) * size_t(tiles_w_) + size_t(cu / TILE)]) {
            std::memset(px, 0, 4);
            return;
        }
        const auto wx = cubic_weights(float(u - iu)), wy = cubic_weights(float(v - iv));
        const float* p = buf_.get() + size_t(pitch_) * size_t(cv - 1) + size_t(cu - 1) * 4;
        Quad acc;
        for (int j = 0; j < 4; ++j, p += pitch_)
            acc += (Quad::load(p) * wx[0] + Quad::load(p + 4) * wx[1] + Quad::load(p + 8) * wx[2] +
                    Quad::load(p + 12) * wx[3]) * wy[size_t(j)];
        acc.store_straight(px);
    }

private:
    static constexpr int MARGIN = 2;
    static constexpr int TILE = 8;

    // A tile is near a visible pixel when it or one of its eight neighbours
    // holds one; the taps of a sample reach at most 2 pixels from its tile.
    void mark_tiles(const Image& src) {
        std::vector<uint8_t> holds(near_visible_.size());
        parallel_rows(tiles_h_, [&](int t0, int t1) {
            for (int y = std::max(0, t0 * TILE - MARGIN); y < std::min(src.height(), t1 * TILE - MARGIN); ++y) {
                uint8_t* tiles = &holds[size_t((y + MARGIN) / TILE) * size_t(tiles_w_)];
                const uint8_t* a = src.row(y) + 3;
                for (int x = 0; x < src.width(); ++x, a += 4)
                    if (*a) tiles[(x + MARGIN) / TILE] = 1;
            }
        }, 8);
        for (int ty = 0; ty < tiles_h_; ++ty)
            for (int tx = 0; tx < tiles_w_; ++tx) {
                if (!holds[size_t(ty) * size_t(tiles_w_) + size_t(tx)]) continue;
                for (int ny = std::max(0, ty - 1); ny <= std::min(tiles_h_ - 1, ty + 1); ++ny)
                    for (int nx = std::max(0, tx - 1); nx <= std::min(tiles_w_ - 1, tx + 1); ++nx)
                        near_visible_[size_t(ny) * size_t(tiles_w_) + size_t(nx)] = 1;
            }
    }

    int left_, top_, pitch_, rows_, tiles_w_, tiles_h_;
    LargeBuffer<float> buf_;
    std::vector<uint8_t> near_visible_;
};

}  // namespace

Image reorient(const Image& src, bool mirror, int quarter_turns) {
    const Walk walk = walk_of(src.width(), src.height(), mirror, quarter_turns);
    Image out(walk.width, walk.height);
    const auto* from = reinterpret_cast<const uint32_t*>(src.data());
    constexpr int TILE = 64;
    parallel_rows(out.height(), [&](int y0, int y1) {
        for (int ty = y0; ty < y1; ty += TILE) {
            const int ty1 = std::min(y1, ty + TILE);
            for (int tx = 0; tx < out.width(); tx += TILE) {
                const int tx1 = std::min(out.width(), tx + TILE);
                for (int y = ty; y < ty1; ++y) {
                    uint8_t* to = out.at(tx, y);
                    const uint32_t* s = from + walk.origin + y * walk.dy + tx * walk.dx;
                    for (int x = tx; x < tx1; ++x, s += walk.dx, to += 4) std::memcpy(to, s, 4);
                }
            }
        }
    });
    return out;
}

Size rotated_canvas(int width, int height, double degrees) {
    Size canvas;
    rotation_map(width, height, degrees, canvas);
    return canvas;
}

Rect reoriented_source_rect(Size whole, bool mirror, int quarter_turns, const Rect& window) {
    const Walk walk = walk_of(whole.width, whole.height, mirror, quarter_turns);
    auto source = [&](int x, int y) {
        const int64_t at = walk.origin + x * walk.dx + y * walk.dy;
        return std::array<int, 2>{int(at % whole.width), int(at / whole.width)};
    };
    const auto [ax, ay] = source(window.x0, window.y0);
    const auto [bx, by] = source(window.x1, window.y1);
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

std::optional<Rect> rotated_source_rect(Size whole, double degrees, const Rect& window) {
    Size canvas;
    const Affine m = rotation_map(whole.width, whole.height, degrees, canvas);
    double u_lo = INFINITY, u_hi = -INFINITY, v_lo = INFINITY, v_hi = -INFINITY;
    for (const double x : {window.x0 + 0.5, window.x1 + 0.5})
        for (const double y : {window.y0 + 0.5, window.y1 + 0.5}) {
            const auto [u, v] = m(x, y);
            u_lo = std::min(u_lo, u - 0.5), u_hi = std::max(u_hi, u - 0.5);
            v_lo = std::min(v_lo, v - 0.5), v_hi = std::max(v_hi, v - 0.5);
        }
    // The four taps around a sample reach one pixel before its floor and two
    // after; one more on each side absorbs the rounding of the corners' map.
    const Rect reach{int(std::max(-1.0, std::floor(u_lo) - 2)), int(std::max(-1.0, std::floor(v_lo) - 2)),
                     int(std::min(double(whole.width), std::floor(u_hi) + 3)),
                     int(std::min(double(whole.height), std::floor(v_hi) + 3))};
    const Rect inside{std::max(0, reach.x0), std::max(0, reach.y0), std::min(whole.width - 1, reach.x1),
                      std::min(whole.height - 1, reach.y1)};
    if (inside.x0 > inside.x1 || inside.y0 > inside.y1) return std::nullopt;
    return inside;
}

Image rotate_bicubic(const Image& src, double degrees) {
    const Size canvas = rotated_canvas(src.width(), src.height(), degrees);
    return rotate_bicubic_part(src, 0, 0, {src.width(), src.height()}, degrees,
                               {0, 0, canvas.width - 1, canvas.height - 1});
}

Image rotate_bicubic_part(const Image& part, int left, int top, Size whole, double degrees, const Rect& window) {
    Size canvas;
    const Affine m = rotation_map(whole.width, whole.height, degrees, canvas);
    const Sampler sampler(part, left, top);
    Image out(window.x1 - window.x0 + 1, window.y1 - window.y0 + 1);
    const double w = whole.width, h = whole.height;
    // Tiles of the output keep the source pixels they read in the cache.
    constexpr int TILE = 64;
    parallel_rows(out.height(), [&](int y0, int y1) {
        for (int ty = y0; ty < y1; ty += TILE) {
            const int ty1 = std::min(y1, ty + TILE);
            for (int y = ty; y < ty1; ++y) std::memset(out.row(y), 0, out.stride());
            for (int tx = 0; tx < out.width(); tx += TILE) {
                for (int y = ty; y < ty1; ++y) {
                    // Source position of pixel x, in pixel indices (centres at
                    // whole numbers), worked out on the whole canvas's rows.
                    const auto [su, sv] = m(0.5, window.y0 + y + 0.5);
                    const double u0 = su - 0.5, v0 = sv - 0.5;
                    // Outside -1 <= u < w, -1 <= v < h every tap that is not
                    // transparent has a negative weight: the pixel stays transparent.
                    const Span xs = span_where(u0, m.a, -1, w, canvas.width) & span_where(v0, m.d, -1, h, canvas.width) &
                                    Span{window.x0 + tx, window.x0 + std::min(out.width(), tx + TILE)};
                    uint8_t* row = out.row(y);
                    for (int x = xs.begin; x < xs.end; ++x) {
                        const double u = u0 + x * m.a, v = v0 + x * m.d;
                        if (u >= -1 && u < w && v >= -1 && v < h)
                            sampler.sample(u, v, row + size_t(x - window.x0) * 4);
                    }
                }
            }
        }
    }, TILE);
    return out;
}

}  // namespace orvane

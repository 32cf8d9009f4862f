#include "imaging/rotate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "imaging/parallel_rows.h"
#include "imaging/premultiplied.h"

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

// Premultiplied copy with a transparent margin of two pixels, so every tap
// of a sample that can still be visible lies inside the buffer.
constexpr int MARGIN = 2;

std::unique_ptr<float[]> padded_premultiplied(const Image& src, int& pitch) {
    pitch = (src.width() + 2 * MARGIN) * 4;
    const int rows = src.height() + 2 * MARGIN;
    std::unique_ptr<float[]> buf(new float[size_t(pitch) * size_t(rows)]);
    std::fill_n(buf.get(), size_t(pitch) * MARGIN, 0.f);
    std::fill_n(buf.get() + size_t(pitch) * size_t(rows - MARGIN), size_t(pitch) * MARGIN, 0.f);
    parallel_rows(src.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            float* row = buf.get() + size_t(pitch) * size_t(y + MARGIN);
            std::fill_n(row, MARGIN * 4, 0.f);
            premultiply_row(src.row(y), src.width(), row + MARGIN * 4);
            std::fill_n(row + size_t(pitch) - MARGIN * 4, MARGIN * 4, 0.f);
        }
    });
    return buf;
}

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

Image rotate_bicubic(const Image& src, double degrees) {
    Size canvas;
    const Affine m = rotation_map(src.width(), src.height(), degrees, canvas);
    int pitch = 0;
    const std::unique_ptr<float[]> buf = padded_premultiplied(src, pitch);
    Image out(canvas.width, canvas.height);
    const float w = float(src.width()), h = float(src.height());
    parallel_rows(out.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint8_t* px = out.row(y);
            std::memset(px, 0, out.stride());
            for (int x = 0; x < out.width(); ++x, px += 4) {
                const auto [sx, sy] = m(x + 0.5, y + 0.5);
                // Source pixel centres lie at whole numbers + 0.5. Outside this
                // range every tap that is not transparent has a negative weight.
                const float u = float(sx) - 0.5f, v = float(sy) - 0.5f;
                if (!(u >= -1.f && u < w && v >= -1.f && v < h)) continue;
                const int iu = int(std::floor(u)), iv = int(std::floor(v));
                const auto wx = cubic_weights(u - float(iu)), wy = cubic_weights(v - float(iv));
                const float* p = buf.get() + size_t(pitch) * size_t(iv - 1 + MARGIN) + size_t(iu - 1 + MARGIN) * 4;
                float acc[4] = {0, 0, 0, 0};
                for (int j = 0; j < 4; ++j, p += pitch) {
                    for (int c = 0; c < 4; ++c) {
                        const float across = wx[0] * p[c] + wx[1] * p[4 + c] + wx[2] * p[8 + c] + wx[3] * p[12 + c];
                        acc[c] += wy[size_t(j)] * across;
                    }
                }
                unpremultiply_row(acc, 1, px);
            }
        }
    }, 16);
    return out;
}

}  // namespace orvane

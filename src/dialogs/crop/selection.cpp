/*
 * Holds the arithmetic of selecting with the mouse, as functions without state that take a
 * rectangle and return a new one. hit_test tells which part of the selection a point grabs; a
 * corner it returns goes to drag_corner, while moved_rect serves a move. effective_aspect settles
 * which ratio holds, and its result feeds apply_aspect_resize through drag_corner. hit_test,
 * drag_corner and moved_rect rely on a normalized rectangle, with x0 <= x1 and y0 <= y1.
 */
#include "dialogs/crop/selection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace orvane {
namespace {

constexpr double CORNER_REACH = HANDLE + 12;
constexpr double MOVE_MARGIN = 10;

double sign(double v) { return v > 0 ? 1 : -1; }

// Start of a span of `length` at `start`, pushed back inside [0, limit].
double kept_inside(double start, double length, double limit) {
    // A span longer than the limit starts at 0 and sticks out at the far end.
    return std::max(0.0, std::min(start, limit - length));
}

}  // namespace

DisplayRect whole_canvas(CanvasSize canvas) { return {0, 0, double(canvas.w), double(canvas.h)}; }

DisplayRect normalized_rect(const DisplayRect& r) {
    return {std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)};
}

bool covers_canvas(const DisplayRect& r, CanvasSize canvas) {
    return r.x0 <= 0 && r.y0 <= 0 && r.x1 >= canvas.w && r.y1 >= canvas.h;
}

QPointF clamp_to_canvas(QPointF p, CanvasSize canvas) {
    return {std::clamp(p.x(), 0.0, double(canvas.w)), std::clamp(p.y(), 0.0, double(canvas.h))};
}

// Corners are tried before the body, so a point that is inside the selection but near a corner
// resizes rather than moves.
Handle hit_test(const DisplayRect& r, QPointF p) {
    const std::array<std::pair<Handle, QPointF>, 4> corners{{
        {Handle::TL, {r.x0, r.y0}},
        {Handle::TR, {r.x1, r.y0}},
        {Handle::BL, {r.x0, r.y1}},
        {Handle::BR, {r.x1, r.y1}},
    }};
    Handle best = Handle::NONE;
    double best_distance = 0;
    for (const auto& [handle, c] : corners) {
        const double dx = std::abs(p.x() - c.x()), dy = std::abs(p.y() - c.y());
        if (dx > CORNER_REACH || dy > CORNER_REACH) continue;
        const double distance = std::max(dx, dy);
        // The reaches of the corners overlap on a small selection, so the nearest one wins. On a
        // tie the earlier in the list stays.
        if (best == Handle::NONE || distance < best_distance) best = handle, best_distance = distance;
    }
    if (best != Handle::NONE) return best;
    const bool near_x = r.x0 - MOVE_MARGIN <= p.x() && p.x() <= r.x1 + MOVE_MARGIN;
    const bool near_y = r.y0 - MOVE_MARGIN <= p.y() && p.y() <= r.y1 + MOVE_MARGIN;
    return near_x && near_y ? Handle::MOVE : Handle::NONE;
}

std::optional<Ratio> effective_aspect(bool shift, const DisplayRect& current, std::optional<Ratio> preset) {
    const double w = std::abs(current.width()), h = std::abs(current.height());
    // Shift locks the shape the selection has now and overrides the preset. A selection without
    // area has no shape, so the preset holds.
    if (shift && w > 0 && h > 0) return Ratio{w, h};
    return preset;
}

// Extends one side until the ratio fits and never shortens the other. With 16:9 from the anchor
// (0, 0), the point (160, 50) becomes (160, 90), while (160, 100) becomes about (177.8, 100).
QPointF apply_aspect_resize(QPointF anchor, QPointF free, std::optional<Ratio> ratio) {
    if (!ratio) return free;
    const double dx = free.x() - anchor.x(), dy = free.y() - anchor.y();
    // Without an extent on both axes there is no direction to extend in.
    if (dx == 0 || dy == 0) return free;
    const double fit_h = std::abs(dx) * ratio->h / ratio->w;
    const double fit_w = std::abs(dy) * ratio->w / ratio->h;
    if (fit_h >= std::abs(dy)) return {anchor.x() + dx, anchor.y() + fit_h * sign(dy)};
    return {anchor.x() + fit_w * sign(dx), anchor.y() + dy};
}

DisplayRect drag_corner(Handle corner, const DisplayRect& s, QPointF p, std::optional<Ratio> ratio,
                        CanvasSize canvas) {
    const bool left = corner == Handle::TL || corner == Handle::BL;
    const bool top = corner == Handle::TL || corner == Handle::TR;
    // The corner opposite the dragged one stays fixed.
    const QPointF anchor(left ? s.x1 : s.x0, top ? s.y1 : s.y0);
    // Stops the pointer MIN_SIZE short of the anchor, so the selection cannot flip over or
    // collapse. This comes before the ratio, which only enlarges.
    const QPointF limited(left ? std::min(p.x(), anchor.x() - MIN_SIZE) : std::max(p.x(), anchor.x() + MIN_SIZE),
                          top ? std::min(p.y(), anchor.y() - MIN_SIZE) : std::max(p.y(), anchor.y() + MIN_SIZE));
    const QPointF q = apply_aspect_resize(anchor, limited, ratio);
    DisplayRect r = s;
    (left ? r.x0 : r.x1) = q.x();
    (top ? r.y0 : r.y1) = q.y();
    // Each edge stops at the canvas on its own, even where that breaks the ratio.
    const double w = canvas.w, h = canvas.h;
    return {std::clamp(r.x0, 0.0, w), std::clamp(r.y0, 0.0, h), std::clamp(r.x1, 0.0, w), std::clamp(r.y1, 0.0, h)};
}

DisplayRect moved_rect(const DisplayRect& r, double dx, double dy, CanvasSize canvas) {
    const double w = r.width(), h = r.height();
    const double x0 = kept_inside(r.x0 + dx, w, canvas.w), y0 = kept_inside(r.y0 + dy, h, canvas.h);
    return {x0, y0, x0 + w, y0 + h};
}

// Keeps the width and derives the height, then shrinks both if the result does not fit the canvas.
DisplayRect fit_aspect(const DisplayRect& r, Ratio ratio, CanvasSize canvas) {
    double w = r.width(), h = w * ratio.h / ratio.w;
    // On an 800x600 canvas a width of 700 at 1:1 asks for a height of 700, so both sides become
    // 600.
    if (h > canvas.h) h = canvas.h, w = h * ratio.w / ratio.h;
    if (w > canvas.w) w = canvas.w, h = w * ratio.h / ratio.w;
    // Keeps the centre where the canvas allows it. With a centre at 750, a width of 200 and a
    // canvas 800 wide, the right edge moves from 850 to 800 and the left edge to 600.
    const double x1 = std::min(double(canvas.w), std::max(0.0, (r.x0 + r.x1) / 2 - w / 2) + w);
    const double y1 = std::min(double(canvas.h), std::max(0.0, (r.y0 + r.y1) / 2 - h / 2) + h);
    return {x1 - w, y1 - h, x1, y1};
}

}  // namespace orvane

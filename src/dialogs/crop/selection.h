#pragma once

#include <optional>

#include <QPointF>

#include "dialogs/crop/aspect_ratios.h"

// The geometry of the crop selection on the canvas, in display pixels.
namespace orvane {

// A rectangle on the canvas, fractions allowed. While a new range is being
// drawn its second corner may lie left of or above the first; readers
// normalize it first.
struct DisplayRect {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
    bool operator==(const DisplayRect&) const = default;
};

struct CanvasSize {
    int w = 0, h = 0;
};

inline constexpr int HANDLE = 8;  // half the side of a corner handle
// The smallest width and height, in display pixels, of a selection a drag
// leaves and of a rectangle carried over from an earlier OK.
inline constexpr double MIN_SIZE = 5;

DisplayRect whole_canvas(CanvasSize canvas);
DisplayRect normalized_rect(const DisplayRect& r);
bool covers_canvas(const DisplayRect& norm, CanvasSize canvas);
QPointF clamp_to_canvas(QPointF p, CanvasSize canvas);

// What a press at p grabs: the nearest corner within HANDLE + 12 px (the
// earlier of tl, tr, bl, br on a tie), else the selection within 10 px of its
// edges, else nothing.
enum class Handle { NONE, TL, TR, BL, BR, MOVE };
Handle hit_test(const DisplayRect& norm, QPointF p);

// The ratio a corner drag keeps: the current selection's own while Shift is
// held (when it has a width and a height), else the preset's.
std::optional<Ratio> effective_aspect(bool shift, const DisplayRect& current, std::optional<Ratio> preset);

// The free corner of a rectangle anchored at `anchor`, moved so the rectangle
// has the ratio: the short side grows; on an exact fit the width decides.
QPointF apply_aspect_resize(QPointF anchor, QPointF free, std::optional<Ratio> ratio);

// The selection after dragging `corner` of `at_press` (normalized, as it was
// at the press) to the clamped pointer p.
DisplayRect drag_corner(Handle corner, const DisplayRect& at_press, QPointF p, std::optional<Ratio> ratio,
                        CanvasSize canvas);

// The selection shifted by (dx, dy), stopped at the canvas edges, its size kept.
DisplayRect moved_rect(const DisplayRect& norm, double dx, double dy, CanvasSize canvas);

// The selection reshaped to the ratio: its width kept where it fits, its
// centre kept where the canvas allows.
DisplayRect fit_aspect(const DisplayRect& norm, Ratio ratio, CanvasSize canvas);

}  // namespace orvane

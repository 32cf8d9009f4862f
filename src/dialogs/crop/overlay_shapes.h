#pragma once

#include <array>
#include <optional>

#include <QLineF>
#include <QRectF>

#include "dialogs/crop/selection.h"
#include "settings/crop_view.h"

// The shapes the canvas draws over the picture, in display pixels.
namespace orvane {

// Corner radius of a rounded shape: pct percent of its short side,
// truncated, at most half the short side (rounded down), at least 1.
int shape_corner_radius(double short_side, double pct);

// A rectangle with quarter-circle corners of radius r as four straight sides
// (top, bottom, left, right) and four arcs. Arc i lies in arc_boxes[i] and
// runs 90 degrees counter-clockwise from ARC_STARTS[i] (0 = 3 o'clock), in the
// order top-left, top-right, bottom-right, bottom-left.
struct RoundedOutline {
    static constexpr std::array<double, 4> ARC_STARTS{90, 0, 270, 180};
    std::array<QLineF, 4> sides;
    std::array<QRectF, 4> arc_boxes;
};
RoundedOutline rounded_outline(const DisplayRect& r, double radius);

// The line that previews the frame the result gets: `width` pixels wide,
// centred on `path`, its corners cut by `radius` when that is at least 1.
// Trimming frames the selection; the effect modes keep the whole picture and
// frame it, which the canvas can only show inside its edges, so a frame
// outside the picture is drawn over its outer band there. None when no frame
// applies or the path collapses.
struct BorderPreview {
    DisplayRect path;
    double radius = 0;
    int width = 0;
};
std::optional<BorderPreview> border_preview(const DisplayRect& norm, const CropState& s, CanvasSize canvas);

}  // namespace orvane

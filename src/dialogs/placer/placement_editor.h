#pragma once

#include <QPoint>
#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

#include "imaging/display_copy.h"
#include "imaging/image.h"
#include "settings/watermark_view.h"

namespace orvane {

// The placement dialog's state and its rules, without widgets: the
// watermark's size, opacity, style and tiling, where its top-left corner is
// on the shown picture (display pixels), and the size it shows at there.
// Tiled, that corner is one tile's, through which the grid passes: it moves
// the grid's phase, while the single mark's place waits, unchanged, for
// tiling to be turned off. The dialog draws what this holds.
class PlacementEditor {
public:
    static constexpr double MIN_SIZE = defaults::SIZE_PERCENT_RANGE.lo;
    static constexpr double MAX_SIZE = defaults::SIZE_PERCENT_RANGE.hi;

    enum class Change { Nothing, Size, Opacity };

    explicit PlacementEditor(const Placement& start) : placement_(start) {}

    // The picture, `full` pixels shown as `fit`: puts the single mark and
    // the grid at the start's ratios of the shown picture, truncated to
    // whole pixels; a grid without its own ratios at the single mark.
    void show_on(Size full, DisplayFit fit);
    // The watermark's own size, for the projected size.
    void set_watermark(Size watermark) { watermark_ = watermark; }
    // The size the watermark's preview came out at; the corner is kept on
    // the picture for it.
    void shown_as(Size shown);

    // Every move keeps the corner on the picture; a watermark larger than
    // the picture on an axis sits at 0 there. Tiled, it wraps around by the
    // grid's period instead, on each axis where that period fits the picture.
    void move_to(QPointF corner);
    // A press inside the watermark's whole rectangle (transparent parts
    // too, edges included) starts a drag; elsewhere it ends any. Tiled,
    // every press drags the grid.
    void press(QPointF p);
    // Moves with the pointer while a drag is on; whether it is.
    bool drag_to(QPointF p);
    // One arrow key: a pixel, 10 with `coarse`.
    void nudge(int dx, int dy, bool coarse);
    // One wheel step (`delta` as the wheel reports it; 0 is no step): the
    // size by 2 points (0.5 `fine`) about `about`, whose point of the
    // watermark stays under it, or with `opacity` the opacity by 5 (1
    // `fine`), each within its bounds. The size step takes the projected
    // size at once; the preview follows.
    Change wheel(int delta, bool fine, bool opacity, QPointF about);

    // Tiles the watermark over the picture, or places it once; each keeps
    // its own place.
    void set_tiled(bool tiled);
    bool tiled() const { return placement_.anchor == Anchor::Tile; }
    // Where the tiles show, their corners in whole display pixels: the job's
    // tile_corners() for this placement, reduced to the display.
    std::vector<QPoint> tile_positions() const;

    // The ratios of the single mark's corner on the shown picture and, tiled,
    // of the grid's, with size, opacity, style and grid: a custom or a tiled
    // placement.
    Placement placement() const;
    WatermarkStyle& style() { return placement_.style; }
    const WatermarkStyle& style() const { return placement_.style; }
    // Changing the grid asks for a move_to(corner()) to wrap the corner anew.
    TileGrid& tiles() { return placement_.tiles; }
    double size_percent() const { return placement_.size_percent; }
    double opacity() const { return placement_.opacity; }
    Size full() const { return full_; }
    const DisplayFit& fit() const { return fit_; }
    QPointF corner() const { return corner_; }
    Size shown() const { return shown_; }
    QRectF box() const { return {corner_, QSizeF(shown_.width, shown_.height)}; }
    // What the next preview's size will be, rotation left out; no pixels made.
    Size projected() const;

private:
    bool has_watermark() const { return watermark_.width > 0 && watermark_.height > 0; }
    // The watermark's size as the job prepares it on the full picture.
    Size prepared() const;
    // The display distance after which the tiles repeat.
    QSizeF period() const;

    Placement placement_;
    Size full_;
    DisplayFit fit_;
    Size watermark_;
    QPointF corner_;      // the single mark's, or tiled the grid's
    // The other one; none for a grid not placed yet, which starts at the mark.
    std::optional<QPointF> set_aside_;
    Size shown_;
    std::optional<QPointF> drag_;  // pointer minus corner while dragging
};

}  // namespace orvane

/*
 * Works out where a watermark or its tile grid sits on the shown picture, and converts that place
 * from and to ratios of the picture. Position changes go through move_to(), which reads the
 * tiling, the fit and the sizes, so those are updated first. corner_ is the place in use and
 * set_aside_ the other one; set_tiled() swaps them. show_on() has to come before placement(),
 * which divides by the fit.
 */
#include "dialogs/placer/placement_editor.h"

#include <algorithm>
#include <cmath>

#include "imaging/truncate.h"
#include "watermark/geometry.h"
#include "watermark/preview.h"
#include "watermark/tile_grid.h"

namespace orvane {
namespace {

// The max is applied last, so a mark 620 wide on a picture 600 wide, with a room of -20, sits at
// 0.
double held(double v, int room) { return std::max(0.0, std::min(v, double(room))); }
// floor keeps the result from going negative: -10 with a period of 100 gives 90.
double wrapped(double v, double period) { return v - std::floor(v / period) * period; }

}  // namespace

void PlacementEditor::show_on(Size full, DisplayFit fit) {
    full_ = full;
    fit_ = fit;
    const auto at = [&](double x_ratio, double y_ratio) {
        return QPointF(truncate_to_int(fit.width * x_ratio), truncate_to_int(fit.height * y_ratio));
    };
    const QPointF mark = at(placement_.x_ratio, placement_.y_ratio);
    const std::optional<TilePhase>& through = placement_.tiles.through;
    const std::optional<QPointF> grid = through ? std::optional(at(through->x_ratio, through->y_ratio)) : std::nullopt;
    set_aside_ = tiled() ? std::optional(mark) : grid;
    move_to(tiled() ? grid.value_or(mark) : mark);
}

void PlacementEditor::shown_as(Size shown) {
    shown_ = shown;
    move_to(corner_);
}

void PlacementEditor::move_to(QPointF corner) {
    // A grid that repeats within the picture wraps; one whose period is
    // longer is held like a single mark, so that a tile always shows.
    const QSizeF p = tiled() && has_watermark() ? period() : QSizeF(fit_.width + 1, fit_.height + 1);
    // Without tiling or a watermark the period is one more than the fit, which selects held() on
    // both axes.
    corner_ = {p.width() <= fit_.width ? wrapped(corner.x(), p.width()) : held(corner.x(), fit_.width - shown_.width),
               p.height() <= fit_.height ? wrapped(corner.y(), p.height())
                                         : held(corner.y(), fit_.height - shown_.height)};
}

void PlacementEditor::press(QPointF p) {
    if (tiled() || box().contains(p))
        drag_ = p - corner_;
    else
        drag_.reset();
}

bool PlacementEditor::drag_to(QPointF p) {
    // The offset stays the one from the press, so a mark stopped at an edge leaves it only when
    // the pointer has come back far enough.
    if (drag_) move_to(p - *drag_);
    return drag_.has_value();
}

void PlacementEditor::nudge(int dx, int dy, bool coarse) {
    const int step = coarse ? 10 : 1;
    move_to(corner_ + QPointF(dx * step, dy * step));
}

PlacementEditor::Change PlacementEditor::wheel(int delta, bool fine, bool opacity, QPointF about) {
    if (delta == 0) return Change::Nothing;  // the end of a touchpad gesture, not a step
    const int direction = delta > 0 ? 1 : -1;
    if (opacity) {
        const double v = std::clamp(placement_.opacity + direction * (fine ? 1.0 : 5.0), 0.0, 100.0);
        if (v == placement_.opacity) return Change::Nothing;
        placement_.opacity = v;
        return Change::Opacity;
    }
    const double v = std::clamp(placement_.size_percent + direction * (fine ? 0.5 : 2.0), MIN_SIZE, MAX_SIZE);
    if (v == placement_.size_percent) return Change::Nothing;
    // Taken before shown_ changes: corner 100, width 200 and pointer 150 give 0.25, so at a new
    // width of 240 the corner goes to 150 - 60 = 90.
    const double fx = (about.x() - corner_.x()) / std::max(1, shown_.width);
    const double fy = (about.y() - corner_.y()) / std::max(1, shown_.height);
    placement_.size_percent = v;
    shown_ = projected();
    move_to({about.x() - fx * shown_.width, about.y() - fy * shown_.height});
    return Change::Size;
}

void PlacementEditor::set_tiled(bool tiled) {
    if (tiled == this->tiled()) return;
    placement_.anchor = tiled ? Anchor::Tile : Anchor::Custom;
    // A grid with no place yet starts at the mark's corner. The anchor is already switched, since
    // move_to() wraps or holds by it.
    const QPointF other = set_aside_.value_or(corner_);
    set_aside_ = corner_;
    move_to(other);
}

std::vector<QPoint> PlacementEditor::tile_positions() const {
    std::vector<QPoint> shown;
    if (!has_watermark()) return shown;
    // Scaled first, rounded last: at a scale of 0.5 a corner at 101 shows at 51.
    for (const Corner& c : tile_corners(placement(), full_, prepared()))
        shown.emplace_back(int(std::lround(c.x * fit_.scale)), int(std::lround(c.y * fit_.scale)));
    return shown;
}

Size PlacementEditor::prepared() const {
    return prepared_size(watermark_, full_.width, placement_.size_percent, placement_.style, true);
}

// A grid shifted by whole periods is the same grid: one step down, or two
// where every other row is offset.
QSizeF PlacementEditor::period() const {
    // A step of 300 x 200 at a scale of 0.5 repeats after 150 x 100, or 150 x 200 with the row
    // offset.
    const Size step = tile_step(prepared(), placement_.tiles);
    return {step.width * fit_.scale, step.height * fit_.scale * (placement_.tiles.row_offset ? 2 : 1)};
}

Placement PlacementEditor::placement() const {
    Placement p = placement_;
    p.anchor = tiled() ? Anchor::Tile : Anchor::Custom;
    // Relies on show_on() and set_tiled() filling set_aside_ whenever they leave the editor tiled.
    const QPointF& mark = tiled() ? *set_aside_ : corner_;
    p.x_ratio = mark.x() / fit_.width;
    p.y_ratio = mark.y() / fit_.height;
    if (tiled()) p.tiles.through = TilePhase{corner_.x() / fit_.width, corner_.y() / fit_.height};
    return p;
}

Size PlacementEditor::projected() const {
    const Size scaled = scaled_watermark_size(watermark_, full_.width, placement_.size_percent, true);
    // The outline is applied to the full-picture size, before the reduction to the display.
    return display_size(outlined_size(scaled, placement_.style), fit_.scale);
}

}  // namespace orvane

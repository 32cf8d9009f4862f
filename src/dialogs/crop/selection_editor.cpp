/*
 * Turns a press, the pointer moves after it and the release into changes of one rectangle. press()
 * fixes the start point, a normalized copy of the selection and a mode; drag() acts by that mode
 * until release() clears it. Moves and corner drags start from the copy taken at the press, so
 * clamping in one event does not carry into the next.
 */
#include "dialogs/crop/selection_editor.h"

#include <cmath>

namespace orvane {
namespace {

constexpr double NEW_RANGE_THRESHOLD = 10;

SelectionEditor::Drag drag_for(Handle h) {
    using Drag = SelectionEditor::Drag;
    switch (h) {
        case Handle::TL: return Drag::TL;
        case Handle::TR: return Drag::TR;
        case Handle::BL: return Drag::BL;
        case Handle::BR: return Drag::BR;
        case Handle::MOVE: return Drag::MOVE;
        case Handle::NONE: break;
    }
    return Drag::NEW_PENDING;
}

Handle corner_of(SelectionEditor::Drag d) {
    using Drag = SelectionEditor::Drag;
    return d == Drag::TL ? Handle::TL : d == Drag::TR ? Handle::TR : d == Drag::BL ? Handle::BL : Handle::BR;
}

}  // namespace

void SelectionEditor::press(QPointF p) {
    press_ = p;
    at_press_ = normalized();
    mode_ = drag_for(hit_test(at_press_, p));
}

bool SelectionEditor::drag(QPointF pointer, bool shift, std::optional<Ratio> preset) {
    // Read before the switch, because starting a new range collapses rect to a point, which has no
    // ratio.
    const std::optional<Ratio> ratio = effective_aspect(shift, rect, preset);
    const QPointF p = clamp_to_canvas(pointer, canvas_);
    switch (mode_) {
        case Drag::NONE:
            return false;
        case Drag::MOVE:
            rect = moved_rect(at_press_, p.x() - press_.x(), p.y() - press_.y(), canvas_);
            return true;
        case Drag::NEW_PENDING:
            // With the press at (100, 100), a pointer at (110, 110) still waits and one at (111,
            // 100) starts the range.
            if (std::abs(p.x() - press_.x()) <= NEW_RANGE_THRESHOLD && std::abs(p.y() - press_.y()) <= NEW_RANGE_THRESHOLD)
                return false;
            // Runs before rect is overwritten, so that the callback gets the old selection.
            if (on_new_range) on_new_range(normalized());
            mode_ = Drag::NEW_RANGE;
            rect = {press_.x(), press_.y(), press_.x(), press_.y()};
            [[fallthrough]];
        case Drag::NEW_RANGE: {
            // A side grown for the ratio can leave the canvas, hence the second clamp.
            const QPointF q = clamp_to_canvas(apply_aspect_resize({rect.x0, rect.y0}, p, ratio), canvas_);
            rect.x1 = q.x();
            rect.y1 = q.y();
            return true;
        }
        case Drag::TL:
        case Drag::TR:
        case Drag::BL:
        case Drag::BR:
            rect = drag_corner(corner_of(mode_), at_press_, p, ratio, canvas_);
            return true;
    }
    return false;
}

bool SelectionEditor::release() {
    const bool was_pending = mode_ == Drag::NEW_PENDING;
    mode_ = Drag::NONE;
    if (was_pending) return false;
    // A range drawn leftwards or upwards has negative sides.
    return std::abs(rect.width()) < MIN_SIZE || std::abs(rect.height()) < MIN_SIZE;
}

}  // namespace orvane

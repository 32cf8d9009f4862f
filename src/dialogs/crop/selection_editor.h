#pragma once

#include <functional>
#include <optional>

#include <QPointF>

#include "dialogs/crop/selection.h"

namespace orvane {

// The selection and what a left-button drag does to it: move it, drag a
// corner, or draw a new range once the pointer is more than 10 px from the
// press.
class SelectionEditor {
public:
    enum class Drag { NONE, MOVE, TL, TR, BL, BR, NEW_PENDING, NEW_RANGE };

    SelectionEditor(CanvasSize canvas, DisplayRect initial) : rect(initial), canvas_(canvas) {}

    DisplayRect normalized() const { return normalized_rect(rect); }
    Drag drag_state() const { return mode_; }

    void press(QPointF p);
    // Returns whether the selection changed. `preset` is the aspect preset's ratio.
    bool drag(QPointF p, bool shift, std::optional<Ratio> preset);
    // Ends the drag; true when the selection is left under MIN_SIZE and
    // should be reset.
    bool release();

    // The corners as last set: (x0, y0) is the start of a range being drawn.
    DisplayRect rect;
    // Told the selection that a new range is about to replace.
    std::function<void(const DisplayRect& replaced)> on_new_range;

private:
    CanvasSize canvas_;
    Drag mode_ = Drag::NONE;
    QPointF press_;
    DisplayRect at_press_;
};

}  // namespace orvane

#pragma once

#include <QRectF>

#include <array>
#include <optional>

#include "dialogs/placer/visible_pixels.h"
#include "imaging/display_copy.h"
#include "imaging/image.h"
#include "x/x_rules.h"

class QGraphicsRectItem;
class QGraphicsScene;

namespace orvane {

// What X's timeline shows of the picture, drawn over the placement
// preview: the rest dimmed, the boundary outlined. Its items are made once
// and only moved when the layout changes, so a drag redraws nothing more.
class TimelineFrame {
public:
    // The picture is `full` pixels, shown as `fit` on `scene`.
    TimelineFrame(QGraphicsScene* scene, Size full, const DisplayFit& fit);

    void show(x::TimelineLayout layout);
    x::TimelineLayout layout() const { return layout_; }
    // The shown part in display pixels; none without a layout.
    const std::optional<QRectF>& part() const { return part_; }
    enum class Cut { None, Part, Whole };
    // How much of a mark at `corner` (display pixels) the timeline cuts
    // away, by its visible pixels: nothing, a part, or all of them. A pixel
    // counts as shown when its centre is.
    Cut cut(const VisiblePixels& mark, QPointF corner) const;

private:
    Size full_;
    DisplayFit fit_;
    x::TimelineLayout layout_ = x::TimelineLayout::None;
    std::optional<QRectF> part_;
    std::array<QGraphicsRectItem*, 4> dim_{};  // above, below, left, right of the part
    QGraphicsRectItem* edge_ = nullptr;
};

}  // namespace orvane

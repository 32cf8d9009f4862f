/*
 * Works out which part of the picture the timeline shows and dims the rest with four rectangles.
 * show() turns that part from full-size pixels into display pixels and keeps it in part_; cut()
 * tests a mark's position against it, and so answers None until show() has found a part.
 */
#include "dialogs/placer/timeline_frame.h"

#include <QBrush>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPen>

#include <cmath>

namespace orvane {
namespace {

constexpr double ABOVE_WATERMARK = 1;  // a watermark cut off is dimmed with the picture
const QColor DIM(0, 0, 0, 140);
const QColor EDGE(255, 255, 255);

}  // namespace

TimelineFrame::TimelineFrame(QGraphicsScene* scene, Size full, const DisplayFit& fit) : full_(full), fit_(fit) {
    for (QGraphicsRectItem*& dim : dim_) {
        dim = scene->addRect({}, Qt::NoPen, DIM);
        dim->setZValue(ABOVE_WATERMARK);
        dim->hide();
    }
    QPen edge(EDGE, 1, Qt::DashLine);
    // Cosmetic: the line stays one pixel wide at any view scale.
    edge.setCosmetic(true);
    edge_ = scene->addRect({}, edge, Qt::NoBrush);
    edge_->setZValue(ABOVE_WATERMARK);
    edge_->hide();
}

void TimelineFrame::show(x::TimelineLayout layout) {
    layout_ = layout;
    const std::optional<x::Shown> shown = x::timeline_shown(full_.width, full_.height, layout);
    part_.reset();
    if (shown) {
        const double s = fit_.scale;
        part_ = QRectF(QPointF(shown->x0 * s, shown->y0 * s), QPointF(shown->x1 * s, shown->y1 * s));
    }
    for (QGraphicsRectItem* dim : dim_) dim->setVisible(part_.has_value());
    edge_->setVisible(part_.has_value());
    if (!part_) return;
    const double w = fit_.width, h = fit_.height;
    const QRectF& p = *part_;
    dim_[0]->setRect(0, 0, w, p.top());
    dim_[1]->setRect(0, p.bottom(), w, h - p.bottom());
    // The side strips span only the part's height, so the translucent strips do not overlap and no
    // corner is dimmed twice.
    dim_[2]->setRect(0, p.top(), p.left(), p.height());
    dim_[3]->setRect(p.right(), p.top(), w - p.right(), p.height());
    edge_->setRect(p);
}

TimelineFrame::Cut TimelineFrame::cut(const VisiblePixels& mark, QPointF corner) const {
    if (!part_ || !mark.bounds()) return Cut::None;
    constexpr double EPS = 1e-6;  // the part's edges come from fractions of the picture
    const QRectF seen = QRectF(*mark.bounds()).translated(corner);
    if (seen.left() >= part_->left() - EPS && seen.top() >= part_->top() - EPS &&
        seen.right() <= part_->right() + EPS && seen.bottom() <= part_->bottom() + EPS)
        return Cut::None;
    // The mark's pixels whose centres lie in the part.
    const QRectF p = part_->translated(-corner - QPointF(0.5, 0.5));
    // With the corner at 0 and a part running from 2.5 to 5.5, p runs from 2 to 5 and columns 2 to
    // 4 count: a centre on the left edge is in, one on the right edge is out.
    const QRect centred(QPoint(int(std::ceil(p.left() - EPS)), int(std::ceil(p.top() - EPS))),
                        QPoint(int(std::ceil(p.right() - EPS)) - 1, int(std::ceil(p.bottom() - EPS)) - 1));
    return mark.count_in(centred) > 0 ? Cut::Part : Cut::Whole;
}

}  // namespace orvane

/*
 * Draws the selection, its handles, the stored regions, the frame and the black cover as graphics
 * items above the picture. A draw deletes the items of the one before and builds new ones from the
 * look it is given; they all pass through add(), which sets their stacking and records them for
 * the next clearing. The effect preview is kept apart: a redraw leaves it alone, and it goes only
 * when replaced or cleared.
 */
#include "dialogs/crop/crop_overlay.h"

#include <algorithm>

#include <QBrush>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>

namespace orvane {
namespace {

const QColor STORED_COLOR("#33aaff");
constexpr double OUTLINE_WIDTH = 2;
constexpr double PREVIEW_Z = 0.5;

// Trim mode stacks in drawing order; the effect modes as each new preview
// restacks them: stored regions, frame, handles, and the selection on top.
double z_of(int layer, bool effect_order) {
    // The columns follow the order of Layer, which is used as the index. The frame gets 5 over the
    // selection's 3 when trimming, but 3 under its 5 in an effect mode.
    static constexpr double DRAWN[] = {1, 2, 3, 4, 5};  // cover, stored, selection, handles, frame
    static constexpr double RESTACKED[] = {1, 2, 5, 4, 3};
    return (effect_order ? RESTACKED : DRAWN)[layer];
}

QPen line_pen(const QColor& color, double width, bool dashed) {
    QPen pen(color, width);
    // Flat caps end a dash exactly at its length; Qt's default square cap would add half the pen
    // width at both ends and eat into the gaps. At width 2 the pattern below is {2, 1}.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (dashed) pen.setDashPattern({4 / width, 2 / width});  // 4 px on, 2 px off; Qt counts in line widths
    return pen;
}

QRectF qrect(const DisplayRect& r) { return QRectF(QPointF(r.x0, r.y0), QPointF(r.x1, r.y1)); }

QGraphicsItem* rect_outline(const DisplayRect& r, const QPen& pen) {
    auto* item = new QGraphicsRectItem(qrect(r));
    item->setPen(pen);
    return item;
}

QGraphicsItem* line_item(const QLineF& line, const QPen& pen) {
    auto* item = new QGraphicsLineItem(line);
    item->setPen(pen);
    return item;
}

QGraphicsItem* arc_item(const QRectF& box, double start, const QPen& pen) {
    QPainterPath path;
    // Moves to the start of the arc first, or arcTo would join it by a line from the path's
    // origin. Angles are in degrees, counterclockwise from three o'clock: a start of 90 gives the
    // top left quarter.
    path.arcMoveTo(box, start);
    path.arcTo(box, start, 90);
    auto* item = new QGraphicsPathItem(path);
    item->setPen(pen);
    return item;
}

// No pen by default, since a new shape item has a 1 px black outline that would reach past the
// filled area.
QGraphicsItem* filled(QAbstractGraphicsShapeItem* item, const QColor& fill, const QPen& pen = Qt::NoPen) {
    item->setBrush(fill);
    item->setPen(pen);
    return item;
}

double short_side(const DisplayRect& r) { return std::min(r.width(), r.height()); }

}  // namespace

void CropOverlay::draw(const OverlayLook& look) {
    clear();
    // Set before the first item is added, because add() takes the stacking order from it.
    effect_order_ = look.effect_mode;
    if (!look.effect_mode) draw_cover(look);
    draw_stored(look);
    draw_selection(look);
    draw_handles(look);
    draw_border(look);
}

// Deleting an item also takes it out of the scene. The lists are emptied with it, or the next call
// would delete the same items twice.
void CropOverlay::clear() {
    for (auto* list : {&rect_items_, &handles_, &cover_, &stored_, &border_}) {
        for (QGraphicsItem* item : *list) delete item;
        list->clear();
    }
}

void CropOverlay::add(std::vector<QGraphicsItem*>& list, QGraphicsItem* item, Layer layer) {
    item->setZValue(z_of(layer, effect_order_));
    scene_->addItem(item);
    list.push_back(item);
}

void CropOverlay::draw_cover(const OverlayLook& look) {
    const DisplayRect& s = look.selection;
    const double w = canvas_.w, h = canvas_.h;
    if (look.round_pct) {
        // Black everywhere but a rounded hole over the whole pixels of the selection.
        QPainterPath path;
        // A point in the selection lies inside both shapes, which is an even count, so it stays
        // unfilled and the picture shows through.
        path.setFillRule(Qt::OddEvenFill);
        path.addRect(0, 0, w, h);
        const double r = shape_corner_radius(short_side(s), *look.round_pct);
        path.addRoundedRect(QRectF(QPointF(int(s.x0), int(s.y0)), QPointF(int(s.x1), int(s.y1))), r, r);
        add(cover_, filled(new QGraphicsPathItem(path), Qt::black), COVER);
        return;
    }
    // Top and bottom span the full width, left and right only the height of the selection, so the
    // bands never overlap. On a 900 x 600 canvas a selection from (100, 50) to (700, 500) gives
    // 900 x 50, 900 x 100, 100 x 450 and 200 x 450.
    const DisplayRect bands[] = {{0, 0, w, s.y0}, {0, s.y1, w, h}, {0, s.y0, s.x0, s.y1}, {s.x1, s.y0, w, s.y1}};
    const bool present[] = {s.y0 > 0, s.y1 < h, s.x0 > 0, s.x1 < w};
    for (int i = 0; i < 4; ++i)
        if (present[i]) add(cover_, filled(new QGraphicsRectItem(qrect(bands[i])), Qt::black), COVER);
}

void CropOverlay::draw_stored(const OverlayLook& look) {
    const QPen pen = line_pen(STORED_COLOR, OUTLINE_WIDTH, false);
    for (const DisplayRect& b : look.stored) {
        if (!look.round_pct) {
            add(stored_, rect_outline(b, pen), STORED);
            continue;
        }
        // The radius comes from this region's own short side, so regions of different size get
        // different radii from the same percentage.
        const RoundedOutline o = rounded_outline(b, shape_corner_radius(short_side(b), *look.round_pct));
        for (int i = 0; i < 4; ++i) add(stored_, arc_item(o.arc_boxes[i], o.ARC_STARTS[i], pen), STORED);
        for (const QLineF& side : o.sides) add(stored_, line_item(side, pen), STORED);
    }
}

void CropOverlay::draw_selection(const OverlayLook& look) {
    const DisplayRect& s = look.selection;
    const QPen dashed = line_pen(look.outline, OUTLINE_WIDTH, true);
    if (!look.round_pct) {
        add(rect_items_, rect_outline(s, dashed), SELECTION);
        return;
    }
    // Straight parts dashed, corner arcs solid.
    const RoundedOutline o = rounded_outline(s, shape_corner_radius(short_side(s), *look.round_pct));
    for (const QLineF& side : o.sides) add(rect_items_, line_item(side, dashed), SELECTION);
    const QPen solid = line_pen(look.outline, OUTLINE_WIDTH, false);
    for (int i = 0; i < 4; ++i) add(rect_items_, arc_item(o.arc_boxes[i], o.ARC_STARTS[i], solid), SELECTION);
}

void CropOverlay::draw_handles(const OverlayLook& look) {
    const DisplayRect& s = look.selection;
    const QPointF corners[] = {{s.x0, s.y0}, {s.x1, s.y0}, {s.x0, s.y1}, {s.x1, s.y1}};
    for (const QPointF& c : corners) {
        // HANDLE is half the side, which centres the square on the corner.
        auto* handle = new QGraphicsRectItem(c.x() - HANDLE, c.y() - HANDLE, 2 * HANDLE, 2 * HANDLE);
        add(handles_, filled(handle, look.outline, QPen(Qt::white, 1)), HANDLES);
    }
}

void CropOverlay::draw_border(const OverlayLook& look) {
    if (!look.border) return;
    const BorderPreview& b = *look.border;
    const QPen pen = line_pen(look.border_color, b.width, false);
    // A radius under one pixel is drawn as a plain rectangle, in one item instead of separate
    // sides and arcs.
    if (b.radius < 1) {
        add(border_, rect_outline(b.path, pen), BORDER);
        return;
    }
    const RoundedOutline o = rounded_outline(b.path, b.radius);
    for (const QLineF& side : o.sides) add(border_, line_item(side, pen), BORDER);
    for (int i = 0; i < 4; ++i) add(border_, arc_item(o.arc_boxes[i], o.ARC_STARTS[i], pen), BORDER);
}

void CropOverlay::show_preview(const QImage& preview) {
    clear_preview();
    preview_ = scene_->addPixmap(QPixmap::fromImage(preview));
    // Above 0, where items lie by default, and below the lowest overlay layer at 1, so the
    // outlines stay visible over the effect.
    preview_->setZValue(PREVIEW_Z);
}

void CropOverlay::clear_preview() {
    delete preview_;
    // Reset so that clearing again, or showing the next preview, does not delete the same item
    // twice; deleting null does nothing.
    preview_ = nullptr;
}

}  // namespace orvane

/*
 * Draws one pixmap at a list of places, cut to the picture; the setters store new data and request
 * a repaint, and paint skips tiles outside the exposed area.
 */
#include "dialogs/placer/tile_layer.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace orvane {

TileLayer::TileLayer(QSize picture) : picture_(picture) {
    setFlag(ItemUsesExtendedStyleOption);  // exposedRect: only the tiles a repaint needs
}

void TileLayer::set_pixmap(const QPixmap& pixmap) {
    pixmap_ = pixmap;
    // The bounding rectangle depends only on picture_, so a pixmap of another size needs no
    // prepareGeometryChange.
    update();
}

void TileLayer::set_positions(std::vector<QPoint> positions) {
    if (positions == positions_) return;
    positions_ = std::move(positions);
    update();
}

QRectF TileLayer::boundingRect() const { return {QPointF(0, 0), QSizeF(picture_)}; }

void TileLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) {
    const QRect exposed = option->exposedRect.toAlignedRect() & QRect(QPoint(0, 0), picture_);
    painter->setClipRect(exposed);
    for (const QPoint& at : positions_)
        if (exposed.intersects(QRect(at, pixmap_.size()))) painter->drawPixmap(at, pixmap_);
}

}  // namespace orvane

#pragma once

#include <QGraphicsItem>
#include <QPixmap>
#include <QPoint>

#include <vector>

namespace orvane {

// The tiles of a tiled watermark on the preview: one pixmap drawn at many
// places, cut at the picture's edges. Moving the grid changes the places
// only, so a drag redraws without making any pixels.
class TileLayer : public QGraphicsItem {
public:
    // `picture`: the shown picture's size, which the tiles are cut to.
    explicit TileLayer(QSize picture);

    void set_pixmap(const QPixmap& pixmap);
    // The tiles' top-left corners in display pixels; redraws only on a change.
    void set_positions(std::vector<QPoint> positions);
    const QPixmap& pixmap() const { return pixmap_; }
    const std::vector<QPoint>& positions() const { return positions_; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QSize picture_;
    QPixmap pixmap_;
    std::vector<QPoint> positions_;
};

}  // namespace orvane

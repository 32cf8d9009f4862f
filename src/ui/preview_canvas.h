#pragma once

#include <QGraphicsView>
#include <QImage>
#include <QPointF>

#include "imaging/display_copy.h"
#include "imaging/image.h"

class QGraphicsPixmapItem;
class QGraphicsScene;

namespace orvane {

// A copy of `img` as a QImage (straight alpha), for drawing on a canvas.
QImage to_qimage(const Image& img);

// The canvas a dialog shows its picture on: exactly the display size, no
// frame, no scroll bars, scene coordinates equal to display pixels, the
// display copy at (0, 0) at the bottom of the z-order. Items the dialog adds
// are its own. Mouse events in tests go to viewport().
class PreviewCanvas : public QGraphicsView {
    Q_OBJECT
public:
    // `display_copy` is the picture already scaled by `fit`.
    PreviewCanvas(QWidget* parent, const Image& display_copy, const DisplayFit& fit);

    double scale() const { return fit_.scale; }
    int disp_w() const { return fit_.width; }
    int disp_h() const { return fit_.height; }

    // Display pixels to image pixels and back (no rounding).
    QPointF to_image(QPointF display) const { return display / fit_.scale; }
    QPointF to_display(QPointF image) const { return image * fit_.scale; }

    // Replaces the picture at the bottom (an effect preview, say).
    void set_picture(const Image& display_copy);
    QGraphicsPixmapItem* picture() const { return picture_; }

private:
    DisplayFit fit_;
    QGraphicsScene* scene_;
    QGraphicsPixmapItem* picture_;
};

}  // namespace orvane

/*
 * Shows a picture in a scene of the same size as the view, so that one scene unit is one display
 * pixel. The picture is a single item whose pixmap set_picture() swaps, leaving the scene's other
 * items alone.
 */
#include "ui/preview_canvas.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPixmap>

namespace orvane {

QImage to_qimage(const Image& img) {
    // The inner QImage only borrows the pixels of img; copy() gives the result its own, so it may
    // outlive img.
    return QImage(img.data(), img.width(), img.height(), int(img.stride()), QImage::Format_RGBA8888).copy();
}

PreviewCanvas::PreviewCanvas(QWidget* parent, const Image& display_copy, const DisplayFit& fit)
    : QGraphicsView(parent), fit_(fit), scene_(new QGraphicsScene(0, 0, fit.width, fit.height, this)) {
    setScene(scene_);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(fit.width, fit.height);
    setSceneRect(0, 0, fit.width, fit.height);
    picture_ = scene_->addPixmap(QPixmap::fromImage(to_qimage(display_copy)));
    // Items start at z 0, which puts them above the picture.
    picture_->setZValue(-1);
}

void PreviewCanvas::set_picture(const Image& display_copy) {
    picture_->setPixmap(QPixmap::fromImage(to_qimage(display_copy)));
}

}  // namespace orvane

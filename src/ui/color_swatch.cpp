/*
 * Paints a label in one colour through a style sheet, keeps that colour for color(), and turns a
 * left press into clicked().
 */
#include "ui/color_swatch.h"

#include <QMouseEvent>

#include "ui/text_entry.h"

namespace orvane {

ColorSwatch::ColorSwatch(QWidget* parent, int chars) : QLabel(parent) {
    // The 2 extra pixels hold the border, 1 on each side.
    setFixedWidth(chars_width(chars) + 2);
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
}

void ColorSwatch::set_color(const QString& color, const QString& text) {
    color_ = color;
    setStyleSheet(QString("QLabel { background: %1; border: 1px solid #000000; }").arg(color));
    setText(text);
}

void ColorSwatch::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Q_EMIT clicked();
}

}  // namespace orvane

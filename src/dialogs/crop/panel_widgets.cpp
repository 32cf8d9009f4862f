/*
 * Creates the labels, group layouts and colour boxes of the panel; the given parent owns each of
 * them.
 */
#include "dialogs/crop/panel_widgets.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>

namespace orvane {

QLabel* plain_label(QWidget* parent, const QString& text, const char* color) {
    auto* label = new QLabel(text, parent);
    // Without this Qt would guess the format and could read the text as markup.
    label->setTextFormat(Qt::PlainText);
    if (color) label->setStyleSheet(QString("color: %1;").arg(color));
    return label;
}

QHBoxLayout* group_row(QWidget* group) {
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    return row;
}

QLabel* color_swatch(QWidget* parent, int chars, const std::string& color) {
    QLabel* swatch = plain_label(parent, QString(chars, ' '));
    // Measured in digits of the label's font, plus one pixel for the border on each side.
    swatch->setFixedWidth(chars * swatch->fontMetrics().horizontalAdvance('0') + 2);
    paint_swatch(swatch, color);
    return swatch;
}

// Shows the colour as Qt reads it, like the frame preview.
void paint_swatch(QLabel* swatch, const std::string& color) {
    // name() gives #rrggbb, so any alpha is lost, and a string Qt cannot read shows as black.
    const QColor c(QString::fromStdString(color));
    swatch->setStyleSheet(QString("border: 1px solid black; background: %1;").arg(c.name()));
}

}  // namespace orvane

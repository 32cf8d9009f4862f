/*
 * Keeps the whole text in full_ and shows a cut of it, worked out anew for each new text and each
 * resize.
 */
#include "ui/elided_label.h"

#include <QFontMetrics>

#include <algorithm>

namespace orvane {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::set_full_text(const QString& text) {
    full_ = text;
    refresh();
}

// The base class's width would follow the text shown, so the label would resist being made
// narrower.
QSize ElidedLabel::sizeHint() const { return {0, QLabel::sizeHint().height()}; }
QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refresh();
}

void ElidedLabel::refresh() {
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideMiddle, std::max(0, contentsRect().width()));
    setText(shown);
    // A text that fits gets no tooltip.
    setToolTip(shown == full_ ? QString() : full_);
}

}  // namespace orvane

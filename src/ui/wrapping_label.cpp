#include "ui/wrapping_label.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace orvane {
namespace {

// Lays `layout` out in lines `width` pixels wide; the height they take.
double lay_out(QTextLayout& layout, int width) {
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

}  // namespace

WrappingLabel::WrappingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);  // a file name like "<b>.png" is shown as it is
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappingLabel::prepare(QTextLayout& layout) const {
    QString shown = text();
    shown.replace('\n', QChar::LineSeparator);  // a line break in a failure text stays one
    layout.setText(shown);
    layout.setFont(font());
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
}

// A line of Japanese, whose font may stand taller than the label's own: the
// least the label takes, so that the first message moves nothing.
int WrappingLabel::one_line() const {
    QTextLayout japanese(QString(u'あ'), font());
    return int(std::ceil(lay_out(japanese, 1000)));
}

int WrappingLabel::text_height(int text_width) const {
    QTextLayout layout;
    prepare(layout);
    return std::max(one_line(), int(std::ceil(lay_out(layout, text_width))));
}

// The frame, the padding of the style sheet and the margins all lie between
// the widget's edges and its contents, whatever its size.
int WrappingLabel::heightForWidth(int width) const {
    const QRect inner = contentsRect();
    return text_height(width - (this->width() - inner.width())) + (height() - inner.height());
}

QSize WrappingLabel::sizeHint() const { return {0, heightForWidth(width())}; }

QSize WrappingLabel::minimumSizeHint() const { return {0, one_line() + height() - contentsRect().height()}; }

void WrappingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    const QRect inner = contentsRect();
    QTextLayout layout;
    prepare(layout);
    const int spare = inner.height() - int(std::ceil(lay_out(layout, inner.width())));
    const int top = alignment() & Qt::AlignVCenter ? std::max(0, spare / 2) : 0;
    painter.setPen(palette().color(foregroundRole()));
    painter.setClipRect(inner);
    layout.draw(&painter, inner.topLeft() + QPoint(0, top));
}

}  // namespace orvane

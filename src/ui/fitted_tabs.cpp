/*
 * Derives both size hints from QTabWidget's, which allow for the tallest page, by putting the
 * current page's height in its place.
 */
#include "ui/fitted_tabs.h"

#include <algorithm>

namespace orvane {

FittedTabs::FittedTabs(QWidget* parent) : QTabWidget(parent) {
    // The hints depend on the current page, so layouts must ask again.
    connect(this, &QTabWidget::currentChanged, this, [this] { updateGeometry(); });
}

QSize FittedTabs::fitted(QSize full, QSize (QWidget::*page_size)() const) const {
    const QWidget* shown = currentWidget();
    if (!shown) return full;
    int tallest = 0;
    for (int i = 0; i < count(); ++i) tallest = std::max(tallest, (widget(i)->*page_size)().height());
    // For example, 340 in full with a tallest page of 300 and a shown one of 120 gives 160.
    full.rheight() -= tallest - (shown->*page_size)().height();
    return full;
}

QSize FittedTabs::sizeHint() const { return fitted(QTabWidget::sizeHint(), &QWidget::sizeHint); }

QSize FittedTabs::minimumSizeHint() const { return fitted(QTabWidget::minimumSizeHint(), &QWidget::minimumSizeHint); }

}  // namespace orvane

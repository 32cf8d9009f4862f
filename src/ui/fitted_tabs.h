#pragma once

#include <QTabWidget>

namespace orvane {

// Tabs as wide as the widest page and as tall as the page shown, so that a
// dialog built on them leaves no empty space below a short page.
class FittedTabs : public QTabWidget {
    Q_OBJECT
public:
    explicit FittedTabs(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // `full` less the height of the tallest page, plus the shown page's.
    QSize fitted(QSize full, QSize (QWidget::*page_size)() const) const;
};

}  // namespace orvane

#pragma once

#include <QLabel>
#include <QString>

namespace orvane {

// A one-line label that never asks its window for more width: a text too
// long for the current width is shortened in the middle, and the whole text
// is its tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void set_full_text(const QString& text);
    const QString& full_text() const { return full_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    QString full_;
};

}  // namespace orvane

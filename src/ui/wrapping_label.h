#pragma once

#include <QLabel>
#include <QString>

class QTextLayout;

namespace orvane {

// A label that never asks its window for more width: a text too long for
// the current width goes on over as many further lines as it needs, broken
// between words where it can and between any two characters where it must
// (a Japanese sentence or a long file name has no blanks to break at).
class WrappingLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrappingLabel(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int one_line() const;
    // The height of the text laid out `text_width` pixels wide, at least one line.
    int text_height(int text_width) const;
    // The text, font and wrapping of this label, before the lines are made.
    void prepare(QTextLayout& layout) const;
};

}  // namespace orvane

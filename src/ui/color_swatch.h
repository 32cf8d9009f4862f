#pragma once

#include <QLabel>

namespace orvane {

// A patch of colour in a solid 1-pixel border that reports left clicks.
class ColorSwatch : public QLabel {
    Q_OBJECT
public:
    // `chars` wide, in the application font's characters.
    ColorSwatch(QWidget* parent, int chars);

    // Any colour Qt's style sheets read, with `text` on it.
    void set_color(const QString& color, const QString& text = "    ");
    const QString& color() const { return color_; }

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString color_;
};

}  // namespace orvane

#pragma once

#include <optional>

#include <QAbstractSpinBox>

namespace orvane {

// A spin box for whole numbers that lets through only typed text that is
// empty or all digits. Its value is read, clamped to the range, shown and
// committed on an arrow click, on Return and when it loses the keyboard
// focus; text that is not a number (an empty box) commits nothing. Values
// are not snapped to the step.
class DigitSpinBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    DigitSpinBox(QWidget* parent, int minimum, int maximum, int step, int width_chars);

    void set_value(int value);
    // The text as a whole number; none when it is empty.
    std::optional<int> read() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The value, clamped and shown.
    void committed(int value);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString&) const override {}
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    void commit();

    int min_, max_, step_, width_chars_;
};

}  // namespace orvane

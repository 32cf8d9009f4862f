#pragma once

#include <QAbstractSpinBox>

#include <optional>

namespace orvane {

// The rotation's spin box. Typing accepts digits only (or nothing) and keeps
// what was typed, 400 included, for its owner to take modulo 360; the arrows
// step within 0..359 and show the value padded to three characters.
class AngleSpinBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    static constexpr int MAX_DEG = 359;

    explicit AngleSpinBox(QWidget* parent);

    // The whole number the box shows; none when it is empty or unreadable.
    std::optional<int> value() const;
    // Shows `degrees` as it is.
    void set_value(int degrees);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

Q_SIGNALS:
    // An arrow, Return or the loss of the keyboard focus: time to read value().
    void committed();

protected:
    StepEnabled stepEnabled() const override;
};

}  // namespace orvane

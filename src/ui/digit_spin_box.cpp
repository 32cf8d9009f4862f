/*
 * Holds its number only as the line edit's text: set_value() writes it and read() parses it afresh
 * each time. Arrows reach commit() through stepBy(), Return and loss of focus through
 * editingFinished; commit() clamps the number and reports it.
 */
#include "ui/digit_spin_box.h"

#include <algorithm>
#include <climits>

#include <QLineEdit>
#include <QStyleOptionSpinBox>

namespace orvane {
namespace {

// Digits of any script count, as a keyboard set to full-width input types them.
bool all_digits(const QString& text) {
    // True for empty text too, so validate() lets the box be cleared; read() tests for that
    // itself.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

}  // namespace

DigitSpinBox::DigitSpinBox(QWidget* parent, int minimum, int maximum, int step, int width_chars)
    : QAbstractSpinBox(parent), min_(minimum), max_(maximum), step_(step), width_chars_(width_chars) {
    setAlignment(Qt::AlignRight);
    connect(this, &QAbstractSpinBox::editingFinished, this, &DigitSpinBox::commit);
}

// Neither clamps nor emits committed().
void DigitSpinBox::set_value(int value) { lineEdit()->setText(QString::number(value)); }

std::optional<int> DigitSpinBox::read() const {
    const QString text = this->text().trimmed();
    if (text.isEmpty() || !all_digits(text)) return std::nullopt;
    long long value = 0;
    // Capped at each digit, so a long entry cannot overflow: 99999999999 reads as 2147483647.
    for (QChar c : text) value = std::min<long long>(INT_MAX, value * 10 + c.digitValue());
    return int(value);
}

QValidator::State DigitSpinBox::validate(QString& input, int&) const {
    return all_digits(input) ? QValidator::Acceptable : QValidator::Invalid;
}

void DigitSpinBox::stepBy(int steps) {
    // An empty box steps from the minimum: with minimum 1 and step 5, one step up gives 6. The sum
    // is in long long so that it cannot overflow before the clamp.
    const long long next = read().value_or(min_) + (long long)steps * step_;
    set_value(int(std::clamp<long long>(next, min_, max_)));
    commit();
}

void DigitSpinBox::commit() {
    const std::optional<int> typed = read();
    if (!typed) return;
    const int value = std::clamp(*typed, min_, max_);
    // Text in range stays as typed: 007 commits 7 but still shows 007.
    if (value != *typed) set_value(value);
    Q_EMIT committed(value);
}

QSize DigitSpinBox::sizeHint() const {
    ensurePolished();
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QSize text(fontMetrics().horizontalAdvance('0') * width_chars_ + 2, lineEdit()->sizeHint().height());
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, text, this);
}

}  // namespace orvane

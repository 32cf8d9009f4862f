/*
 * Keeps the angle only as the line edit's text: value() parses it on every call, and both stepping
 * and the arrows' state go through value(), taking unreadable text as 0.
 */
#include "dialogs/placer/angle_spin_box.h"

#include <QLineEdit>

#include <algorithm>

#include "ui/text_entry.h"

namespace orvane {

AngleSpinBox::AngleSpinBox(QWidget* parent) : QAbstractSpinBox(parent) {
    setMinimumWidth(chars_width(5) + 24);  // the digits and the arrows
    connect(this, &QAbstractSpinBox::editingFinished, this, &AngleSpinBox::committed);
}

std::optional<int> AngleSpinBox::value() const {
    bool ok = false;
    const int v = lineEdit()->text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

void AngleSpinBox::set_value(int degrees) { lineEdit()->setText(QString::number(degrees)); }

void AngleSpinBox::stepBy(int steps) {
    // The clamp follows the step: one step down from a typed 400 gives 359, and one step up from
    // an empty box gives 1.
    const int v = std::clamp(value().value_or(0) + steps, 0, MAX_DEG);
    lineEdit()->setText(QString("%1").arg(v, 3));
    Q_EMIT committed();
}

QValidator::State AngleSpinBox::validate(QString& input, int&) const {
    // all_of is true for no characters, so the box can be cleared while typing.
    return std::all_of(input.begin(), input.end(), [](QChar c) { return c >= '0' && c <= '9'; })
               ? QValidator::Acceptable
               : QValidator::Invalid;
}

QAbstractSpinBox::StepEnabled AngleSpinBox::stepEnabled() const {
    const int v = value().value_or(0);
    StepEnabled enabled = StepNone;
    if (v < MAX_DEG) enabled |= StepUpEnabled;
    if (v > 0) enabled |= StepDownEnabled;
    return enabled;
}

}  // namespace orvane

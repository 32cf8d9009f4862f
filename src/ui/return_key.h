#pragma once

#include <functional>

class QDialog;
class QWidget;

namespace orvane {

// Whether the widget with the keyboard focus uses Return itself (a line
// entry, text area, spin box or combo box), so that a dialog's Return must
// not confirm it. No focus widget: false.
bool wants_return_key(const QWidget* focus);

// Return and Enter confirm `dialog`: `confirm` runs unless `keeps_return`
// says the focus widget takes the key itself. Either way the key goes no
// further; every other key reaches the dialog as before (Escape cancels).
void confirm_on_return(QDialog* dialog, std::function<void()> confirm,
                       std::function<bool(const QWidget* focus)> keeps_return = wants_return_key);

}  // namespace orvane

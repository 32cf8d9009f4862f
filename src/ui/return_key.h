#pragma once

class QWidget;

namespace orvane {

// Whether the widget with the keyboard focus uses Return itself (a line
// entry, text area, spin box or combo box), so that a dialog's Return must
// not confirm it. No focus widget: false.
bool wants_return_key(const QWidget* focus);

}  // namespace orvane

#pragma once

class QWidget;
class QString;

namespace orvane {

// One font, the native look where there is one, and the named label
// styles. Never fails towards its caller.
void setup_app_style(QWidget* window);

// Selects one of the named label styles: "hint", "status", "drop" or "drop_hover".
void set_named_style(QWidget* widget, const char* style);

}  // namespace orvane

#pragma once

class QWidget;
class QString;

namespace orvane {

// One font, the native look where there is one, and the named label and
// button styles. Never fails towards its caller.
void setup_app_style(QWidget* root);

// Selects one of the named styles ("Drop.TLabel", "Hint.TLabel", ...).
void set_named_style(QWidget* widget, const char* style);

}  // namespace orvane

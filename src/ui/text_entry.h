#pragma once

#include <string>

class QPlainTextEdit;
class QWidget;

namespace orvane {

// The width of `n` characters as the dialogs' layouts count them: n times
// the width of "0" in the application font. The application font, not a
// widget's: a widget's own font catches up with a font change only later.
int chars_width(int n);

// A text area `cols` characters wide and `lines` lines high, wrapping at word
// boundaries, with undo and without scroll bars.
QPlainTextEdit* text_area(QWidget* parent, int cols, int lines);

// The content of a text area exactly as typed, line breaks as LF, without
// the line break that ends every text box's content.
std::string area_text(const QPlainTextEdit* area);
// Empty text leaves the area as it is.
void set_area_text(QPlainTextEdit* area, const std::string& text);

}  // namespace orvane

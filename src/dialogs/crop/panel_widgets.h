#pragma once

#include <string>

class QHBoxLayout;
class QLabel;
class QString;
class QWidget;

// Small pieces the effect panel is built from.
namespace orvane {

// A label showing `text` as it is, in `color` when one is given.
QLabel* plain_label(QWidget* parent, const QString& text, const char* color = nullptr);

// The tight left-to-right layout of one group of controls.
QHBoxLayout* group_row(QWidget* group);

// A box `chars` blanks wide, framed, that shows a colour.
QLabel* color_swatch(QWidget* parent, int chars, const std::string& color);
void paint_swatch(QLabel* swatch, const std::string& color);

}  // namespace orvane

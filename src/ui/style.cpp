/*
 * Sets the look of the whole application through QApplication, and lets single widgets switch
 * between the style sheet's label variants at run time by changing a dynamic property.
 */
#include "ui/style.h"

#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace orvane {
namespace {

// Labels pick their look through the "named" property.
const char* const STYLE_SHEET = R"(
QPushButton { padding: 4px; }
QLabel[named="hint"] { color: #666666; }
QLabel[named="status"] { color: #444444; background: #f5f5f5; padding: 4px 8px; }
QLabel[named="drop"] {
    background: #f0f4ff; color: #333333; border: 2px ridge #c8d0e0;
    font-family: "Meiryo UI"; font-size: 16pt;
}
QLabel[named="drop_hover"] {
    background: #cfe0ff; color: #1a3b8a; border: 2px ridge #9fb6e0;
    font-family: "Meiryo UI"; font-size: 16pt; font-weight: bold;
}
)";

}  // namespace

void setup_app_style(QWidget* window) {
    // Where Meiryo UI is missing, a Japanese-capable family stands in for it.
    QFont::insertSubstitutions("Meiryo UI", {"Yu Gothic UI", "Noto Sans CJK JP", "IPAGothic"});
    QFont font("Meiryo UI");
    font.setPointSize(9);
    QApplication::setFont(font);
    // The key is looked up first because the factory returns null for a style it lacks; without it
    // the platform's default style stays.
    if (QStyleFactory::keys().contains("windowsvista", Qt::CaseInsensitive))
        QApplication::setStyle(QStyleFactory::create("windowsvista"));
    qApp->setStyleSheet(STYLE_SHEET);
    if (window) window->setAutoFillBackground(true);
}

void set_named_style(QWidget* widget, const char* style) {
    widget->setProperty("named", style);
    // Qt does not re-evaluate property selectors when a property changes, so the style is dropped
    // and applied again after the new value is set.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

}  // namespace orvane

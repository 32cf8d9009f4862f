/*
 * Builds fixed-height plain-text boxes measured in characters and lines of the application font,
 * and moves their content to and from UTF-8 strings.
 */
#include "ui/text_entry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPlainTextEdit>

namespace orvane {

int chars_width(int n) { return n * QFontMetrics(QApplication::font()).horizontalAdvance('0'); }

QPlainTextEdit* text_area(QWidget* parent, int cols, int lines) {
    auto* area = new QPlainTextEdit(parent);
    area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    area->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    area->setUndoRedoEnabled(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Frame and document margin take room on both sides: a frame of 1 and a margin of 4 add 10
    // pixels.
    const int chrome = 2 * (area->frameWidth() + int(area->document()->documentMargin()));
    area->setMinimumWidth(chars_width(cols) + chrome);
    area->setFixedHeight(lines * QFontMetrics(QApplication::font()).lineSpacing() + chrome);
    return area;
}

std::string area_text(const QPlainTextEdit* area) {
    // Raw text keeps no-break spaces, which toPlainText would turn into ordinary ones, but it
    // marks line breaks with Unicode separators.
    QString text = area->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, '\n').replace(QChar::LineSeparator, '\n');
    return text.toStdString();
}

void set_area_text(QPlainTextEdit* area, const std::string& text) {
    if (!text.empty()) area->setPlainText(QString::fromStdString(text));
}

}  // namespace orvane

#include <gtest/gtest.h>

#include <QImage>

#include "ui/wrapping_label.h"

namespace {

constexpr QRgb BACKGROUND = 0xfff5f5f5;

// The summary's look: 8 px of padding left and right, 4 px above and below.
struct Padded {
    orvane::WrappingLabel label;
    explicit Padded(const QString& text) {
        label.setStyleSheet("QLabel { color: #444444; background: #f5f5f5; padding: 4px 8px; }");
        label.setText(text);
        label.ensurePolished();
    }
    // The label `width` pixels wide, as tall as it asks to be.
    QImage shown(int width) {
        label.resize(width, label.heightForWidth(width));
        return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// Whether any pixel of `area` differs from the background.
bool inked(const QImage& img, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixel(x, y) != BACKGROUND) return true;
    return false;
}

}  // namespace

// Long texts without a blank, Japanese or a file name, still break into
// lines that fill the width up to the padding and never run into it; the
// label asks for no width of its own and for the height its lines take.
TEST(WrappingLabel, BreaksAnywhereWhenItMustAndKeepsThePadding) {
    const struct {
        const char* name;
        QString text;
        bool fills_lines;  // breaks between characters: each line ends a character or two from the padding
    } cases[] = {
        {"japanese", QString("原本を移動しました。クリップボードにコピーしました。").repeated(4), true},
        {"one long word", QString("very_long_file_name_").repeated(10) + "_wm.png", true},
        {"words", QString("copied to the clipboard and the browser was opened ").repeated(4), false},
    };
    for (const auto& c : cases) {
        Padded p(c.text);
        EXPECT_EQ(p.label.sizeHint().width(), 0) << c.name;
        const int line = p.label.fontMetrics().height();
        const int width = 240;
        const QImage img = p.shown(width);
        const int lines = (img.height() - 8) / line;
        EXPECT_GE(lines, p.label.fontMetrics().horizontalAdvance(c.text) / (width - 16)) << c.name;
        EXPECT_FALSE(inked(img, QRect(0, 0, 8, img.height()))) << c.name << ": left padding";
        EXPECT_FALSE(inked(img, QRect(width - 8, 0, 8, img.height()))) << c.name << ": right padding";
        EXPECT_FALSE(inked(img, QRect(0, 0, width, 3))) << c.name << ": top padding";
        EXPECT_FALSE(inked(img, QRect(0, img.height() - 3, width, 3))) << c.name << ": bottom padding";
        // The first line reaches the padding: nothing is cut short.
        if (c.fills_lines) {
            EXPECT_TRUE(inked(img, QRect(width - 8 - 2 * line, 4, 2 * line, line))) << c.name;
        }
        EXPECT_TRUE(inked(img, QRect(8, img.height() - 4 - line, width - 16, line))) << c.name << ": last line";
    }
}

// One line whatever its text, so that the first message moves nothing.
TEST(WrappingLabel, EmptyAndShortTextsTakeTheSameOneLine) {
    Padded empty(""), japanese("完了"), latin("done");
    const int one_line = empty.label.heightForWidth(300);
    EXPECT_GE(one_line, empty.label.fontMetrics().height() + 8);
    EXPECT_LT(one_line, 2 * empty.label.fontMetrics().height() + 8);
    EXPECT_EQ(japanese.label.heightForWidth(300), one_line);
    EXPECT_EQ(latin.label.heightForWidth(300), one_line);
}

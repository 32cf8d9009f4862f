/*
 * Drives the watermark picker dialog through its widgets and checks which WatermarkSource it hands
 * back, if any. Each test builds a dialog from a starting source, fills fields or clicks buttons,
 * then reads the dialog's result beside the prompts and picker calls recorded by the fixture's
 * FakeServices. The fake answers in place of message boxes and file choosers, so its picks are set
 * before the buttons are clicked, and its logs are compared as strings joined by bars.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

#include "dialogs/placer/watermark_picker_dialog.h"
#include "support/fake_services.h"
#include "support/gui_input.h"
#include "support/temp_dir.h"

using orvane::WatermarkKind;
using orvane::WatermarkPickerDialog;
using orvane::WatermarkSource;

namespace {

QString qs(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// The dialog is built but not shown, so a test that needs real visibility, geometry or focus shows
// it itself. The fake outlives each dialog, because the dialogs are locals of the test bodies.
struct PlacerPickerTest : ::testing::Test {
    TempDir dir;
    FakeServices fake;

    std::unique_ptr<WatermarkPickerDialog> open(const WatermarkSource& start = {}) {
        return std::make_unique<WatermarkPickerDialog>(nullptr, fake, start);
    }
};

}  // namespace

TEST_F(PlacerPickerTest, NoneStartsAsAnImageWithTheImageFields) {
    auto d = open({WatermarkKind::None, "a.png", "文字", "font.ttf"});
    EXPECT_EQ(d->windowTitle(), "ウォーターマーク変更");
    EXPECT_TRUE(d->image_choice->isChecked());
    // isVisibleTo asks whether the fields would appear if the dialog did; isVisible would be false
    // for both groups, as this dialog is never shown.
    EXPECT_TRUE(d->image_fields->isVisibleTo(d.get()));
    EXPECT_FALSE(d->text_fields->isVisibleTo(d.get()));
    EXPECT_EQ(d->image_path_field->text(), "a.png");
    EXPECT_EQ(d->text_box->toPlainText(), "文字");
    EXPECT_EQ(d->font_field->text(), "font.ttf");
}

TEST_F(PlacerPickerTest, SwitchingTypesKeepsWhatWasTypedAndTheFieldsSitBelowTheButtons) {
    auto d = open();
    d->show();
    d->image_path_field->setText("typed.png");
    d->text_choice->click();
    EXPECT_TRUE(d->text_fields->isVisible());
    EXPECT_FALSE(d->image_fields->isVisible());
    EXPECT_GT(d->text_fields->geometry().top(), d->ok_button->geometry().bottom());
    d->text_box->setPlainText("typed text");
    d->image_choice->click();
    EXPECT_EQ(d->image_path_field->text(), "typed.png");
    EXPECT_GT(d->image_fields->geometry().top(), d->ok_button->geometry().bottom());
    d->text_choice->click();
    EXPECT_EQ(d->text_box->toPlainText(), "typed text");
}

TEST_F(PlacerPickerTest, OkChecksTheChosenTypeOnly) {
    write_bytes(dir / "mark.png", "x");
    const std::string no_image = "error|エラー|画像ファイルを選択してください";
    const std::string no_text = "error|エラー|テキストを入力してください";
    const struct {
        WatermarkKind kind;
        std::string path, text;
        std::string prompt;  // empty: accepted
    } cases[] = {
        {WatermarkKind::Image, "", "", no_image},
        {WatermarkKind::Image, (dir / "missing.png").string(), "", no_image},
        {WatermarkKind::Image, dir.path().string(), "", ""},  // a folder passes here
        {WatermarkKind::Image, (dir / "mark.png").string(), " \n", ""},
        {WatermarkKind::Text, "", " \u3000\n\t", no_text},
        {WatermarkKind::Text, "", "一行目\n二行目", ""},
    };
    for (const auto& c : cases) {
        // The fake is shared by the cases, so prompts from a refused case would otherwise show up
        // in the next one.
        fake.prompts.clear();
        auto d = open();
        (c.kind == WatermarkKind::Text ? d->text_choice : d->image_choice)->click();
        d->image_path_field->setText(QString::fromStdString(c.path));
        d->text_box->setPlainText(QString::fromStdString(c.text));
        d->font_field->setText("f.ttf");
        d->ok_button->click();
        const std::string where = c.path + " [" + c.text + "]";
        if (c.prompt.empty()) {
            EXPECT_TRUE(fake.prompts.isEmpty()) << where;
            ASSERT_TRUE(d->result) << where;
            // The result carries the fields of both types, untrimmed, whichever button is checked.
            EXPECT_EQ(*d->result, (WatermarkSource{c.kind, c.path, c.text, "f.ttf"})) << where;
        } else {
            EXPECT_EQ(fake.prompts, QStringList{QString::fromStdString(c.prompt)}) << where;
            EXPECT_FALSE(d->result) << where;
        }
    }
}

TEST_F(PlacerPickerTest, ReturnBreaksTheLineInTheTextBoxAndIsOkElsewhere) {
    auto d = open({WatermarkKind::Text, "", "", ""});
    show_with_focus_on(*d, d->text_box);
    QTest::keyClicks(d->text_box, "top");
    QTest::keyClick(d->text_box, Qt::Key_Return);
    QTest::keyClicks(d->text_box, "end");
    EXPECT_EQ(d->text_box->toPlainText(), "top\nend");
    EXPECT_TRUE(d->isVisible());

    d->image_choice->click();
    d->image_path_field->setFocus();
    QTest::keyClick(d->image_path_field, Qt::Key_Return);
    // Exactly one prompt also proves that the earlier Return in the text box didn't trigger OK.
    EXPECT_EQ(fake.prompts, QStringList{"error|エラー|画像ファイルを選択してください"});
    EXPECT_TRUE(d->isVisible());

    d->image_path_field->setText(qs(dir.path()));
    QTest::keyClick(d->image_path_field, Qt::Key_Return);
    ASSERT_TRUE(d->result);
    EXPECT_EQ(d->result->text, "top\nend");
    EXPECT_FALSE(d->isVisible());
}

TEST_F(PlacerPickerTest, CancelEscapeAndTheCloseBoxGiveNoResult) {
    const std::pair<const char*, std::function<void(WatermarkPickerDialog&)>> ways[] = {
        {"キャンセル", [](WatermarkPickerDialog& d) { d.cancel_button->click(); }},
        {"Escape", [](WatermarkPickerDialog& d) { QTest::keyClick(d.image_path_field, Qt::Key_Escape); }},
        {"close box", [](WatermarkPickerDialog& d) { d.close(); }},
    };
    for (const auto& [name, act] : ways) {
        auto d = open();
        // A folder satisfies OK's check, so a way out that accepted by mistake would leave a
        // result and fail here.
        d->image_path_field->setText(qs(dir.path()));
        d->show();
        act(*d);
        EXPECT_FALSE(d->result) << name;
        EXPECT_FALSE(d->isVisible()) << name;
    }
}

TEST_F(PlacerPickerTest, PickersOfferTheirFiltersAndACancelChangesNothing) {
    auto d = open({WatermarkKind::Text, "old.png", "t", "old.ttf"});
    // Picks are used up in order, one for each chooser opened. The empty second one is a cancel,
    // so the path from the first must survive it.
    fake.picks = {"/pics/new.png", "", "/fonts/new.otf"};
    d->image_button->click();
    d->image_button->click();
    d->font_button->click();
    EXPECT_EQ(d->image_path_field->text(), "/pics/new.png");
    EXPECT_EQ(d->font_field->text(), "/fonts/new.otf");
    const QString image_pick =
        "ウォーターマーク画像を選択|画像 (推奨: 透過PNG) (*.png *.webp);;"
        "画像 (*.png *.jpg *.jpeg *.webp *.bmp *.tif *.tiff);;All (*.*)|";
    EXPECT_EQ(fake.picker_calls,
              (QStringList{image_pick, image_pick, "フォントファイルを選択|フォント (*.ttf *.otf *.ttc);;All (*.*)|C:/Windows/Fonts"}));
}

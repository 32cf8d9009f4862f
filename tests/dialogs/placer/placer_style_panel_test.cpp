/*
 * Drives the style panel of the placer dialog and checks that each control reaches three places:
 * the panel's own widgets, the editor's style and the preview pixmap or tiles. Most tests count
 * rebuilds of the preview, since buttons rebuild at once, slider movements are gathered into one
 * delayed rebuild, and changes to the tile grid need none. The last tests replace the watermark
 * through the modal picker and re-read the settings file to see what was saved and when.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include "dialogs/placer/angle_spin_box.h"
#include "ui/color_swatch.h"
#include "dialogs/placer/style_panel.h"
#include "dialogs/placer/tile_layer.h"
#include "dialogs/placer/watermark_picker_dialog.h"
#include "settings/store.h"
#include "support/fixtures.h"
#include "support/gui_input.h"
#include "support/placer_fixture.h"
#include "support/temp_dir.h"
#include "ui/preview_canvas.h"

using orvane::PlacerDialog;
using orvane::StylePanel;
using orvane::WatermarkPickerDialog;
using orvane::WatermarkStyle;

namespace {

QString text_color(const QLabel* label) { return label->palette().color(QPalette::WindowText).name(); }

// The colour of the shown watermark's opaque left half.
QString shown_color(const PlacerDialog& d) { return d.watermark_item->pixmap().toImage().pixelColor(10, 10).name(); }

// Sends a press with no release, which is enough for the swatches: they open the chooser on the
// press.
void click(QWidget* w) { send_mouse(w, QEvent::MouseButtonPress, {2, 2}, Qt::LeftButton, Qt::LeftButton); }

}  // namespace

using PlacerStylePanelTest = PlacerTest;

TEST_F(PlacerStylePanelTest, ColourSwatchShowsTheTintOrTheOriginalColours) {
    auto d = open(20);
    StylePanel& p = *d->panel;
    EXPECT_EQ(p.color_swatch->color(), "#dddddd");
    EXPECT_EQ(p.color_swatch->text(), " 元 ");
    EXPECT_EQ(shown_color(*d), "#1428c8");

    // Counting starts here, after the dialog has opened, so the counts below cover just the
    // changes made by the test.
    auto rebuilt = count_rebuilds(*d);
    // The first chooser returns red and the second, with its empty answer, is cancelled.
    fake.picks = {"#ff0000", ""};
    p.pick_color_button->click();
    EXPECT_EQ(p.color_swatch->color(), "#ff0000");
    EXPECT_EQ(p.color_swatch->text(), "    ");
    EXPECT_EQ(d->editor().style().color, "#ff0000");
    EXPECT_EQ(rebuilt->count(), 1);
    EXPECT_EQ(shown_color(*d), "#ff0000");

    click(p.color_swatch);  // the chooser is cancelled this time
    // The chooser starts from the current tint, or from black while the watermark has its original
    // colours.
    EXPECT_EQ(fake.picker_calls, (QStringList{"ウォーターマークの色|#000000", "ウォーターマークの色|#ff0000"}));
    EXPECT_EQ(d->editor().style().color, "#ff0000");
    EXPECT_EQ(rebuilt->count(), 1);

    p.reset_color_button->click();
    EXPECT_EQ(p.color_swatch->text(), " 元 ");
    EXPECT_EQ(p.color_swatch->color(), "#dddddd");
    EXPECT_FALSE(d->editor().style().color);
    EXPECT_EQ(shown_color(*d), "#1428c8");
}

TEST_F(PlacerStylePanelTest, OutlineOffGreysOutItsControls) {
    auto d = open(20);
    StylePanel& p = *d->panel;
    const auto enabled = [&] {
        return std::vector<bool>{p.outline_color_button->isEnabled(), p.minus_button->isEnabled(),
                                 p.plus_button->isEnabled()};
    };
    EXPECT_EQ(enabled(), std::vector<bool>(3, false));
    EXPECT_EQ(text_color(p.width_caption), "#999999");
    EXPECT_EQ(text_color(p.width_value), "#999999");
    EXPECT_EQ(p.outline_swatch->cursor().shape(), Qt::ArrowCursor);
    // The swatch isn't a button that can be disabled like the others, so the press itself is
    // tried: with the outline off it must open no chooser.
    click(p.outline_swatch);
    EXPECT_TRUE(fake.picker_calls.isEmpty());

    auto rebuilt = count_rebuilds(*d);
    p.outline_check->click();
    EXPECT_TRUE(d->editor().style().outline_enabled);
    EXPECT_EQ(enabled(), std::vector<bool>(3, true));
    EXPECT_EQ(text_color(p.width_caption), "#000000");
    EXPECT_EQ(text_color(p.width_value), "#000000");
    EXPECT_EQ(p.outline_swatch->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(rebuilt->count(), 1);
    // The default width of 3 % of 360 is 10.8, cut down to 10 whole pixels on each side: 380 in
    // all, 190 at half size.
    EXPECT_EQ(d->editor().shown().width, 190);  // 360 + 2 x 10 outline pixels, at half size

    fake.picks = {"#00ff00"};
    click(p.outline_swatch);
    EXPECT_EQ(fake.picker_calls, QStringList{"縁取り色|#ffffff"});
    EXPECT_EQ(d->editor().style().outline_color, "#00ff00");
    EXPECT_EQ(p.outline_swatch->color(), "#00ff00");
    EXPECT_EQ(rebuilt->count(), 2);
}

// Each click moves the width by 0.5 and holds it between 0.5 and 50, so 49.8 gives 50.0 and not
// 50.3. A click at a bound leaves the width as it was but still rebuilds once.
TEST_F(PlacerStylePanelTest, OutlineWidthStepsByHalvesWithinItsBounds) {
    const struct {
        double width;
        bool plus;
        const char* shown;
    } cases[] = {{50.0, true, "50.0"}, {0.5, false, "0.5"}, {3, true, "3.5"}, {3, false, "2.5"}, {49.8, true, "50.0"}};
    for (const auto& c : cases) {
        WatermarkStyle style;
        style.outline_enabled = true;
        style.outline_width_pct = c.width;
        auto d = open(20, 100, 0, 0, &style);
        auto rebuilt = count_rebuilds(*d);
        (c.plus ? d->panel->plus_button : d->panel->minus_button)->click();
        EXPECT_EQ(d->panel->width_value->text(), c.shown) << c.width;
        // Exact comparison of doubles works here because the expected widths are all multiples of
        // a half, which binary represents exactly.
        EXPECT_EQ(d->editor().style().outline_width_pct, std::stod(c.shown)) << c.width;
        EXPECT_EQ(rebuilt->count(), 1) << c.width;  // at once
    }
}

TEST_F(PlacerStylePanelTest, TheWidthCountsInTheProjectedSizeOfAWheelStep) {
    WatermarkStyle style;
    style.outline_enabled = true;
    auto d = open(20, 100, 0, 0, &style);
    EXPECT_EQ(d->panel->width_value->text(), "3.0");
    d->panel->plus_button->click();
    // One wheel notch takes the size from 20 % to 22 %. Had the projection kept the old 3 %, the
    // outline would be 11 pixels instead of 13 and the result 209 x 110, so the sizes below tell
    // the two apart.
    send_wheel(d->canvas->viewport(), {5, 5}, 120);
    // 22 %: 396 x 198; 3.5 % of 396 is 13 pixels: 422 x 224, at half size:
    EXPECT_EQ(d->editor().shown().width, 211);
    EXPECT_EQ(d->editor().shown().height, 112);
}

TEST_F(PlacerStylePanelTest, SliderMovesTheSpinBoxAndRebuildsOnceAfterTheLastMovement) {
    auto d = open(20);
    StylePanel& p = *d->panel;
    auto rebuilt = count_rebuilds(*d);
    for (int v = 1; v <= 90; ++v) {
        p.rotation_slider->setValue(v);
        ASSERT_EQ(p.rotation_spin->value(), v);
    }
    EXPECT_EQ(p.transform_label->text(), "  90°");
    EXPECT_EQ(d->editor().style().rotation_deg, 90);
    // No event loop has run since the slider began to move, so the delayed rebuild can't have
    // fired, while the labels and the style are already up to date.
    EXPECT_EQ(rebuilt->count(), 0);
    ASSERT_TRUE(rebuilt->wait(1000));
    // A further 100 ms gives any surplus rebuild, from an earlier movement, time to show itself.
    QTest::qWait(100);
    EXPECT_EQ(rebuilt->count(), 1);
    EXPECT_EQ(d->watermark_item->pixmap().size(), QSize(90, 180));  // a quarter turn of 180 x 90
}

TEST_F(PlacerStylePanelTest, TypedAngleIsTakenModulo360OnReturn) {
    auto d = open(20);
    StylePanel& p = *d->panel;
    d->show();
    d->activateWindow();
    // A widget gets keyboard focus just while its window is active, so the typing below has to
    // wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    p.rotation_spin->setFocus();
    auto rebuilt = count_rebuilds(*d);

    p.rotation_spin->selectAll();
    QTest::keyClicks(p.rotation_spin, "4x00");  // the letter is refused
    // The spin box accepts 400 while it is being typed; Return then commits it as 400 mod 360 =
    // 40, and mustn't reach the dialog as OK.
    EXPECT_EQ(p.rotation_spin->text(), "400");
    QTest::keyClick(p.rotation_spin, Qt::Key_Return);
    EXPECT_EQ(p.rotation_spin->text(), "40");
    EXPECT_EQ(p.rotation_slider->value(), 40);
    EXPECT_EQ(p.transform_label->text(), "  40°");
    EXPECT_EQ(d->editor().style().rotation_deg, 40);
    EXPECT_EQ(rebuilt->count(), 1);  // at once
    EXPECT_TRUE(d->isVisible());

    // Return on an empty field commits nothing: the angle stays at 40 and there is no rebuild.
    p.rotation_spin->clear();
    QTest::keyClick(p.rotation_spin, Qt::Key_Return);
    EXPECT_EQ(d->editor().style().rotation_deg, 40);
    EXPECT_EQ(p.rotation_slider->value(), 40);
    EXPECT_EQ(rebuilt->count(), 1);
    EXPECT_TRUE(d->isVisible());
}

TEST_F(PlacerStylePanelTest, SpinArrowsStepWithinTheCircleAndPadToThreeCharacters) {
    auto d = open(20);
    StylePanel& p = *d->panel;
    p.rotation_spin->stepUp();
    EXPECT_EQ(p.rotation_spin->text(), "  1");
    EXPECT_EQ(d->editor().style().rotation_deg, 1);
    EXPECT_EQ(p.rotation_slider->value(), 1);
    // Steps stop at the ends of the circle where typed angles wrap: 1 - 5 is held at 0 rather than
    // becoming 356, and 0 + 400 at 359 rather than 40.
    p.rotation_spin->stepBy(-5);
    EXPECT_EQ(p.rotation_spin->text(), "  0");
    p.rotation_spin->stepBy(400);
    EXPECT_EQ(p.rotation_spin->text(), "359");
    // The spin box pads the number to three characters, but the label puts two fixed spaces before
    // it, so here they stay in front of a three-digit angle.
    EXPECT_EQ(p.transform_label->text(), "  359°");
}

TEST_F(PlacerStylePanelTest, FlipsToggleAndResetClearsTheTransform) {
    auto d = open(20);
    StylePanel& p = *d->panel;
    auto rebuilt = count_rebuilds(*d);
    p.flip_h_button->click();
    EXPECT_EQ(p.transform_label->text(), "  ⇔");
    p.flip_h_button->click();
    EXPECT_EQ(p.transform_label->text(), "");
    EXPECT_FALSE(d->editor().style().flip_h);
    // Flips rebuild at once, one rebuild for each click, with no wait in between.
    EXPECT_EQ(rebuilt->count(), 2);

    p.rotation_slider->setValue(90);
    p.flip_h_button->click();
    p.flip_v_button->click();
    EXPECT_EQ(p.transform_label->text(), "  90° ⇔ ⇕");
    p.reset_button->click();
    EXPECT_EQ(p.transform_label->text(), "");
    EXPECT_EQ(p.rotation_slider->value(), 0);
    EXPECT_EQ(p.rotation_spin->value(), 0);
    // Nothing but the transform was changed, so after the reset the whole style equals a default
    // one, and the pixmap is back to its unturned 180 x 90.
    EXPECT_EQ(d->editor().style(), WatermarkStyle{});
    EXPECT_EQ(d->watermark_item->pixmap().size(), QSize(180, 90));
}

// The tile row: the grid's controls show while tiled; the preview swaps the
// single mark for the tiles, which move with the gap and the offset and
// need no rebuild; OK hands back the tiled placement.
TEST_F(PlacerStylePanelTest, TilingShowsItsGridControlsAndTheTilesWhichFollowThem) {
    auto d = open(20, 70, 0.1, 0.1);
    d->show();
    StylePanel& p = *d->panel;
    EXPECT_FALSE(p.gap_spin->isVisible());
    EXPECT_FALSE(p.row_offset_check->isVisible());
    auto rebuilt = count_rebuilds(*d);
    // Taken before tiling, to prove that showing the grid's controls doesn't resize the dialog.
    const QSize untiled = d->size();

    p.tile_check->setChecked(true);
    QApplication::processEvents();
    EXPECT_EQ(d->size(), untiled) << "the grid's controls had their room";
    EXPECT_TRUE(p.gap_spin->isVisible());
    EXPECT_TRUE(p.row_offset_check->isVisible());
    EXPECT_EQ(p.gap_spin->value(), 50);
    EXPECT_TRUE(p.row_offset_check->isChecked());
    EXPECT_FALSE(d->watermark_item->isVisible());
    EXPECT_TRUE(d->tile_layer->isVisible());
    // The 180 x 90 mark shown steps by 270 x 135 through (90, 60): rows of
    // 4 tiles from -45 and of 3 from 90, cut at the edges.
    const std::vector<QPoint> offset = d->tile_layer->positions();
    // The gap is a percentage of the mark: 180 x 1.5 = 270 and 90 x 1.5 = 135. Rows lie at y =
    // -75, 60, 195, 330 and 465; the first, third and fifth are shifted by half a step, 135, which
    // brings in a fourth tile cut by the edge.
    EXPECT_EQ(offset.size(), 3u * 4 + 2u * 3);
    EXPECT_EQ(offset[0], QPoint(-45, -75));
    // Positions run row by row, so index 4 starts the second row, the unshifted one that holds the
    // mark itself.
    EXPECT_EQ(offset[4], QPoint(90, 60));

    p.gap_spin->setValue(0);
    p.row_offset_check->setChecked(false);
    const std::vector<QPoint> packed = d->tile_layer->positions();
    // With no gap the step is the mark's own 180 x 90, and every row lines up with the mark at x =
    // 90.
    EXPECT_EQ(packed.size(), 6u * 7);  // columns from -90 to 810, rows from -30 to 510
    EXPECT_EQ(packed[0], QPoint(-90, -30));
    EXPECT_EQ(rebuilt->count(), 0);

    d->ok();
    const auto& placed = std::get<orvane::Placement>(d->result);
    EXPECT_EQ(placed.anchor, orvane::Anchor::Tile);
    // The phase is the mark's position as a share of the 900 x 600 display: 90 / 900 and 60 / 600.
    EXPECT_EQ(placed.tiles, (orvane::TileGrid{0, false, orvane::TilePhase{0.1, 0.1}}));

    // While tiled, a move shifts the grid's phase and leaves the single mark's own position alone,
    // which is why unticking brings the mark back to (90, 60) and not (100, 70).
    d->move_watermark({100, 70});  // the grid, by (10, 10)
    p.tile_check->setChecked(false);
    EXPECT_FALSE(p.gap_spin->isVisible());
    EXPECT_TRUE(d->watermark_item->isVisible());
    EXPECT_FALSE(d->tile_layer->isVisible());
    EXPECT_EQ(d->watermark_item->pos(), QPointF(90, 60)) << "the single mark where it was";
    d->ok();
    const auto& single = std::get<orvane::Placement>(d->result);
    EXPECT_EQ(single.x_ratio, 0.1);
    EXPECT_EQ(single.y_ratio, 0.1);
}

// config_path is initialised from dir, so dir has to stay declared before it.
struct PlacerChangeWatermarkTest : PlacerTest {
    TempDir dir;
    std::filesystem::path config_path = dir / "config.json";

    // Answers the picker with an image path once it opens.
    void answer_with_path(const std::filesystem::path& path, QStringList* seen = nullptr) {
        // Call this before clicking the change button, as the click opens a modal dialog that
        // needs its answer ready. The lambda runs after this function has returned, so it copies
        // the path; the list behind seen must still be alive then.
        when_modal_opens<WatermarkPickerDialog>([=](WatermarkPickerDialog& picker) {
            if (seen) *seen << (picker.image_choice->isChecked() ? "image" : "text") << picker.image_path_field->text();
            picker.image_path_field->setText(QString::fromStdString(path.string()));
            picker.ok_button->click();
        });
    }
    // Reads the file afresh on each call, so the tests see what reached the disk and not what the
    // store holds in memory.
    orvane::Config saved() const { return orvane::load_config(config_path).value(); }
};

TEST_F(PlacerChangeWatermarkTest, TheNewWatermarkIsSavedAtOnceAndStaysWhenCancelled) {
    write_test_png(dir / "new.png", 300, 100);
    // The type none must open the picker on the image side with the stored path, and the unrelated
    // wm_color must survive the save.
    orvane::save_config({{"wm_type", "none"}, {"watermark_path", "old.png"}, {"wm_color", "#123456"}}, config_path);
    // The dialog gets a pointer to the store, so the store is declared first and destroyed after
    // it.
    orvane::SettingsStore store(config_path);
    auto d = open(20, 100, 0, 0, nullptr, &store);

    QStringList seen;
    answer_with_path(dir / "new.png", &seen);
    d->panel->change_button->click();
    EXPECT_EQ(seen, (QStringList{"image", "old.png"}));
    EXPECT_EQ(d->watermark().width(), 300);
    EXPECT_EQ(d->editor().shown().width, 180);  // the size stays 20 %
    EXPECT_EQ(saved()["wm_type"], "image");
    EXPECT_EQ(saved()["watermark_path"], (dir / "new.png").string());
    EXPECT_EQ(saved()["wm_color"], "#123456");

    // Cancelling drops the placement, leaving the result empty, but doesn't undo the change of
    // watermark already written to the settings.
    d->cancel();
    EXPECT_TRUE(std::holds_alternative<std::monostate>(d->result));
    EXPECT_EQ(saved()["watermark_path"], (dir / "new.png").string());
}

TEST_F(PlacerChangeWatermarkTest, AFileThatIsNoImageShowsTheErrorAndKeepsTheOldWatermark) {
    write_bytes(dir / "notes.txt", "not a picture");
    orvane::save_config({{"wm_type", "image"}, {"watermark_path", "old.png"}}, config_path);
    orvane::SettingsStore store(config_path);
    auto d = open(20, 100, 0, 0, nullptr, &store);
    const QPixmap before = d->watermark_item->pixmap();

    answer_with_path(dir / "notes.txt");
    d->panel->change_button->click();
    ASSERT_EQ(fake.prompts.size(), 1);
    EXPECT_TRUE(fake.prompts[0].startsWith("error|エラー|ウォーターマーク変更に失敗しました\n")) << fake.prompts[0].toStdString();
    // Something must follow the fixed heading: the prompt also carries the reason for the failure.
    EXPECT_GT(fake.prompts[0].size(), QString("error|エラー|ウォーターマーク変更に失敗しました\n").size());
    EXPECT_EQ(d->watermark().width(), 400);
    // Copies of a pixmap share its cache key and a newly built one gets another, so equal keys
    // show that the preview wasn't even redrawn.
    EXPECT_EQ(d->watermark_item->pixmap().cacheKey(), before.cacheKey());
    // The choice is saved before the image is loaded, so the settings name the new path although
    // the dialog keeps the old watermark.
    EXPECT_EQ(saved()["watermark_path"], (dir / "notes.txt").string());
}

TEST_F(PlacerChangeWatermarkTest, WithoutSettingsThePickerStartsFromDefaults) {
    auto d = open(20);
    QStringList seen;
    when_modal_opens<WatermarkPickerDialog>([&](WatermarkPickerDialog& picker) {
        seen << (picker.image_choice->isChecked() ? "image" : "text") << picker.image_path_field->text()
             << picker.text_box->toPlainText() << picker.font_field->text();
        picker.text_choice->click();
        picker.text_box->setPlainText("透かし");
        picker.ok_button->click();
    });
    d->panel->change_button->click();
    EXPECT_EQ(seen, (QStringList{"image", "", "", ""}));
    // The fixture's mark is 400 pixels wide, so another width shows that it was replaced.
    EXPECT_NE(d->watermark().width(), 400);  // the rendered text
    EXPECT_TRUE(fake.prompts.isEmpty());
    // With no store passed to open, the change stays in the dialog and no settings file is
    // created.
    EXPECT_FALSE(std::filesystem::exists(config_path));
}

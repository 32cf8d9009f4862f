/*
 * Opens the placer dialog on a sample picture through the fixture's open(), feeds it wheel, mouse
 * and key events, and compares what the editor holds with what the dialog shows and hands back.
 * Input changes the editor's numbers and the info line at once, while the watermark's pixmap
 * follows in a later rebuild, so many tests count rebuilds as well as positions. Positions are in
 * display pixels, by default on an 1800 x 1200 picture shown at 900 x 600. Tests that need another
 * picture or mark set it before open(), and those about remembered settings pass in a store on a
 * temporary file.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <filesystem>

#include "dialogs/placer/angle_spin_box.h"
#include "dialogs/placer/style_panel.h"
#include "settings/store.h"
#include "support/gui_input.h"
#include "support/temp_dir.h"
#include "support/placer_fixture.h"
#include "ui/preview_canvas.h"

using orvane::Image;
using orvane::Placement;
using orvane::PlacerDialog;
using orvane::RedoCrop;
using orvane::WatermarkStyle;

namespace {

// The wheel tests use this scene point directly as a viewport position, which holds only while the
// canvas shows the scene unscrolled and at one scene unit per pixel.
QPoint centre_of(const PlacerDialog& d) { return d.watermark_item->sceneBoundingRect().center().toPoint(); }

}  // namespace

using PlacerDialogTest = PlacerTest;

// The scale is the smallest of 900 / w, 600 / h and 1. For 1000 x 1000 that is 600 / 1000 = 0.6,
// set by the height; for 640 x 480 the room would allow 1.25, so the limit of 1 decides.
TEST_F(PlacerDialogTest, PictureIsFittedIntoNineHundredBySixHundredAndNeverEnlarged) {
    const struct {
        int w, h;
        double scale;
        int disp_w, disp_h;
    } cases[] = {{640, 480, 1.0, 640, 480}, {1800, 1200, 0.5, 900, 600}, {1000, 1000, 0.6, 600, 600}};
    for (const auto& c : cases) {
        sample = Image(c.w, c.h, orvane::rgba(1, 2, 3));
        auto d = open(20);
        EXPECT_EQ(d->editor().full().width, c.w);
        EXPECT_DOUBLE_EQ(d->editor().fit().scale, c.scale) << c.w;
        EXPECT_EQ(d->editor().fit().width, c.disp_w) << c.w;
        EXPECT_EQ(d->editor().fit().height, c.disp_h) << c.w;
        EXPECT_EQ(d->canvas->size(), QSize(c.disp_w, c.disp_h)) << c.w;
    }
}

// How far the picture shrinks on which screen is tested on picture_room; here
// the dialog uses it: on the test platform's screen, whatever its size, the
// dialog fits and the picture keeps its proportions.
TEST_F(PlacerDialogTest, OnAnyScreenTheDialogFitsAndThePictureKeepsItsProportions) {
    QWidget parent;
    const QRect screen = parent.screen()->availableGeometry();
    const PlacerDialog d(&parent, fake, std::cref(sample), std::cref(mark), orvane::Placement{orvane::Anchor::Custom, 0, 0, 20, 70, {}, {}});
    // The fitted sides are whole pixels, so the ratio can miss 1.5 slightly: at a height of 400,
    // one pixel of width shifts it by 0.0025. The tolerance allows for that, but not for a
    // stretched picture.
    EXPECT_NEAR(double(d.editor().fit().width) / d.editor().fit().height, 1.5, 0.01);
    EXPECT_LE(d.sizeHint().height(), screen.height());
    EXPECT_LE(d.sizeHint().width(), screen.width());
}

// Both cases ask for (0.75 * 900, 0.85 * 600) = (675, 510). At 20 % the mark is 90 high and ends
// exactly at 600, so it stays there. At 22.23 % it is 400 image pixels wide, shown as 200 x 100,
// and the corner has to rise to 500.
TEST_F(PlacerDialogTest, StartsAtTheRatiosKeptOnThePicture) {
    mark = Image(200, 100, orvane::rgba(9, 9, 9));
    const struct {
        double size_percent;
        int wm_w, wm_h;
        QPointF corner;
    } cases[] = {{20, 180, 90, {675, 510}}, {22.23, 200, 100, {675, 500}}};
    for (const auto& c : cases) {
        auto d = open(c.size_percent, 100, 0.75, 0.85);
        EXPECT_EQ(d->editor().shown().width, c.wm_w);
        EXPECT_EQ(d->editor().shown().height, c.wm_h);
        EXPECT_EQ(corner(*d), c.corner) << c.size_percent;
    }
}

TEST_F(PlacerDialogTest, InfoLineShowsOneDecimalAndAWholeOpacity) {
    // 72.5 lies exactly between two whole numbers, so rounding halves up would print 73 and fail
    // here.
    auto d = open(20, 72.5);
    EXPECT_EQ(d->info_label->text(), "サイズ: 20.0%   不透明度: 72%");  // halves to even
}

// The point under the pointer keeps its relative place in the mark. (145, 77) is 0.25 across and
// 0.3 down the 180 x 90 mark at (100, 50); at 198 x 99 the corner becomes 145 - 49.5 = 95.5 and 77
// - 29.7 = 47.3. The outlined mark also grows by a tenth each way, from 190 x 100 to 209 x 110, so
// it ends at the same corner.
TEST_F(PlacerDialogTest, WheelSizesAboutThePointerWithTheProjectedSizeAtOnce) {
    const struct {
        bool outline;
        int projected_w, projected_h;
    } cases[] = {{false, 198, 99}, {true, 209, 110}};
    for (const auto& c : cases) {
        WatermarkStyle style;
        style.outline_enabled = c.outline;
        auto d = open(20, 100, 0, 0, &style);
        d->move_watermark({100, 50});
        // Counting starts after opening and moving, so only rebuilds caused by the wheel step are
        // seen.
        auto rebuilt = count_rebuilds(*d);

        send_wheel(d->canvas->viewport(), {145, 77}, 120);
        EXPECT_EQ(d->editor().size_percent(), 22.0);
        EXPECT_EQ(d->editor().shown().width, c.projected_w) << c.outline;
        EXPECT_EQ(d->editor().shown().height, c.projected_h) << c.outline;
        EXPECT_NEAR(corner(*d).x(), 95.5, 1e-9) << c.outline;
        EXPECT_NEAR(corner(*d).y(), 47.3, 1e-9) << c.outline;
        EXPECT_EQ(d->info_label->text(), "サイズ: 22.0%   不透明度: 100%");
        EXPECT_EQ(rebuilt->count(), 0);

        ASSERT_TRUE(rebuilt->wait(1000));
        // The finished pixmap has to match the projected size exactly; any difference would make
        // the mark jump when the preview catches up with the wheel.
        EXPECT_EQ(d->watermark_item->pixmap().size(), QSize(c.projected_w, c.projected_h));
        EXPECT_NEAR(corner(*d).x(), 95.5, 1e-9);
    }
}

TEST_F(PlacerDialogTest, WheelStepsStopAtTheirBoundsAndThenRebuildNothing) {
    // Ctrl sends the step to the opacity and Shift makes it fine. Size moves by 2 or 0.5 within 1
    // to 100, opacity by 5 or 1 within 0 to 100; a step that would pass a bound lands on it, as 99
    // + 2 gives 100.
    const auto shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    const struct {
        const char* name;
        double size_percent, opacity;
        Qt::KeyboardModifiers modifiers;
        int delta;
        double size_after, opacity_after;
    } cases[] = {
        {"size up to the top", 99.0, 70, {}, 120, 100.0, 70},
        {"size beyond the top", 100.0, 70, {}, 120, 100.0, 70},
        {"fine size down", 20.0, 70, shift, -120, 19.5, 70},
        {"fine size beyond the bottom", 1.0, 70, shift, -120, 1.0, 70},
        {"opacity up to the top", 20, 97, ctrl, 120, 20, 100},
        {"fine opacity below zero", 20, 0, ctrl | shift, -120, 20, 0},
        {"fine opacity up from zero", 20, 0, ctrl | shift, 120, 20, 1},
    };
    for (const auto& c : cases) {
        auto d = open(c.size_percent, c.opacity);
        const QString info = d->info_label->text();
        auto rebuilt = count_rebuilds(*d);
        send_wheel(d->canvas->viewport(), centre_of(*d), c.delta, c.modifiers);
        EXPECT_EQ(d->editor().size_percent(), c.size_after) << c.name;
        EXPECT_EQ(d->editor().opacity(), c.opacity_after) << c.name;
        const bool changed = c.size_after != c.size_percent || c.opacity_after != c.opacity;
        EXPECT_EQ(d->info_label->text() != info, changed) << c.name;
        // A step at its bound emits nothing that could be waited for, so every case waits a fixed
        // time. It must stay longer than the dialog's rebuild delay, or the changed cases would
        // still count 0.
        QTest::qWait(100);
        EXPECT_EQ(rebuilt->count(), changed ? 1 : 0) << c.name;
    }
}

TEST_F(PlacerDialogTest, ABurstOfWheelStepsGivesOneRebuildAfterTheLast) {
    auto d = open(20, 70);
    auto rebuilt = count_rebuilds(*d);
    QWidget* viewport = d->canvas->viewport();
    // Size steps add up rather than multiply: 20, 22, 24, not 24.2. The last step goes to the
    // opacity and must still fall into the same single rebuild.
    const QStringList expected = {"サイズ: 22.0%   不透明度: 70%", "サイズ: 24.0%   不透明度: 70%",
                                  "サイズ: 24.0%   不透明度: 75%"};
    send_wheel(viewport, centre_of(*d), 120);
    EXPECT_EQ(d->info_label->text(), expected[0]);
    send_wheel(viewport, centre_of(*d), 120);
    EXPECT_EQ(d->info_label->text(), expected[1]);
    send_wheel(viewport, centre_of(*d), 120, Qt::ControlModifier);
    EXPECT_EQ(d->info_label->text(), expected[2]);
    EXPECT_EQ(rebuilt->count(), 0);
    ASSERT_TRUE(rebuilt->wait(1000));
    // The wait above ends with the first rebuild; this extra time lets a surplus second one show
    // up in the count.
    QTest::qWait(100);
    EXPECT_EQ(rebuilt->count(), 1);
    EXPECT_EQ(d->editor().shown().width, 216);  // 24 % of 1800 at half size
}

TEST_F(PlacerDialogTest, WheelOverOtherControlsSizesAboutTheWatermarksCentre) {
    for (const bool over_slider : {false, true}) {
        auto d = open(20);
        d->move_watermark({300, 200});  // 180 x 90: centre (390, 245)
        // (5, 5) is a position inside the label or slider and means nothing on the picture, so the
        // mark's centre stays fixed instead: half of 198 x 99 is taken off (390, 245), giving
        // (291, 195.5).
        send_wheel(over_slider ? static_cast<QWidget*>(d->panel->rotation_slider) : d->info_label, {5, 5}, 120);
        EXPECT_EQ(d->editor().size_percent(), 22.0) << over_slider;
        EXPECT_EQ(corner(*d), QPointF(390 - 99, 245 - 49.5)) << over_slider;
        // The wheel event must not reach the slider as well, or resizing the mark would also
        // rotate it.
        EXPECT_EQ(d->panel->rotation_slider->value(), 0);
    }
}

TEST_F(PlacerDialogTest, DragMovesByTheWholeRectangleWithinThePictureWithoutRebuilding) {
    auto d = open(20);  // 180 x 90 at (0, 0); its right half is transparent
    auto rebuilt = count_rebuilds(*d);
    QWidget* viewport = d->canvas->viewport();

    drag(viewport, {10, 10}, {110, 60});
    EXPECT_EQ(corner(*d), QPointF(100, 50));
    drag(viewport, {250, 100}, {300, 120});  // on the transparent half
    EXPECT_EQ(corner(*d), QPointF(150, 70));
    drag(viewport, {500, 500}, {600, 550});  // beside the watermark: nothing
    EXPECT_EQ(corner(*d), QPointF(150, 70));
    // The pointer asks for a move of (1840, -380). The corner stops at 900 - 180 = 720 on the
    // right and at 0 on top, each axis on its own.
    drag(viewport, {160, 80}, {2000, -300});
    EXPECT_EQ(corner(*d), QPointF(720, 0));
    // Dragging only places the existing pixmap elsewhere; a rebuild per mouse move would be wasted
    // work.
    EXPECT_EQ(rebuilt->count(), 0);
}

TEST_F(PlacerDialogTest, ArrowKeysNudgeWhateverHasTheFocusAndStopAtTheEdge) {
    auto d = open(20);
    d->move_watermark({700, 300});
    QTest::keyClick(d.get(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(corner(*d), QPointF(710, 300));
    // A slider or spin box normally uses arrow keys for its own value. The dialog has to take them
    // first, which is why the rotation is checked to be 0 at the end.
    QTest::keyClick(d->panel->rotation_slider, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(corner(*d), QPointF(720, 300));
    // 720 is the last place for a 180-pixel-wide mark on 900, so a further step of 10 changes
    // nothing.
    QTest::keyClick(d->ok_button, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(corner(*d), QPointF(720, 300));
    QTest::keyClick(d->panel->rotation_spin, Qt::Key_Up);
    QTest::keyClick(d.get(), Qt::Key_Left);
    EXPECT_EQ(corner(*d), QPointF(719, 299));
    EXPECT_EQ(d->panel->rotation_slider->value(), 0);
    EXPECT_EQ(d->editor().style().rotation_deg, 0);
}

TEST_F(PlacerDialogTest, AWatermarkWiderThanThePictureSitsAtTheLeftEdge) {
    sample = Image(640, 480, orvane::rgba(1, 2, 3));
    WatermarkStyle style;
    style.outline_enabled = true;
    auto d = open(100, 100, 0.5, 0.5, &style);  // 640 wide plus the outline
    EXPECT_GT(d->editor().shown().width, 640);
    EXPECT_EQ(corner(*d).x(), 0);
    QTest::keyClick(d.get(), Qt::Key_Right);
    // The press lands on the mark, so the drag does take hold; the corner stays at 0 because a
    // mark wider than the picture has no room to move.
    drag(d->canvas->viewport(), {100, 250}, {300, 250});
    EXPECT_EQ(corner(*d).x(), 0);
}

TEST_F(PlacerDialogTest, ARebuildShowsTheBusyCursorUntilItIsDone) {
    auto d = open(20);
    std::optional<Qt::CursorShape> during;
    // The lambda runs inside the signal's emission, so it sees the cursor while rebuild_preview()
    // is still running. If the signal or the cursor is missing, the optional stays empty and the
    // comparison with WaitCursor fails.
    QObject::connect(d.get(), &PlacerDialog::preview_rebuilt, [&] {
        if (const QCursor* c = QGuiApplication::overrideCursor()) during = c->shape();
    });
    d->rebuild_preview();
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST_F(PlacerDialogTest, AFailedRebuildResetsTheBusyCursorAndTheDialogStaysUsable) {
    auto d = open(100);
    // The cache key identifies the pixmap's contents, so an equal key later proves that the old
    // preview is still on show.
    const qint64 shown = d->watermark_item->pixmap().cacheKey();
    // At 100 % the mark becomes 1800 pixels wide, and the same factor turns 20000 rows into 36
    // million.
    d->set_watermark(Image(1, 20000, orvane::rgba(1, 2, 3)));  // 1800 wide: far too many pixels
    // A direct call passes the exception on to its caller, whereas a rebuild started by a control
    // swallows it. The style change is kept in both the button and the editor's state even though
    // no new preview appears.
    EXPECT_THROW(d->rebuild_preview(), std::invalid_argument);
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    d->panel->flip_h_button->click();  // the control's rebuild fails and is dropped
    EXPECT_TRUE(d->editor().style().flip_h);
    EXPECT_EQ(d->watermark_item->pixmap().cacheKey(), shown);
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

// OK and skip hand back the same placement, (450 / 900, 300 / 600) = (0.5, 0.5); only the skipped
// flag tells them apart.
TEST_F(PlacerDialogTest, OkAndSkipHandBackTheRatiosSizeOpacityAndStyle) {
    WatermarkStyle style;
    style.rotation_deg = 90;
    for (const bool skip : {false, true}) {
        auto d = open(20, 70, 0, 0, &style);
        d->move_watermark({450, 300});
        (skip ? d->skip_button : d->ok_button)->click();
        const auto* placed = std::get_if<Placement>(&d->result);
        ASSERT_TRUE(placed);
        EXPECT_EQ(*placed, (Placement{orvane::Anchor::Custom, 0.5, 0.5, 20, 70, style, {}}));
        EXPECT_EQ(d->skipped, skip);
        // The qualified name is needed because the dialog's own member result hides
        // QDialog::result().
        EXPECT_EQ(d->QDialog::result(), QDialog::Accepted);
    }
}

TEST_F(PlacerDialogTest, RightClickOnThePictureIsOk) {
    auto d = open(20, 70);
    d->move_watermark({90, 60});
    // (600, 500) is well away from the mark, which covers (90, 60) to (270, 150): a right press
    // anywhere on the picture counts, and no release is needed.
    send_mouse(d->canvas->viewport(), QEvent::MouseButtonPress, {600, 500}, Qt::RightButton, Qt::RightButton);
    ASSERT_TRUE(std::holds_alternative<Placement>(d->result));
    EXPECT_EQ(std::get<Placement>(d->result).x_ratio, 0.1);
}

TEST_F(PlacerDialogTest, BackIsOfferedOnlyWhenAllowed) {
    // Without permission to go back the button is not created at all, so code using redo_button
    // has to allow for null.
    EXPECT_EQ(open(20)->redo_button, nullptr);
    auto d = open(20, 70, 0, 0, nullptr, nullptr, true);
    ASSERT_NE(d->redo_button, nullptr);
    EXPECT_EQ(d->redo_button->text(), "戻る");
    d->redo_button->click();
    EXPECT_TRUE(std::holds_alternative<RedoCrop>(d->result));
    EXPECT_FALSE(d->skipped);
}

TEST_F(PlacerDialogTest, CancelEscapeAndTheCloseBoxLeaveNoResult) {
    const std::pair<const char*, std::function<void(PlacerDialog&)>> ways[] = {
        {"キャンセル", [](PlacerDialog& d) { d.cancel_button->click(); }},
        {"Escape", [](PlacerDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box",
         [](PlacerDialog& d) {
             d.show();
             d.close();
         }},
    };
    for (const auto& [name, act] : ways) {
        auto d = open(20);
        d->show();
        act(*d);
        // The variant still holds monostate, which is how a caller tells a cancelled dialog from a
        // placement or a request to crop again.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(d->result)) << name;
        EXPECT_FALSE(d->isVisible()) << name;
    }
}

TEST_F(PlacerDialogTest, ReturnIsOkExceptInTheRotationSpinBox) {
    auto d = open(20);
    show_with_focus_on(*d, d->panel->rotation_spin);
    // In the spin box Return belongs to the angle being typed, so it must not close the dialog.
    QTest::keyClick(d->panel->rotation_spin, Qt::Key_Return);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(d->result));

    // Return means OK even with the focus on the skip button: a placement is handed back and
    // skipped stays false, where pressing the focused button would have set it.
    d->skip_button->setFocus();
    QTest::keyClick(d->skip_button, Qt::Key_Return);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(std::holds_alternative<Placement>(d->result));
    EXPECT_FALSE(d->skipped);
}

TEST_F(PlacerDialogTest, WindowPlaceIsRememberedOnlyWithSettings) {
    TempDir dir;
    const auto path = dir / "config.json";
    orvane::save_config({{"wm_type", "image"}, {"placer_window_pos", "+40+60"}}, path);
    orvane::SettingsStore store(path);

    sample = Image(300, 200, orvane::rgba(1, 2, 3));  // a dialog small enough to move on the test screen
    auto d = open(20, 70, 0, 0, nullptr, &store);
    d->show();
    QTest::qWait(10);  // placed again once its frame is known
    EXPECT_EQ(d->pos(), QPoint(40, 60));
    d->move(70, 90);
    d->ok_button->click();
    EXPECT_EQ(orvane::load_config(path).value()["placer_window_pos"], "+70+90");

    // Comparing bytes also catches a rewrite of the file that leaves its values the same.
    const std::string before = read_bytes(path);
    auto without = open(20);
    without->show();
    QApplication::processEvents();
    without->move(10, 10);
    without->cancel_button->click();
    EXPECT_EQ(read_bytes(path), before);
}

// On 1800 x 1200 (shown 900 x 600) a four-picture cell shows the middle
// 900 x 514.5 display pixels: a mark at the top is cut, one in the middle is not.
TEST_F(PlacerDialogTest, TheTimelineFrameWarnsWhenTheMarkLeavesWhatTheTimelineShows) {
    // The cell loses (600 - 514.5) / 2 = 42.75 rows at the top and bottom. The mark opens at (0,
    // 0), so choosing the layout is enough to raise the warning, without any move.
    const QString cut = "タイムラインでは透かしの一部が切れます";
    auto d = open(20);
    EXPECT_EQ(d->timeline_choice->currentText(), "なし");
    EXPECT_EQ(d->timeline_warning->text(), "");
    d->timeline_choice->setCurrentText("4枚");
    EXPECT_EQ(d->timeline_warning->text(), cut);
    d->move_watermark({300, 250});
    EXPECT_EQ(d->timeline_warning->text(), "");
    QTest::keyClick(d.get(), Qt::Key_Down, Qt::ShiftModifier);  // a nudge keeps it inside
    EXPECT_EQ(d->timeline_warning->text(), "");
    d->move_watermark({300, 470});  // 470 + 90 passes 557.25
    EXPECT_EQ(d->timeline_warning->text(), cut);
    d->timeline_choice->setCurrentText("1枚");  // 3:2 is shown whole
    EXPECT_EQ(d->timeline_warning->text(), "");
}

// A two-picture cell shows x 187.5 to 712.5 of the 900 shown; the 180 x 90
// mark is seen only in its left half. Only what is seen counts, the warning
// says whether all of it is gone, and it comes and goes on a line of its
// own: the dialog keeps its size, so nothing moves under the pointer.
TEST_F(PlacerDialogTest, TheTimelineWarningCountsTheSeenPixelsAndNeverResizesTheDialog) {
    auto d = open(20);
    d->show();
    d->timeline_choice->setCurrentText("2枚");
    QApplication::processEvents();
    // The size is taken with the mark at (0, 0), where a warning already shows. The first case
    // clears it and the next brings one back, so both changes are checked against the same size.
    const QSize size = d->size();
    const struct {
        double x;
        const char* warning;
    } cases[] = {
        {600, ""},                                        // only the transparent half crosses 712.5
        {650, "タイムラインでは透かしの一部が切れます"},  // seen to 740
        {720, "タイムラインでは透かし全体が隠れます"},
        {100, "タイムラインでは透かしの一部が切れます"},  // seen from 100 to 190, past 187.5
        {0, "タイムラインでは透かし全体が隠れます"},
    };
    for (const auto& c : cases) {
        d->move_watermark({c.x, 100});
        // A changed label resizes the dialog only once pending layout events have run; without
        // this the size check could pass too early.
        QApplication::processEvents();
        EXPECT_EQ(d->timeline_warning->text(), c.warning) << c.x;
        EXPECT_EQ(d->size(), size) << c.x;
    }
}

TEST_F(PlacerDialogTest, TheTimelineChoiceIsRememberedOnlyWithSettings) {
    TempDir dir;
    const auto path = dir / "config.json";
    orvane::save_config({{"wm_type", "image"}}, path);
    orvane::SettingsStore store(path);
    auto d = open(20, 70, 0, 0, nullptr, &store);
    d->timeline_choice->setCurrentText("3枚(右)");
    // The choice is written as soon as it is made, in a short form rather than the label shown.
    // Cancelling afterwards therefore does not undo it, and the next dialog opens with it.
    EXPECT_EQ(orvane::load_config(path).value()["x_timeline_layout"], "3r");
    d->cancel();
    EXPECT_EQ(open(20, 70, 0, 0, nullptr, &store)->timeline_choice->currentText(), "3枚(右)");

    const std::string before = read_bytes(path);
    open(20)->timeline_choice->setCurrentText("2枚");
    EXPECT_EQ(read_bytes(path), before);
}

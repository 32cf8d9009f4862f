// The crop dialog driven as a user drives it: mouse events on the canvas,
// keys, clicks on its controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <exception>
#include <stdexcept>
#include <string>
#include <variant>

#include "dialogs/crop/crop_dialog.h"
#include "dialogs/crop/effect_panel.h"
#include "imaging/decode.h"
#include "imaging/display_copy.h"
#include "imaging/png/writer.h"
#include "settings/config_values.h"
#include "settings/store.h"
#include "support/codec_fixtures.h"
#include "support/display_rect.h"
#include "support/fake_services.h"
#include "support/gui_input.h"
#include "support/image_fixtures.h"
#include "support/temp_dir.h"
#include "ui/digit_spin_box.h"
#include "ui/preview_canvas.h"

namespace fs = std::filesystem;
using namespace orvane;
using orvane::testing::Point;
using orvane::testing::position_at;
using orvane::testing::position_image;

namespace {

// Gives each test a folder of its own, recording services and a settings store, and opens dialogs
// on them. A dialog is handed the address of the store and the fake; the tests hold their dialogs
// in local variables, which are gone before the fixture's members are.
struct CropDialogTest : ::testing::Test {
    TempDir dir;
    FakeServices fake;
    std::optional<SettingsStore> store;

    // The pixels of position_image tell where they stand, and position_at reads that back, so a
    // test can prove which part of the picture a result came from. A size asked for twice reuses
    // the file.
    fs::path picture(int w, int h) {
        const fs::path path = dir / ("pic_" + std::to_string(w) + "x" + std::to_string(h) + ".png");
        if (!fs::exists(path)) save_png(position_image(w, h), path);
        return path;
    }
    // Returns without running the event loop, which leaves it to the caller which events the
    // dialog gets first: open() waits for exposure, open_on_stand_in() holds the timers back.
    std::unique_ptr<CropDialog> shown(const fs::path& path, const Config& record, const CropStart& start) {
        store.emplace(dir / "config.json", record);
        auto d = std::make_unique<CropDialog>(nullptr, path, &*store, fake, start);
        d->show();
        return d;
    }
    std::unique_ptr<CropDialog> open(const fs::path& path, const Config& record = Config::object(),
                                     const CropStart& start = {}) {
        auto d = shown(path, record, start);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    // Reads the file rather than the store, so a test sees what has reached the disk.
    Config saved() const { return Config::parse(read_bytes(dir / "config.json")); }

    // A progressive JPEG large enough to open on a quick stand-in; `cut`
    // ends it after its first scan.
    fs::path progressive(bool cut = false) {
        const fs::path path = dir / (cut ? "cut.jpg" : "photo.jpg");
        orvane::testing::save_progressive_jpeg(orvane::testing::photo_like(2000, 1300), path);
        if (cut) {
            const std::string bytes = read_bytes(path);
            // at(1) is the start of the second scan and throws if the fixture wrote only one, so a
            // cut file cannot pass for a whole one.
            write_bytes(path, bytes.substr(0, orvane::testing::scan_starts(bytes).at(1)));
        }
        return path;
    }
    // Shown and laid out without timers, which alone bring the display copy
    // in: the stand-in is still up.
    std::unique_ptr<CropDialog> open_on_stand_in(const fs::path& path, const Config& record = Config::object(),
                                                 const CropStart& start = {}) {
        auto d = shown(path, record, start);
        // Handling an event can post new ones, a layout request for instance, so one pass may
        // leave some waiting.
        for (int i = 0; i < 3; ++i) QApplication::processEvents(QEventLoop::X11ExcludeTimers);
        EXPECT_TRUE(d->showing_quick_copy());
        return d;
    }
};

bool refined(CropDialog& d) {
    return QTest::qWaitFor([&] { return !d.showing_quick_copy(); }, 20000);
}

// The canvas is a scroll area, which takes mouse events on its viewport; its coordinates are those
// of selection().
QWidget* viewport(CropDialog& d) { return d.canvas->viewport(); }

void press(CropDialog& d, QPoint p) { QTest::mousePress(viewport(d), Qt::LeftButton, {}, p); }
void move_to(CropDialog& d, QPoint p, Qt::KeyboardModifiers mods = {}) {
    // QTest::mouseMove has no argument for modifier keys; mouseEvent has one, which the Shift
    // drags need.
    QTest::mouseEvent(QTest::MouseMove, viewport(d), Qt::NoButton, mods, p);
}
void release(CropDialog& d, QPoint p) { QTest::mouseRelease(viewport(d), Qt::LeftButton, {}, p); }
void drag(CropDialog& d, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
    press(d, from);
    move_to(d, to, mods);
    release(d, to);
}

// The pointer passing over the canvas without a button.
void hover(CropDialog& d, QPoint p) {
    // Sent directly, so it has been handled when this returns and the cursor can be read at once.
    QMouseEvent event(QEvent::MouseMove, p, viewport(d)->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(d), &event);
}

// Picks a preset in the open list of the combo box with Return.
void choose_aspect(CropDialog& d, const QString& label) {
    const int index = d.aspect_box->findText(label);
    ASSERT_GE(index, 0) << label.toStdString();
    d.aspect_box->showPopup();
    QAbstractItemView* list = d.aspect_box->view();
    // Setting the row only marks it; Return in the open list makes the choice, as it does for a
    // user. A failed ASSERT leaves this helper and not the test that called it.
    list->setCurrentIndex(list->model()->index(index, 0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(d.aspect_box->currentText(), label);
}

void focus_on(CropDialog& d, QWidget* w) { show_with_focus_on(d, w); }

// Types into a spin box from scratch and presses Return there.
void type_into(CropDialog& d, DigitSpinBox* spin, const char* text) {
    focus_on(d, spin);
    // Emptying the field first lets an empty text stand for a field cleared and then committed.
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_Backspace);
    QTest::keyClicks(spin, text);
    QTest::keyClick(spin, Qt::Key_Return);
}

// Colours of a blurred or feathered preview, within a few levels.
bool near(const QColor& got, const QColor& want) {
    return std::abs(got.red() - want.red()) <= 3 && std::abs(got.green() - want.green()) <= 3 &&
           std::abs(got.blue() - want.blue()) <= 3;
}

// A result is one of three: an Image, a CropSkip when the picture is to stay uncropped, or
// monostate while nothing was decided, as after cancelling, a refused OK or a failed decode.
bool is_skip(const CropResult& r) { return std::holds_alternative<CropSkip>(r); }
bool is_none(const CropResult& r) { return std::holds_alternative<std::monostate>(r); }

Config mode_record(const char* mode) { return Config{{"crop_mode", mode}}; }

}  // namespace

TEST_F(CropDialogTest, ShowsThePictureScaledDownWithTheWholeCanvasSelected) {
    struct Case {
        int w, h;
        double scale;
        int disp_w, disp_h;
    };
    // The shown width is at most 900: 900 / 1800 = 0.5 and 900 / 3000 = 0.3. A smaller picture
    // stays at scale 1 and is not enlarged, down to a height of one pixel.
    for (const Case c : {Case{600, 400, 1, 600, 400}, Case{1800, 1200, 0.5, 900, 600}, Case{3000, 500, 0.3, 900, 150},
                         Case{40, 1, 1, 40, 1}}) {
        auto d = open(picture(c.w, c.h));
        EXPECT_DOUBLE_EQ(d->display_scale(), c.scale) << c.w;
        EXPECT_EQ(d->shown_size().w, c.disp_w) << c.w;
        EXPECT_EQ(d->shown_size().h, c.disp_h) << c.w;
        // The viewport is exactly as large as the shown picture, so the mouse positions in these
        // tests are display pixels with no offset.
        EXPECT_EQ(d->canvas->viewport()->size(), QSize(c.disp_w, c.disp_h));
        EXPECT_EQ(d->selection(), (DisplayRect{0, 0, double(c.disp_w), double(c.disp_h)}));
    }
}

// Trimming to everything without rounding or a border would change nothing, so no image is made.
// OK still leaves its last_ values, in picture pixels, unlike the skip button.
TEST_F(CropDialogTest, WholeCanvasOfAnOpenedPictureIsASkip) {
    auto d = open(picture(1800, 1200));
    EXPECT_EQ(d->windowTitle(), "トリミング — pic_1800x1200.png");
    EXPECT_EQ(d->aspect_box->currentText(), "元画像と同じ比率");
    EXPECT_EQ(d->aspect_box->count(), 9);
    EXPECT_EQ(d->selection_label->text(), "1800x1200  (約 3:2)");
    d->ok();
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(is_skip(d->result));
    EXPECT_EQ(d->last_rect, (Rect{0, 0, 1800, 1200}));
    EXPECT_EQ(d->last_aspect, "元画像と同じ比率");
    EXPECT_TRUE(d->last_blur_rects.empty());
}

// At scale 0.9 the 601 rows become 540.9, cut to 540. Mapped back by the scale alone, the full
// selection would lose the last row and count as a crop instead of a skip.
TEST_F(CropDialogTest, AWholeCanvasMapsToTheWholePictureWhereTheDisplayWasTruncated) {
    auto d = open(picture(1000, 601));  // shown at 900 x 540, which maps back to 600 rows
    EXPECT_EQ(d->shown_size().h, 540);
    d->ok();
    EXPECT_TRUE(is_skip(d->result));
    EXPECT_EQ(d->last_rect, (Rect{0, 0, 1000, 601}));
}

TEST_F(CropDialogTest, StartsFromAnEarlierOk) {
    const fs::path path = picture(1800, 1200);
    // An earlier range comes in picture pixels and is halved for the canvas, 200 to 100 and 700 to
    // 350. It stays 400 x 300 there although the preset named with it is square.
    auto d = open(path, Config::object(), {Rect{200, 100, 1000, 700}, "1:1 (正方形)", {}});
    EXPECT_EQ(d->selection(), (DisplayRect{100, 50, 500, 350}));  // the preset is not applied to it
    EXPECT_EQ(d->aspect_box->currentText(), "1:1 (正方形)");

    // The range is 9 pixels wide, 4.5 on the canvas, too thin to start from, and "1:1" is not the
    // full label of a preset: both fall back to their defaults.
    auto narrow = open(path, Config::object(), {Rect{200, 100, 209, 700}, "1:1", {}});
    EXPECT_EQ(narrow->selection(), (DisplayRect{0, 0, 900, 600}));
    EXPECT_EQ(narrow->aspect_box->currentText(), "元画像と同じ比率");
}

TEST_F(CropDialogTest, CursorFollowsWhatAPressWouldGrab) {
    auto d = open(picture(600, 400), Config::object(), {Rect{100, 100, 400, 300}, {}, {}});
    struct Case {
        QPoint p;
        Qt::CursorShape shape;
    };
    // The selection runs from (100, 100) to (400, 300). A corner is still caught 15 px off on both
    // axes; beside an edge the move zone ends after 10 px, so x = 90 moves and x = 89 would draw a
    // new range.
    for (const Case c : {Case{{85, 85}, Qt::SizeFDiagCursor}, Case{{400, 300}, Qt::SizeFDiagCursor},
                         Case{{410, 95}, Qt::SizeBDiagCursor}, Case{{95, 305}, Qt::SizeBDiagCursor},
                         Case{{90, 200}, Qt::SizeAllCursor}, Case{{89, 200}, Qt::CrossCursor}}) {
        hover(*d, c.p);
        EXPECT_EQ(viewport(*d)->cursor().shape(), c.shape) << c.p.x() << "," << c.p.y();
    }
}

TEST_F(CropDialogTest, CornerDragWithAPresetFromBelowTheAnchor) {
    auto d = open(picture(600, 400), Config::object(), {Rect{100, 100, 260, 190}, "16:9 (横)", {}});
    press(*d, {260, 190});
    move_to(*d, {100, 250});  // held 5 px right of the anchor, then 16/9 of the height
    expect_rect_near(d->selection(), {100, 100, 100 + 150 * 16.0 / 9, 250});
    // 290 px of height ask for 515.6 of width, which would end at 615.6. The width is cut at 600
    // and the height stays, so the ratio gives way at the edge.
    move_to(*d, {100, 390});  // the right edge stops at the canvas
    expect_rect_near(d->selection(), {100, 100, 600, 390});
    release(*d, {100, 390});

    auto free = open(picture(600, 400), Config::object(), {Rect{100, 100, 260, 190}, "自由", {}});
    // Pressed 2 px off the corner at (260, 190), which then goes to the pointer itself: 250 and
    // not 252. Without a ratio the width just stops at its minimum of 5.
    drag(*free, {262, 188}, {100, 250});
    EXPECT_EQ(free->selection(), (DisplayRect{100, 100, 105, 250}));
}

TEST_F(CropDialogTest, TheSecondPressOfADoubleClickDragsToo) {
    auto d = open(picture(600, 400), Config::object(), {Rect{100, 100, 300, 200}, "自由", {}});
    // What a quick double click on a corner delivers: press, release, then a
    // double-click event in place of the second press.
    QTest::mouseClick(viewport(*d), Qt::LeftButton, {}, {300, 200});
    QTest::mouseDClick(viewport(*d), Qt::LeftButton, {}, {300, 200});
    move_to(*d, {350, 260});
    release(*d, {350, 260});
    EXPECT_EQ(d->selection(), (DisplayRect{100, 100, 350, 260}));
}

TEST_F(CropDialogTest, ShiftKeepsTheCurrentRatioEvenWhenFree) {
    auto d = open(picture(600, 400), Config::object(), {Rect{100, 100, 300, 200}, "自由", {}});
    // The ratio is 200 : 100. The pointer gives 300 x 120; 300 of width ask for 150 of height,
    // more than the pointer's 120, so the height follows to 250. The preset stays free, and the
    // next drag without Shift ends right at the pointer.
    drag(*d, {300, 200}, {400, 220}, Qt::ShiftModifier);
    EXPECT_EQ(d->selection(), (DisplayRect{100, 100, 400, 250}));
    drag(*d, {400, 250}, {450, 260});
    EXPECT_EQ(d->selection(), (DisplayRect{100, 100, 450, 260}));
}

TEST_F(CropDialogTest, NewRanges) {
    auto d = open(picture(1800, 1200), Config::object(), {Rect{200, 200, 600, 600}, "自由", {}});
    // A click outside, moving no more than 10 px, changes nothing.
    drag(*d, {600, 400}, {610, 390});
    EXPECT_EQ(d->selection(), (DisplayRect{100, 100, 300, 300}));
    // Drawn from bottom right to top left, it reads as the same rectangle.
    drag(*d, {700, 500}, {500, 350});
    EXPECT_EQ(d->selection(), (DisplayRect{500, 350, 700, 500}));
    // The label counts picture pixels: 200 x 150 on the canvas at scale 0.5.
    EXPECT_EQ(d->selection_label->text(), "400x300  (約 4:3)");
    drag(*d, {600, 420}, {610, 430});  // a move
    EXPECT_EQ(d->selection(), (DisplayRect{510, 360, 710, 510}));
    drag(*d, {712, 512}, {800, 550});  // its bottom-right corner
    EXPECT_EQ(d->selection(), (DisplayRect{510, 360, 800, 550}));
}

TEST_F(CropDialogTest, ANewRangeUnderFivePixelsResetsWithThePreset) {
    auto d = open(picture(1800, 1200), Config::object(), {Rect{200, 200, 600, 600}, "1:1 (正方形)", {}});
    // Pressed 4 px from the right edge and dragged past it: 1:1 would be 40 wide, the edge keeps it at 4.
    press(*d, {896, 300});
    move_to(*d, {950, 340});
    EXPECT_EQ(d->selection(), (DisplayRect{896, 300, 900, 340}));
    release(*d, {950, 340});
    // Moved more than 10 px, this was a drawn range and not a stray click, so the old selection
    // does not come back. Being 4 px wide, it is replaced by the largest centred square: 600 high,
    // from (900 - 600) / 2 = 150.
    EXPECT_EQ(d->selection(), (DisplayRect{150, 0, 750, 600}));
}

TEST_F(CropDialogTest, ArrowKeysNudgeAndStopAtTheEdges) {
    auto d = open(picture(600, 400), Config::object(), {Rect{100, 100, 300, 200}, {}, {}});
    QTest::keyClick(d.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(d->selection(), (DisplayRect{90, 100, 290, 200}));
    QTest::keyClick(d.get(), Qt::Key_Down);
    EXPECT_EQ(d->selection(), (DisplayRect{90, 101, 290, 201}));
    // 120 px asked for with 90 left: the rectangle stops at 0 and keeps its width of 200, where
    // clamping each edge by itself would squeeze it.
    for (int i = 0; i < 12; ++i) QTest::keyClick(d.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(d->selection(), (DisplayRect{0, 101, 200, 201}));
    for (int i = 0; i < 25; ++i) QTest::keyClick(d.get(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(d->selection(), (DisplayRect{0, 0, 200, 100}));
    // Wherever the focus is: the combo box does not take them.
    focus_on(*d, d->aspect_box);
    QTest::keyClick(d->aspect_box, Qt::Key_Right);
    QTest::keyClick(d->aspect_box, Qt::Key_Down);
    EXPECT_EQ(d->selection(), (DisplayRect{1, 1, 201, 101}));
    EXPECT_EQ(d->aspect_box->currentText(), "元画像と同じ比率");
    // The open list is a window of its own: there the arrows move through the presets.
    d->aspect_box->showPopup();
    QTest::keyClick(d->aspect_box->view(), Qt::Key_Down);
    EXPECT_EQ(d->selection(), (DisplayRect{1, 1, 201, 101}));
    EXPECT_EQ(d->aspect_box->view()->currentIndex().row(), 2);
    d->aspect_box->hidePopup();

    auto whole = open(picture(600, 400));
    // A selection as large as the canvas has no room to move and must not be cut.
    QTest::keyClick(whole.get(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(whole->selection(), (DisplayRect{0, 0, 600, 400}));
}

TEST_F(CropDialogTest, PresetChoiceAndReset) {
    auto d = open(picture(1800, 1200));
    choose_aspect(*d, "1:1 (正方形)");
    EXPECT_EQ(d->selection(), (DisplayRect{150, 0, 750, 600}));
    EXPECT_EQ(d->selection_label->text(), "1200x1200  (約 1:1)");
    choose_aspect(*d, "自由");
    EXPECT_EQ(d->selection(), (DisplayRect{150, 0, 750, 600}));
    d->reset_button->click();
    EXPECT_EQ(d->selection(), (DisplayRect{0, 0, 900, 600}));
    choose_aspect(*d, "16:9 (横)");
    d->reset_button->click();
    // 900 px of width at 16:9 are 506.25 high, leaving (600 - 506.25) / 2 = 46.875 above. Canvas
    // coordinates keep the fraction; rounding comes with the mapping to picture pixels.
    EXPECT_EQ(d->selection(), (DisplayRect{0, 46.875, 900, 553.125}));
}

TEST_F(CropDialogTest, OkMapsTheSelectionToImagePixels) {
    auto d = open(picture(3000, 500));  // scale 0.3, a 900 x 150 canvas
    choose_aspect(*d, "自由");
    // The canvas is fully selected, which leaves no free spot to draw a new range from; the two
    // corners are pulled in one after the other.
    drag(*d, {1, 1}, {100, 50});
    drag(*d, {899, 149}, {400, 120});
    ASSERT_EQ(d->selection(), (DisplayRect{100, 50, 400, 120}));
    QTest::mouseClick(viewport(*d), Qt::RightButton, {}, {250, 80});  // a right click is OK
    ASSERT_FALSE(d->isVisible());
    // Divided by 0.3 and rounded to the nearest pixel: 100 gives 333.3, 50 gives 166.7, 400 gives
    // 1333.3 and 120 gives 400. Right and bottom are exclusive, so the last pixel is (1332, 399).
    EXPECT_EQ(d->last_rect, (Rect{333, 167, 1333, 400}));
    EXPECT_EQ(d->last_aspect, "自由");
    const Image* img = std::get_if<Image>(&d->result);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width(), 1000);
    EXPECT_EQ(img->height(), 233);
    EXPECT_EQ(position_at(*img, 0, 0), (Point{333, 167}));
    EXPECT_EQ(position_at(*img, 999, 232), (Point{1332, 399}));
}

TEST_F(CropDialogTest, ARangeUnderTwoImagePixelsIsRefused) {
    // One pixel of width can never reach the two that OK asks for, even with everything selected.
    // The record holds one unrelated key to show at the end that the refused OK added nothing to
    // it.
    auto d = open(picture(1, 50), Config{{"window_geometry", "480x320+0+0"}});
    d->ok();
    EXPECT_EQ(fake.prompts, QStringList{"error|エラー|範囲が小さすぎます"});
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(is_none(d->result));
    EXPECT_FALSE(d->last_rect);
    EXPECT_FALSE(d->last_aspect);
    EXPECT_EQ(*store->record(), (Config{{"window_geometry", "480x320+0+0"}}));
}

TEST_F(CropDialogTest, ReturnConfirmsExceptInTheComboBoxAndSpinBoxes) {
    auto d = open(picture(600, 400));
    focus_on(*d, d->aspect_box);
    QTest::keyClick(d->aspect_box, Qt::Key_Return);
    EXPECT_TRUE(d->isVisible());
    focus_on(*d, d->panel->radius_spin);
    QTest::keyClick(d->panel->radius_spin, Qt::Key_Return);
    EXPECT_TRUE(d->isVisible());
    focus_on(*d, d->skip_button);
    QTest::keyClick(d->skip_button, Qt::Key_Return);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(is_skip(d->result));  // OK on the whole picture, not the skip button
    // Both ways end in a skip, but only OK leaves a last_rect.
    EXPECT_TRUE(d->last_rect);
}

TEST_F(CropDialogTest, SkipAndCancelLeaveNoLastValuesAndTheSettingsAsTheyWere) {
    const Config record = mode_record("soft");
    for (const bool cancel : {false, true}) {
        auto d = open(picture(600, 400), record);
        // A change the dialog has to forget: the file must still say soft after either way out.
        d->panel->mode_buttons[3]->click();
        cancel ? QTest::keyClick(d.get(), Qt::Key_Escape) : d->skip_button->click();
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(is_skip(d->result), !cancel);
        EXPECT_EQ(is_none(d->result), cancel);
        EXPECT_FALSE(d->last_rect);
        EXPECT_EQ(saved()["crop_mode"], "soft");
        EXPECT_TRUE(saved().contains("crop_window_pos"));  // the place is saved on every close
    }
}

// The exact return to a place is tested on a real desktop (tests/desktop);
// the test platform's 800 x 600 screen leaves the dialog no room to move.
TEST_F(CropDialogTest, ComesBackWhereItWasLeftKeptOnTheScreen) {
    // Places are kept as "+x+y", so this one is x = -40, y = -5, above and left of the screen.
    auto d = open(picture(600, 400), Config{{"crop_window_pos", "+-40+-5"}});  // a place the rule accepts
    EXPECT_EQ(d->pos(), QPoint(0, 0));
    d->move(70, 90);
    d->reject();
    EXPECT_EQ(saved()["crop_window_pos"], "+70+90");
}

TEST_F(CropDialogTest, OkWritesTheElevenKeysInOrderAndTheFileAtClose) {
    auto d = open(picture(600, 400), Config{{"wm_type", "none"}, {"blur_radius", 12.5}});
    d->panel->mode_buttons[2]->click();
    d->panel->border_check->click();
    d->ok();
    const Config file = saved();
    std::vector<std::string> keys;
    for (auto it = file.begin(); it != file.end(); ++it) keys.push_back(it.key());
    // Keys already in the record keep their place, so blur_radius stays second though OK writes
    // it; the other ten follow in writing order. crop_window_pos comes last, being added as the
    // dialog closes.
    EXPECT_EQ(keys, (std::vector<std::string>{"wm_type", "blur_radius", "crop_mode", "feather_pct", "soft_color",
                                              "soft_opacity", "round_corners_enabled", "round_corners_radius_pct",
                                              "border_enabled", "border_color", "border_width_pct", "border_outset",
                                              "crop_window_pos"}));
    EXPECT_EQ(file["crop_mode"], "soft_blur");
    EXPECT_EQ(file["blur_radius"], 12.5);  // the fraction stays: the spin box never changed it
    EXPECT_TRUE(file["blur_radius"].is_number_float());
    EXPECT_TRUE(file["feather_pct"].is_number_float());
    EXPECT_EQ(file["border_enabled"], true);
    EXPECT_EQ(file["border_outset"], false);
}

TEST_F(CropDialogTest, AnUnknownModeTrimsAndIsWrittenBackUnchanged) {
    auto d = open(picture(600, 400), mode_record("sepia"), {Rect{100, 100, 300, 200}, {}, {}});
    for (QRadioButton* b : d->panel->mode_buttons) EXPECT_FALSE(b->isChecked());
    EffectPanel& p = *d->panel;
    EXPECT_FALSE(p.blur_group->isVisible() || p.feather_group->isVisible() || p.color_group->isVisible() ||
                 p.multi_group->isVisible());
    EXPECT_TRUE(p.round_group->isVisible() && p.border_group->isVisible());
    EXPECT_EQ(d->overlay().cover_items().size(), 4u);  // black bands as in trimming
    d->ok();
    EXPECT_EQ(saved()["crop_mode"], "sepia");
    ASSERT_TRUE(std::holds_alternative<Image>(d->result));
    EXPECT_EQ(std::get<Image>(d->result).width(), 200);
}

TEST_F(CropDialogTest, GroupsPerMode) {
    auto d = open(picture(600, 400));
    EffectPanel& p = *d->panel;
    struct Case {
        int button;
        bool blur, feather, color, multi;
    };
    // Button 1 fades to a colour, 2 into a blur, 3 blurs regions, 0 trims. Trimming comes last,
    // after groups have been shown, so that it has something to hide.
    for (const Case c : {Case{1, false, true, true, false}, Case{2, true, true, false, false},
                         Case{3, true, true, false, true}, Case{0, false, false, false, false}}) {
        p.mode_buttons[c.button]->click();
        EXPECT_EQ(p.blur_group->isVisible(), c.blur) << c.button;
        EXPECT_EQ(p.feather_group->isVisible(), c.feather) << c.button;
        EXPECT_EQ(p.color_group->isVisible(), c.color) << c.button;
        EXPECT_EQ(p.multi_group->isVisible(), c.multi) << c.button;
        EXPECT_TRUE(p.round_group->isVisible() && p.border_group->isVisible()) << c.button;
    }
}

TEST_F(CropDialogTest, StoredBlurRegions) {
    auto d = open(picture(1800, 1200), mode_record("blur"), {{}, "自由", {}});
    // The number counts the selection being edited along with the stored regions, so it starts at
    // 1 and is one more than stored_blurs() holds.
    EXPECT_EQ(d->panel->multi_count_label->text(), "(1個)");
    drag(*d, {899, 599}, {300, 200});  // the whole canvas shrinks to the first region
    drag(*d, {500, 300}, {600, 400});  // a new range keeps the first
    drag(*d, {700, 100}, {800, 250});  // and the next the second
    EXPECT_EQ(d->stored_blurs(), (std::vector<DisplayRect>{{0, 0, 300, 200}, {500, 300, 600, 400}}));
    EXPECT_EQ(d->panel->multi_count_label->text(), "(3個)");
    EXPECT_EQ(d->overlay().stored_items().size(), 2u);

    // Removing drops the current selection and takes the newest stored region in its place. With
    // none stored, the selection goes back to the whole canvas and the count stays at 1.
    d->panel->remove_last_button->click();
    EXPECT_EQ(d->selection(), (DisplayRect{500, 300, 600, 400}));
    EXPECT_EQ(d->panel->multi_count_label->text(), "(2個)");
    d->panel->remove_last_button->click();
    EXPECT_EQ(d->selection(), (DisplayRect{0, 0, 300, 200}));
    EXPECT_EQ(d->panel->multi_count_label->text(), "(1個)");
    d->panel->remove_last_button->click();
    EXPECT_EQ(d->selection(), (DisplayRect{0, 0, 900, 600}));
    EXPECT_EQ(d->panel->multi_count_label->text(), "(1個)");
}

TEST_F(CropDialogTest, BlurRegionsReachTheResultAndLeaveWithTheMode) {
    auto d = open(picture(1800, 1200), mode_record("blur"), {Rect{0, 0, 600, 400}, "自由", {Rect{1000, 800, 1400, 1000}}});
    EXPECT_EQ(d->stored_blurs(), (std::vector<DisplayRect>{{500, 400, 700, 500}}));
    EXPECT_EQ(d->panel->multi_count_label->text(), "(2個)");
    drag(*d, {600, 100}, {700, 200});
    d->ok();
    // Drawing a new range stored the old selection behind the region given at the start, so the
    // order is that of drawing. The range still being edited is not in the list; it goes to
    // last_rect.
    EXPECT_EQ(d->last_blur_rects, (std::vector<Rect>{{1000, 800, 1400, 1000}, {0, 0, 600, 400}}));
    EXPECT_EQ(d->last_rect, (Rect{1200, 200, 1400, 400}));

    auto switched = open(picture(1800, 1200), mode_record("blur"), {Rect{0, 0, 600, 400}, "自由", {Rect{1000, 800, 1400, 1000}}});
    // Leaving the blur mode throws the stored regions away, and coming back does not restore them;
    // the current selection is the one counted.
    switched->panel->mode_buttons[1]->click();
    switched->panel->mode_buttons[3]->click();
    EXPECT_TRUE(switched->stored_blurs().empty());
    EXPECT_TRUE(switched->overlay().stored_items().empty());
    EXPECT_EQ(switched->panel->multi_count_label->text(), "(1個)");
}

TEST_F(CropDialogTest, SpinBoxesClampOnCommitAndRefuseLetters) {
    auto d = open(picture(600, 400), mode_record("blur"));
    DigitSpinBox* blur = d->panel->blur_spin;
    EXPECT_EQ(blur->text(), "40");
    // Typing may run past the limits of 5 and 150; Return brings the value back to the nearer one.
    type_into(*d, blur, "200");
    EXPECT_EQ(blur->text(), "150");
    EXPECT_EQ(d->panel->state().blur_radius, 150);
    type_into(*d, blur, "0");
    EXPECT_EQ(blur->text(), "5");
    EXPECT_EQ(d->panel->state().blur_radius, 5);
    type_into(*d, blur, "7");  // not snapped to the step
    EXPECT_EQ(d->panel->state().blur_radius, 7);
    // Steps are 5 wide and start from the value itself, 7 to 12, with no Return needed; 148 stops
    // at 150.
    blur->stepUp();  // as a click on its up arrow
    EXPECT_EQ(blur->text(), "12");
    EXPECT_EQ(d->panel->state().blur_radius, 12);
    type_into(*d, blur, "148");
    blur->stepUp();
    EXPECT_EQ(d->panel->state().blur_radius, 150);
    type_into(*d, blur, "7");
    QTest::keyClicks(blur, "x-");
    EXPECT_EQ(blur->text(), "7");
    type_into(*d, blur, "");
    // An empty field gives no number: it stays blank and the state keeps the last good value.
    EXPECT_EQ(blur->text(), "");
    EXPECT_EQ(d->panel->state().blur_radius, 7);
    // Focus leaving commits too.
    type_into(*d, d->panel->feather_spin, "");
    QTest::keyClicks(d->panel->feather_spin, "99");
    focus_on(*d, blur);
    EXPECT_EQ(d->panel->feather_spin->text(), "30");
    EXPECT_EQ(d->panel->state().feather_pct, 30);
    EXPECT_TRUE(d->isVisible());
}

TEST_F(CropDialogTest, TheTransparencyHintFollowsTrimAndTheRoundingBox) {
    auto d = open(picture(600, 400), Config{{"round_corners_radius_pct", 0}});
    EffectPanel& p = *d->panel;
    EXPECT_FALSE(p.round_hint->isVisible());
    p.round_check->click();
    EXPECT_TRUE(p.round_hint->isVisible());  // also at radius 0
    p.mode_buttons[1]->click();
    EXPECT_FALSE(p.round_hint->isVisible());
    p.mode_buttons[0]->click();
    EXPECT_TRUE(p.round_hint->isVisible());
    p.round_check->click();
    EXPECT_FALSE(p.round_hint->isVisible());
}

TEST_F(CropDialogTest, RoundingZeroStillTrimsAndDrawsSquare) {
    auto d = open(picture(600, 400), Config{{"round_corners_enabled", true}, {"round_corners_radius_pct", 0}});
    EXPECT_EQ(d->overlay().selection_items().size(), 1u);  // the dashed rectangle
    EXPECT_TRUE(d->overlay().cover_items().empty());        // no bands: the selection is the whole canvas
    // The same full selection without the rounding box would be a skip; the box alone makes OK
    // produce an image.
    d->ok();
    ASSERT_TRUE(std::holds_alternative<Image>(d->result));
    EXPECT_EQ(std::get<Image>(d->result).width(), 600);
}

TEST_F(CropDialogTest, RoundedOutlinesAndTheBorderPreview) {
    auto d = open(picture(600, 400), Config{{"round_corners_enabled", true}, {"border_width_pct", 2}},
                  {Rect{100, 50, 500, 350}, {}, {}});
    EXPECT_EQ(d->overlay().selection_items().size(), 8u);  // four dashed sides, four arcs
    EXPECT_EQ(d->overlay().cover_items().size(), 1u);      // the rounded cover
    EXPECT_TRUE(d->overlay().border_items().empty());
    d->panel->border_check->click();
    ASSERT_EQ(d->overlay().border_items().size(), 8u);
    auto top = [&] { return qgraphicsitem_cast<QGraphicsLineItem*>(d->overlay().border_items()[0]); };
    ASSERT_TRUE(top());
    // 2 % of the 300 px short side is 6, and the pen is centred 3 px inside the selection's edges.
    // The straight part stops 21 short at each end, the corner radius of 24 less those 3; outside,
    // the frame lies 3 px beyond and the radius is 27.
    EXPECT_EQ(top()->line(), QLineF(103 + 21, 53, 497 - 21, 53));
    EXPECT_EQ(top()->pen().width(), 6);
    d->panel->border_outside->click();
    ASSERT_TRUE(top());
    EXPECT_EQ(top()->line(), QLineF(97 + 27, 47, 503 - 27, 47));
}

TEST_F(CropDialogTest, BorderChangesWhileSwitchedOffRedrawNothing) {
    fake.picks = {"#00ff00"};
    auto d = open(picture(600, 400), mode_record("soft"));
    // Uses up the preview scheduled at opening, so that a pending one later can only come from a
    // redraw made since.
    d->render_effect_preview();
    // In an effect mode every redraw schedules the preview again.
    d->panel->pick_border_button->click();
    type_into(*d, d->panel->border_width_spin, "5");
    d->panel->border_outside->click();
    EXPECT_FALSE(d->preview_pending());
    EXPECT_EQ(d->panel->state().border_color, "#00ff00");
    EXPECT_EQ(fake.picker_calls, QStringList{"縁取りの色|#ffffff"});
    d->panel->border_check->click();
    EXPECT_TRUE(d->preview_pending());
    ASSERT_EQ(d->overlay().border_items().size(), 1u);
    const auto* frame = qgraphicsitem_cast<QGraphicsRectItem*>(d->overlay().border_items()[0]);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pen().color(), QColor("#00ff00"));
    // 5 % of the whole picture's 400 px short side; an effect keeps the whole
    // picture and the frame goes around all of it, drawn inside its edges.
    EXPECT_EQ(frame->pen().width(), 20);
    // A 20 px pen centred 10 px from the edge just fills the outer 20 px, although the frame was
    // set to lie outside.
    EXPECT_EQ(frame->rect(), QRectF(10, 10, 580, 380));
}

TEST_F(CropDialogTest, TrimWithRoundingAndAnOutsideBorder) {
    auto d = open(picture(600, 400), Config{{"round_corners_enabled", true}, {"border_enabled", true}},
                  {Rect{100, 50, 500, 350}, {}, {}});
    d->panel->border_outside->click();
    d->ok();
    const Image* img = std::get_if<Image>(&d->result);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width(), 400 + 2 * 6);
    EXPECT_EQ(img->height(), 300 + 2 * 6);
    // (0, 0) lies outside the rounded corner and is transparent; (206, 2) is in the middle of the
    // top frame. A cropped pixel moves by the 6 px of the frame: (200, 150) of the selection is
    // (300, 200) of the picture.
    EXPECT_EQ(img->at(0, 0)[3], 0);
    EXPECT_EQ(img->at(206, 2)[3], 255);
    EXPECT_EQ(position_at(*img, 6 + 200, 6 + 150), (Point{300, 200}));
}

TEST_F(CropDialogTest, LivePreviewAfterChangesPause) {
    auto d = open(picture(600, 400), mode_record("soft"), {Rect{200, 100, 400, 300}, {}, {}});
    EXPECT_TRUE(d->preview_pending());
    // Waits for the dialog's own timer this once; the checks below render by hand and need no
    // wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->overlay().preview() != nullptr; }, 2000));
    auto faded = [&] { return d->overlay().preview()->pixmap().toImage().pixelColor(10, 10); };
    EXPECT_TRUE(near(faded(), Qt::white));  // opacity 100 %, far from the selection

    fake.picks = {"#ff0000"};
    d->panel->pick_soft_button->click();
    EXPECT_EQ(fake.picker_calls, QStringList{"フェード色|#ffffff"});
    EXPECT_TRUE(d->preview_pending());
    d->render_effect_preview();
    EXPECT_TRUE(near(faded(), Qt::red));
    d->panel->reset_soft_button->click();
    d->render_effect_preview();
    EXPECT_TRUE(near(faded(), Qt::white));

    d->panel->mode_buttons[0]->click();  // trimming shows no preview
    EXPECT_EQ(d->overlay().preview(), nullptr);
}

TEST_F(CropDialogTest, BlurOverTheWholeCanvasShowsNoPreviewAndSkips) {
    auto d = open(picture(1800, 1200), mode_record("blur"));
    // Rendering is asked for directly, so the missing preview is a decision and not a timer still
    // running.
    d->render_effect_preview();
    EXPECT_EQ(d->overlay().preview(), nullptr);
    d->ok();
    EXPECT_TRUE(is_skip(d->result));
}

// A large progressive JPEG opens on a quick stand-in; the display copy of the
// full decode takes its place at the same size, and nothing else changes:
// the dialog, the canvas and a selection being drawn stay as they were.
TEST_F(CropDialogTest, TheDisplayCopyTakesTheStandInsPlaceAndNothingMoves) {
    const fs::path path = progressive();
    auto d = open_on_stand_in(path, Config::object(), {Rect{200, 200, 600, 600}, "自由", {}});
    ASSERT_EQ(d->canvas->size(), QSize(900, 585));
    const QImage stand_in = d->canvas->picture()->pixmap().toImage();
    const QRect canvas_place(d->canvas->mapTo(d.get(), QPoint(0, 0)), d->canvas->size());
    const QSize dialog_size = d->size();
    // The button stays down while the picture is exchanged, and the drag goes on afterwards from
    // the same anchor at (700, 500).
    press(*d, {700, 500});  // a new range
    move_to(*d, {500, 350});
    const DisplayRect drawn = d->selection();
    ASSERT_EQ(drawn, (DisplayRect{500, 350, 700, 500}));

    ASSERT_TRUE(refined(*d));
    const QImage shown = d->canvas->picture()->pixmap().toImage();
    EXPECT_EQ(shown.size(), stand_in.size());
    // If the two looked alike, the rest could not tell whether the exchange had happened.
    EXPECT_NE(shown, stand_in);
    const Image display_copy = display_copy_of(load_image(path), CropDialog::MAX_W, CropDialog::MAX_H);
    // Compared pixel for pixel with a display copy made here from a full decode of the same file.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGBA8888), to_qimage(display_copy));
    EXPECT_EQ(QRect(d->canvas->mapTo(d.get(), QPoint(0, 0)), d->canvas->size()), canvas_place);
    EXPECT_EQ(d->size(), dialog_size);
    EXPECT_EQ(d->selection(), drawn);
    move_to(*d, {450, 300});
    release(*d, {450, 300});
    EXPECT_EQ(d->selection(), (DisplayRect{450, 300, 700, 500}));
}

// An effect preview made from the stand-in is made again from the display
// copy: inside the selection it shows the picture itself.
TEST_F(CropDialogTest, AnEffectPreviewIsMadeAgainFromTheDisplayCopy) {
    auto d = open_on_stand_in(progressive(), mode_record("soft_blur"), {Rect{500, 300, 1500, 1000}, {}, {}});
    d->render_effect_preview();
    ASSERT_NE(d->overlay().preview(), nullptr);
    // Near the centre of the selection, which covers (225, 135) to (675, 450) on the canvas, and
    // so far from the feathered edge.
    const QPoint middle(450, 290);
    const auto preview_at = [&] { return d->overlay().preview()->pixmap().toImage().pixelColor(middle); };
    const auto picture_at = [&] { return d->canvas->picture()->pixmap().toImage().pixelColor(middle); };
    EXPECT_EQ(preview_at(), picture_at());
    const QColor on_stand_in = preview_at();

    ASSERT_TRUE(refined(*d));
    // The exchange itself schedules the preview again; nobody touched a control.
    EXPECT_TRUE(d->preview_pending());
    d->render_effect_preview();
    EXPECT_EQ(preview_at(), picture_at());
    EXPECT_NE(preview_at(), on_stand_in);
}

// A file that breaks after its first scan shows its stand-in; when the full
// decode refuses it, the dialog closes with the decode's error for its caller
// to report, as if it had not opened: at once, or when OK or スキップ comes
// first and waits for the decode. Nothing is shown in the dialog.
TEST_F(CropDialogTest, APictureBrokenAfterItsFirstScanClosesTheDialogWithTheDecodeError) {
    const fs::path path = progressive(true);
    std::string refused;
    // The reference is what load_image says of the same file, so the test does not depend on the
    // wording.
    try {
        load_image(path);
    } catch (const std::runtime_error& e) {
        refused = e.what();
    }
    ASSERT_FALSE(refused.empty());
    for (const char* action : {"wait", "ok", "skip"}) {
        auto d = open_on_stand_in(path);
        if (action == std::string("ok")) d->ok();
        if (action == std::string("skip")) d->skip();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !d->isVisible(); }, 20000)) << action;
        EXPECT_TRUE(is_none(d->result)) << action;
        EXPECT_FALSE(d->last_rect) << action;
        // A null exception_ptr must not be rethrown, so this check has to stop the test.
        ASSERT_TRUE(d->failure) << action;
        try {
            std::rethrow_exception(d->failure);
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), refused) << action;
        }
    }
    EXPECT_TRUE(fake.prompts.isEmpty()) << fake.prompts.join("; ").toStdString();
}

// Where the windows land on a real X desktop with a window manager, whose
// frames (title bar included) an offscreen test cannot see. Run by
// tests/desktop/run.sh on the screens of laptops less their task bars
// (1366 x 728; 1920 x 1080 at 150 %), with Xvfb and openbox; skipped
// everywhere else.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLayout>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <optional>
#include <vector>

#include "app/app.h"
#include "app/main_window.h"
#include "dialogs/crop/crop_dialog.h"
#include "dialogs/crop/effect_panel.h"
#include "dialogs/placer/placer_dialog.h"
#include "dialogs/placer/style_panel.h"
#include "dialogs/settings/settings_dialog.h"
#include "settings/config.h"
#include "settings/store.h"
#include "support/fake_services.h"
#include "support/image_fixtures.h"
#include "support/temp_dir.h"

using orvane::Config;
using orvane::SettingsStore;

namespace {

// Where the placement dialog starts on a record without a placement.
orvane::Placement start_place() { return {orvane::Anchor::Custom, 0.75, 0.85, 20, 70, {}, {}}; }

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The window's frame as the window manager has drawn it: the client area
// where the X server has it, grown by _NET_FRAME_EXTENTS.
std::optional<QRect> frame_of(const QWidget& w) {
    const QString id = QString::number(w.winId());
    const auto extents = QRegularExpression(R"(= (\d+), (\d+), (\d+), (\d+))")
                             .match(run("xprop", {"-id", id, "_NET_FRAME_EXTENTS"}));
    const QString info = run("xwininfo", {"-id", id});
    const auto x = QRegularExpression(R"(Absolute upper-left X:\s+(-?\d+))").match(info);
    const auto y = QRegularExpression(R"(Absolute upper-left Y:\s+(-?\d+))").match(info);
    const auto width = QRegularExpression(R"(Width:\s+(\d+))").match(info);
    const auto height = QRegularExpression(R"(Height:\s+(\d+))").match(info);
    if (!extents.hasMatch() || !x.hasMatch() || !width.hasMatch()) return std::nullopt;
    const int left = extents.captured(1).toInt(), right = extents.captured(2).toInt();
    const int top = extents.captured(3).toInt(), bottom = extents.captured(4).toInt();
    const QRect client(x.captured(1).toInt(), y.captured(1).toInt(), width.captured(1).toInt(),
                       height.captured(1).toInt());
    return client.adjusted(-left, -top, right, bottom);
}

// X reports device pixels; Qt's screens are in logical ones.
QRect available_in_device_pixels() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect a = screen->availableGeometry();
    const qreal r = screen->devicePixelRatio();
    return QRect(qRound(a.x() * r), qRound(a.y() * r), qRound(a.width() * r), qRound(a.height() * r));
}

// Shows the window and waits until the window manager has framed it and
// the frame stopped moving; every frame read on the way goes to `seen`.
QRect shown_frame(QWidget& w, std::vector<QRect>* seen = nullptr) {
    w.show();
    std::optional<QRect> frame, last;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            last = frame;
            frame = frame_of(w);
            if (frame && seen) seen->push_back(*frame);
            return frame && last && *frame == *last && w.isVisible();
        },
        15000));
    QTest::qWait(100);
    return frame_of(w).value_or(QRect());
}

void expect_on_screen(const QRect& frame, const char* what) {
    const QRect area = available_in_device_pixels();
    EXPECT_TRUE(area.contains(frame)) << what << ": frame " << frame.x() << "," << frame.y() << " " << frame.width()
                                      << "x" << frame.height() << " on " << area.width() << "x" << area.height();
}

void expect_near(const QPoint& a, const QPoint& b, const char* what) {
    EXPECT_LE((a - b).manhattanLength(), 2) << what << ": " << a.x() << "," << a.y() << " vs " << b.x() << ","
                                            << b.y();
}

// Moves a window's frame to (x, y) as a user would, through the window
// manager, which moves the client window inside the frame.
void user_moves(QWidget& w, int x, int y) {
    const QRect frame = *frame_of(w);
    const QString info = run("xwininfo", {"-id", QString::number(w.winId())});
    const int cx = QRegularExpression(R"(Absolute upper-left X:\s+(-?\d+))").match(info).captured(1).toInt();
    const int cy = QRegularExpression(R"(Absolute upper-left Y:\s+(-?\d+))").match(info).captured(1).toInt();
    run("xdotool", {"windowmove", QString::number(w.winId()), QString::number(x + cx - frame.x()),
                    QString::number(y + cy - frame.y())});
    QTest::qWait(300);
}

class RealDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb" || qEnvironmentVariable("ORVANE_DESKTOP_TEST") != "1")
            GTEST_SKIP() << "needs an X desktop with a window manager: tests/desktop/run.sh";
        parent.setWindowTitle("parent");
        parent.resize(480, 320);
        // Dialogs measure the screen's room with the parent's frame, which
        // Qt learns from the window manager a moment after X has it; a main
        // window in use has long had it. A window mapped while the window
        // manager was still starting is never framed: it is mapped again.
        const auto framed = [&] { return parent.frameGeometry() != parent.geometry(); };
        for (int attempt = 0; attempt < 3 && !framed(); ++attempt) {
            parent.hide();
            parent.show();
            if (QTest::qWaitFor(framed, 5000)) break;
        }
        ASSERT_TRUE(framed()) << "the window manager frames no window";
        shown_frame(parent);
    }

    // The widest the crop dialog gets: blur-hide with rounding and an outer frame.
    SettingsStore& store_with_widest_crop() {
        orvane::save_config({{"crop_mode", "blur"},
                             {"round_corners_enabled", true},
                             {"border_enabled", true},
                             {"border_outset", true},
                             {"border_width_pct", 3.0}},
                            dir / "config.json");
        store_.emplace(dir / "config.json");
        return *store_;
    }

    std::filesystem::path picture(int w, int h) {
        const auto path = dir / ("picture_" + std::to_string(w) + "x" + std::to_string(h) + ".png");
        orvane::testing::write_png(orvane::Image(w, h, orvane::rgba(90, 140, 200)), path);
        return path;
    }

    TempDir dir;
    FakeServices fake;
    QMainWindow parent;
    std::optional<SettingsStore> store_;
};

}  // namespace

TEST_F(RealDesktop, CropDialogFitsInEveryModeAndComesBackWhereItWasLeft) {
    SettingsStore& store = store_with_widest_crop();
    for (const auto& size : {QSize(3000, 4000), QSize(4000, 3000)}) {
        const auto path = picture(size.width(), size.height());
        std::optional<QPoint> left_at;
        for (int round = 0; round < 3; ++round) {
            orvane::CropDialog dialog(&parent, path, &store, fake);
            const QRect frame = shown_frame(dialog);
            expect_on_screen(frame, "crop dialog");
            if (left_at) expect_near(frame.topLeft(), *left_at, "crop dialog reopened");
            for (QRadioButton* mode : dialog.panel->mode_buttons) {
                mode->click();
                QTest::qWait(150);
                const QRect now = frame_of(dialog).value_or(QRect());
                expect_on_screen(now, "crop dialog after a mode change");
                expect_near(now.topLeft(), frame.topLeft(), "crop dialog after a mode change");
            }
            dialog.panel->mode_buttons[3]->click();  // the next round starts as wide as this one
            if (round == 1) user_moves(dialog, 30, available_in_device_pixels().bottom() + 1 - frame.height());
            left_at = frame_of(dialog)->topLeft();
            dialog.reject();
        }
    }
}

TEST_F(RealDesktop, PlacementDialogFitsAndComesBackWhereItWasLeft) {
    SettingsStore& store = store_with_widest_crop();
    const auto path = picture(4000, 3000);
    const orvane::Image mark(400, 120, orvane::rgba(0, 0, 0));
    std::optional<QPoint> left_at;
    for (int round = 0; round < 3; ++round) {
        orvane::PlacerDialog dialog(&parent, fake, path, std::cref(mark), start_place(), &store, true);
        const QRect frame = shown_frame(dialog);
        expect_on_screen(frame, "placement dialog");
        if (left_at) expect_near(frame.topLeft(), *left_at, "placement dialog reopened");
        if (round == 1) user_moves(dialog, 40, available_in_device_pixels().bottom() + 1 - frame.height());
        left_at = frame_of(dialog)->topLeft();
        dialog.cancel();
    }
    // Stored off the screen's available part: brought back whole.
    store.update([](Config& cfg) { cfg["placer_window_pos"] = "+900+600"; });
    orvane::PlacerDialog dialog(&parent, fake, path, std::cref(mark), start_place(), &store, true);
    expect_on_screen(shown_frame(dialog), "placement dialog stored low on the screen");
    dialog.cancel();
}

TEST_F(RealDesktop, SettingsDialogFitsItsShownTabAndTheSamplePlacementFitsOverIt) {
    SettingsStore store(dir / "config.json");
    const orvane::AppServices services = fake.services(dir / "config.json");
    std::optional<QRect> sample_frame, tiled_frame;
    orvane::SettingsDialog dialog(&parent, store, services,
                                  [&](QWidget* over, const std::filesystem::path& sample, const orvane::Image& mark,
                                      const orvane::Placement& start) -> std::optional<orvane::Placement> {
                                      orvane::PlacerDialog placer(over, fake, sample, std::cref(mark), start);
                                      sample_frame = shown_frame(placer);
                                      placer.panel->tile_check->click();  // its grid controls had their room
                                      QTest::qWait(150);
                                      tiled_frame = frame_of(placer);
                                      return std::nullopt;
                                  });
    auto* tabs = dialog.findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    std::vector<int> heights;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        std::vector<QRect> seen;  // a taller tab moves the dialog up before it grows
        const QRect frame = shown_frame(dialog, &seen);
        for (const QRect& f : seen) expect_on_screen(f, "settings dialog while its tab changes");
        expect_on_screen(frame, "settings dialog");
        heights.push_back(frame.height());
    }
    EXPECT_LT(*std::min_element(heights.begin(), heights.end()), *std::max_element(heights.begin(), heights.end()))
        << "a shorter tab keeps the height of the tallest";

    tabs->setCurrentIndex(0);
    dialog.text_choice->click();
    dialog.text_field->setPlainText("sample");
    fake.picks << QString::fromStdString(picture(4000, 3000).string());
    dialog.open_placer();
    ASSERT_TRUE(sample_frame);
    expect_on_screen(*sample_frame, "sample placement");
    ASSERT_TRUE(tiled_frame);
    expect_on_screen(*tiled_frame, "sample placement tiled");
    EXPECT_EQ(tiled_frame->size(), sample_frame->size());
    dialog.reject();
}

TEST_F(RealDesktop, MainWindowComesBackWithItsContentWhereItWasAndOnScreen) {
    parent.hide();
    orvane::save_config({{"wm_type", "none"}, {"output_dir", (dir / "out").string()}}, dir / "config.json");
    std::optional<QRect> left;
    for (int round = 0; round < 3; ++round) {
        orvane::App app(fake.services(dir / "config.json"));
        const QRect frame = shown_frame(*app.window);
        expect_on_screen(frame, "main window");
        if (left) {
            expect_near(app.window->geometry().topLeft(), left->topLeft(), "main window reopened");
            EXPECT_EQ(app.window->geometry().size(), left->size());
        }
        if (round == 1) user_moves(*app.window, 100, 60);
        left = app.window->geometry();
        app.window->close();
    }
    // Content at the very top passes the rule, but its title bar would be above the screen.
    orvane::save_config({{"wm_type", "none"}, {"window_geometry", "480x320+300+0"}}, dir / "config.json");
    orvane::App app(fake.services(dir / "config.json"));
    expect_on_screen(shown_frame(*app.window), "main window stored at the top");
    app.window->close();
}

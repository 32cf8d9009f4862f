/*
 * Checks how a dialog's position is restored from and saved to a config record, using real Qt
 * windows and a temporary config file. Restoring is judged by where the dialog ends up, saving by
 * both the record in memory and the file on disk.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QMainWindow>

#include "app/dialog_position.h"
#include "support/temp_dir.h"

using orvane::Config;
using orvane::DialogPlace;

namespace {

// The parent window owns the dialog and deletes it. It is declared first because the dialog's
// initializer takes its address.
struct Windows {
    QMainWindow parent;
    QDialog* dialog = new QDialog(&parent);
    Windows() {
        parent.setGeometry(200, 150, 480, 320);
        dialog->resize(200, 100);
    }
};

}  // namespace

TEST(DialogPosition, StoredPlaceOnTheDesktopIsUsedOtherwiseCentred) {
    TempDir dir;
    // "+-5000+60" is well formed but lies far off the desktop; the trailing space and the empty
    // string fail as text. All three must fall back to centring.
    const struct {
        const char* stored;
        bool used;
    } cases[] = {{"+40+60", true}, {"+-5000+60", false}, {"+40+60 ", false}, {"", false}};
    for (const auto& c : cases) {
        Windows w;
        Config cfg = {{"crop_window_pos", c.stored}};
        orvane::_restore_position(w.dialog, DialogPlace{&cfg, "crop_window_pos", dir / "config.json"});
        if (c.used) {
            EXPECT_EQ(w.dialog->pos(), QPoint(40, 60)) << c.stored;
        } else {
            const QRect f = w.dialog->frameGeometry();
            // Uses the frame's real width, since window decorations can make it wider than the 200
            // requested. At exactly 200 the expected x is 340.
            EXPECT_EQ(f.x(), 200 + (480 - f.width()) / 2) << c.stored;
        }
    }
}

TEST(DialogPosition, SaveWritesTheRecordUnlessThereIsNone) {
    TempDir dir;
    Windows w;
    w.dialog->move(-1200, 80);
    Config cfg = {{"wm_type", "none"}};
    orvane::_save_position(w.dialog, DialogPlace{&cfg, "placer_window_pos", dir / "config.json"});
    EXPECT_EQ(cfg["placer_window_pos"], "+-1200+80");
    EXPECT_NE(read_bytes(dir / "config.json").find("\"placer_window_pos\": \"+-1200+80\""), std::string::npos);

    // An empty record and a null one both count as having nothing to save to, so neither may
    // create other.json. The move to -20000 then checks that a far-off position leaves the earlier
    // value in place.
    Config empty = Config::object();
    orvane::_save_position(w.dialog, DialogPlace{&empty, "placer_window_pos", dir / "other.json"});
    orvane::_save_position(w.dialog, DialogPlace{nullptr, "placer_window_pos", dir / "other.json"});
    w.dialog->move(-20000, 0);
    orvane::_save_position(w.dialog, DialogPlace{&cfg, "placer_window_pos", dir / "config.json"});
    EXPECT_TRUE(empty.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "other.json"));
    EXPECT_EQ(cfg["placer_window_pos"], "+-1200+80");
}

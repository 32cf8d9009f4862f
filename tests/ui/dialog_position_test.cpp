/*
 * Checks how a dialog's place travels between the settings file and the screen. Each test writes a
 * config file in its own folder, opens a store on it, then restores or saves a real dialog and
 * looks at the dialog, the store's live values or the file. The file has to be written before the
 * store is opened, so that the store starts from that record.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QMainWindow>
#include <QScreen>

#include "settings/store.h"
#include "ui/dialog_position.h"
#include "support/temp_dir.h"

using orvane::Config;
using orvane::DialogPlace;
using orvane::SettingsStore;

namespace {

struct Windows {
    QMainWindow parent;
    // Owned by `parent`, which deletes it; `parent` is declared first because the dialog needs it
    // at construction.
    QDialog* dialog = new QDialog(&parent);
    Windows() {
        parent.setGeometry(200, 150, 480, 320);
        dialog->resize(200, 100);
    }
};

}  // namespace

TEST(DialogPosition, StoredPlaceOnTheDesktopIsUsedOtherwiseCentred) {
    TempDir dir;
    const struct {
        // The refused records are a place far off to the left, a valid place with a trailing
        // blank, and an empty string.
        const char* stored;
        bool used;
    } cases[] = {{"+40+60", true}, {"+-5000+60", false}, {"+40+60 ", false}, {"", false}};
    for (const auto& c : cases) {
        Windows w;
        orvane::save_config({{"crop_window_pos", c.stored}}, dir / "config.json");
        SettingsStore store(dir / "config.json");
        orvane::restore_dialog_position(w.dialog, DialogPlace{&store, "crop_window_pos"});
        if (c.used) {
            EXPECT_EQ(w.dialog->pos(), QPoint(40, 60)) << c.stored;
        } else {
            const QRect f = w.dialog->frameGeometry();
            // Centring goes by the frame, which may be wider than the 200 px dialog: without
            // borders, x is 200 + (480 - 200) / 2 = 340.
            EXPECT_EQ(f.x(), 200 + (480 - f.width()) / 2) << c.stored;
        }
    }
}

TEST(DialogPosition, SaveWritesTheRecordUnlessThereIsNone) {
    TempDir dir;
    Windows w;
    w.dialog->move(-1200, 80);
    orvane::save_config({{"wm_type", "none"}}, dir / "config.json");
    SettingsStore store(dir / "config.json");
    orvane::save_dialog_position(w.dialog, DialogPlace{&store, "placer_window_pos"});
    // The plus is a separator and the number keeps its own sign, hence "+-1200".
    EXPECT_EQ(store.live()["placer_window_pos"], "+-1200+80");
    EXPECT_NE(read_bytes(dir / "config.json").find("\"placer_window_pos\": \"+-1200+80\""), std::string::npos);

    // No file exists at this path, so the store has no record, and saving must not create one.
    SettingsStore none(dir / "other.json");
    orvane::save_dialog_position(w.dialog, DialogPlace{&none, "placer_window_pos"});
    orvane::save_dialog_position(w.dialog, DialogPlace{nullptr, "placer_window_pos"});
    // A place this far out is not saved: the earlier "+-1200+80" has to survive.
    w.dialog->move(-20000, 0);
    orvane::save_dialog_position(w.dialog, DialogPlace{&store, "placer_window_pos"});
    EXPECT_FALSE(none.record());
    EXPECT_FALSE(std::filesystem::exists(dir / "other.json"));
    EXPECT_EQ(store.live()["placer_window_pos"], "+-1200+80");
}

// A stored place low on the screen is shown pushed up; unless the user moves
// the dialog, the place they chose is what is stored again.
TEST(DialogPosition, SaveKeepsThePlaceTheDialogWasPushedFrom) {
    TempDir dir;
    Windows w;
    const QRect screen = w.dialog->screen()->availableGeometry();
    // The top lies 60 px above the screen's last row, so a dialog 100 px high would end at least
    // 39 px below it and must be pushed up.
    const std::string low = "+40+" + std::to_string(screen.bottom() - 60);
    orvane::save_config({{"crop_window_pos", low}}, dir / "config.json");
    SettingsStore store(dir / "config.json");
    const DialogPlace place{&store, "crop_window_pos"};
    orvane::restore_dialog_position(w.dialog, place);
    ASSERT_EQ(w.dialog->frameGeometry().bottom(), screen.bottom()) << "shown whole";

    // The dialog now stands higher than `low`, yet saving without a move must write `low` back.
    orvane::save_dialog_position(w.dialog, place);
    EXPECT_EQ(store.live()["crop_window_pos"], low);

    w.dialog->move(30, 20);  // by the user
    orvane::save_dialog_position(w.dialog, place);
    EXPECT_EQ(store.live()["crop_window_pos"], "+30+20");
}

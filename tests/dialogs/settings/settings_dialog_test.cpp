/*
 * Drives the settings dialog through its real widgets and checks three outcomes: what it shows,
 * what it writes to the settings file and which message boxes appear. A typical test seeds a store
 * with a record, opens the dialog on it, edits fields, calls `ok()` and reads the file back from
 * disk. File pickers, colour pickers and message boxes are faked: answers are queued in
 * `fake.picks` before the call, and boxes are recorded in `fake.prompts` as "kind|title|text". The
 * settings path and the fake live as long as one test, so tests that loop over a table reset
 * whatever the next case would otherwise inherit.
 */
#include <gtest/gtest.h>

#include <deque>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <functional>

#include "dialogs/settings/settings_dialog.h"
#include "ui/color_swatch.h"
#include "settings/config.h"
#include "support/fake_services.h"
#include "support/gui_input.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using orvane::Config;
using orvane::SettingsDialog;

namespace {

QString qs(const fs::path& p) { return QString::fromStdString(p.string()); }

// Returns the keys in the order the record iterates them, so a test can check places as well as
// values.
std::vector<std::string> keys_of(const Config& cfg) {
    std::vector<std::string> keys;
    for (auto it = cfg.begin(); it != cfg.end(); ++it) keys.push_back(it.key());
    return keys;
}

struct SettingsDialogTest : ::testing::Test {
    TempDir dir;
    FakeServices fake;
    fs::path config_path = dir / "config.json";
    // A deque, because adding at its end leaves references to earlier elements valid. Some tests
    // open a second dialog while the first still refers to its own store.
    std::deque<orvane::SettingsStore> stores;  // each outlives its dialog

    // The placement preview, scripted: what it was started from, and its answer.
    std::vector<orvane::Placement> placer_starts;
    // Only the size of the watermark image is kept, which is enough to tell that the right image
    // was loaded.
    std::vector<orvane::Size> placer_watermarks;
    std::optional<orvane::Placement> placer_answer;
    // The returned function writes into this fixture, so it must not be called after the test has
    // ended. An empty `placer_answer` plays the user cancelling the preview.
    orvane::PlaceOnSample scripted_placer() {
        return [this](QWidget*, const fs::path&, const orvane::Image& wm, const orvane::Placement& start) {
            placer_starts.push_back(start);
            placer_watermarks.push_back({wm.width(), wm.height()});
            return placer_answer;
        };
    }

    // Passing `std::nullopt` opens the dialog as on a first start, with no stored record. The
    // clock is fixed at 7 May 2026, so that folder names with date placeholders come out the same
    // on every run.
    std::unique_ptr<SettingsDialog> open(const std::optional<Config>& cfg) {
        auto clock = [] { return orvane::LocalTime{2026, 5, 7, 9, 30, 0}; };
        return std::make_unique<SettingsDialog>(nullptr, stores.emplace_back(config_path, cfg),
                                                fake.services(config_path, clock), scripted_placer());
    }
    // A record whose watermark check passes and whose output folder lies in the test folder.
    Config valid_record() {
        // The folder is only named here, not created. The kind "none" needs neither an image nor a
        // text, so `ok()` gets past the watermark check.
        return Config{{"wm_type", "none"}, {"output_dir", (dir / "out").string()}};
    }
    // Reads the file anew at each call, so assertions see what reached the disk and not what the
    // dialog holds in memory.
    Config saved() const { return Config::parse(read_bytes(config_path)); }
};

// Shows the dialog with the keyboard focus on `w`, switching to the tab that holds it.
void focus_in_dialog(SettingsDialog& d, QWidget* w) {
    // A widget on a page that is not current is hidden and cannot take the keyboard focus, so the
    // page has to be switched before the focus is set.
    auto* tabs = d.findChild<QTabWidget*>();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(w)) tabs->setCurrentIndex(i);
    show_with_focus_on(d, w);
}

}  // namespace

TEST_F(SettingsDialogTest, FirstStartShowsDefaultsAndWritesExactlyTheDialogKeys) {
    // The default folders are derived from the home folder when the dialog is built. The variable
    // belongs to the whole process, so it is put back right after, before any assertion can end
    // the test.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(dir.path().string()));
    auto d = open(std::nullopt);
    qputenv("HOME", home);

    const std::string out = (dir / "Pictures" / "watermarked").string();
    EXPECT_EQ(d->windowTitle(), "設定");
    EXPECT_EQ(d->chosen_kind, "image");
    EXPECT_TRUE(d->image_choice->isChecked());
    EXPECT_EQ(d->image_path_field->text(), "");
    EXPECT_EQ(d->text_field->toPlainText(), "");
    EXPECT_EQ(d->font_field->text(), "");
    EXPECT_EQ(d->output_field->text().toStdString(), out);
    for (QCheckBox* on : {d->crop_check, d->preview_check, d->clipboard_check, d->open_url_check}) EXPECT_TRUE(on->isChecked());
    EXPECT_FALSE(d->filing_check->isChecked());
    EXPECT_EQ(d->filing_dir_field->text().toStdString(), (dir / "Pictures" / "watermarked" / "originals").string());
    EXPECT_EQ(d->filing_pattern_field->text(), "{NAME}.{EXT}");
    EXPECT_EQ(d->post_url_field->text(), "https://x.com/intent/post");
    EXPECT_EQ(d->post_text_field->toPlainText(), "");

    // The default kind is "image" with an empty path, which `ok()` would refuse. Switching to
    // "none" lets the defaults be saved.
    d->none_choice->click();
    d->ok();
    // The order of the entries and the form of the numbers matter here, because the record is also
    // compared as bytes: 20.0 and 20 are equal as numbers but are not written alike.
    const Config expected{{"wm_type", "none"},
                          {"watermark_path", ""},
                          {"wm_text", ""},
                          {"wm_font_path", ""},
                          {"output_dir", out},
                          {"position", "右下"},
                          {"size_percent", 20.0},
                          {"opacity", 70.0},
                          {"x_ratio", 0.75},
                          {"y_ratio", 0.85},
                          {"wm_color", nullptr},
                          {"outline_enabled", false},
                          {"outline_color", "#ffffff"},
                          {"outline_width_pct", 3.0},
                          {"preview_on_drop", true},
                          {"crop_on_drop", true},
                          {"open_url_on_done", true},
                          {"copy_to_clipboard", true},
                          {"move_original_enabled", false},
                          {"original_dir", out + "/originals"},
                          {"original_filename_pattern", "{NAME}.{EXT}"},
                          {"post_url", "https://x.com/intent/post"},
                          {"default_tweet", ""}};
    EXPECT_EQ(read_bytes(config_path), orvane::serialize_config(expected));
    // Stops the test here if the dialog did not accept, since the next line dereferences the
    // optional.
    ASSERT_TRUE(d->result);
    EXPECT_EQ(*d->result, expected);
    EXPECT_TRUE(fs::is_directory(out));
}

TEST_F(SettingsDialogTest, OtherKeysKeepTheirValuesAndPlaces) {
    // Mixes keys the dialog edits with keys it does not know, in an order unlike the one it writes
    // itself. `opacity` and `x_ratio` are whole numbers on purpose, as the two are treated
    // differently on saving.
    const Config before{{"window_geometry", "480x320+10+20"},
                        {"opacity", 55},
                        {"wm_rotation_deg", 90},
                        {"wm_flip_h", true},
                        {"crop_mode", "soft_blur"},
                        {"blur_radius", 40.0},
                        {"wm_type", "none"},
                        {"x_ratio", 1},
                        {"someone_elses_key", {{"nested", 1}}},
                        {"position", "左上"},
                        {"wm_color", "#ff0000"},
                        {"output_dir", (dir / "out").string()},
                        {"crop_window_pos", "+5+5"}};
    auto d = open(before);
    d->ok();
    const Config after = saved();
    // The thirteen stored keys stay where they were. The dialog's keys that were absent follow
    // them, in the same relative order as on a first start.
    EXPECT_EQ(keys_of(after),
              (std::vector<std::string>{
                  "window_geometry", "opacity", "wm_rotation_deg", "wm_flip_h", "crop_mode", "blur_radius", "wm_type",
                  "x_ratio", "someone_elses_key", "position", "wm_color", "output_dir", "crop_window_pos",
                  "watermark_path", "wm_text", "wm_font_path", "size_percent", "y_ratio", "outline_enabled",
                  "outline_color", "outline_width_pct", "preview_on_drop", "crop_on_drop", "open_url_on_done",
                  "copy_to_clipboard", "move_original_enabled", "original_dir", "original_filename_pattern",
                  "post_url", "default_tweet"}));
    // `opacity` is left out because its stored form changes from 55 to 55.0. It is checked on its
    // own below.
    for (const char* key : {"window_geometry", "wm_rotation_deg", "wm_flip_h", "crop_mode", "blur_radius",
                            "someone_elses_key", "position", "wm_color", "crop_window_pos"})
        EXPECT_EQ(after[key], before[key]) << key;
    EXPECT_TRUE(after["opacity"].is_number_float());
    EXPECT_EQ(after["opacity"], 55.0);
    EXPECT_TRUE(after["x_ratio"].is_number_integer());  // carried through as stored
    // Looks at the raw text, because a comparison of numbers would also pass if the file said 55.
    EXPECT_NE(read_bytes(config_path).find("\"opacity\": 55.0,"), std::string::npos);
}

TEST_F(SettingsDialogTest, UntouchedTextsKeepTheirLineBreaksAndEditedOnesAreLf) {
    Config before = valid_record();
    // A text edit hands its line breaks back as a plain \n, so reading the widget would turn all
    // of these into \n. They survive only if the stored string is written back for a field nobody
    // edited.
    before["wm_text"] = "a\r\nb\rc\u2028d";
    before["default_tweet"] = "x\r\ny";
    auto d = open(before);
    d->ok();
    EXPECT_EQ(saved()["wm_text"], "a\r\nb\rc\u2028d");
    EXPECT_EQ(saved()["default_tweet"], "x\r\ny");

    auto edited = open(before);
    // The cursor starts in front of the text, so the "!" lands before the "x". This edit turns the
    // field's \r\n into \n, while `wm_text`, untouched in the same dialog, keeps its breaks: the
    // rule works for each field by itself.
    QTest::keyClicks(edited->post_text_field, "!");
    edited->ok();
    EXPECT_EQ(saved()["wm_text"], "a\r\nb\rc\u2028d");
    EXPECT_EQ(saved()["default_tweet"], "!x\ny");
}

TEST_F(SettingsDialogTest, NumbersStoredAsTextAreTakenAsTheirNumbers) {
    Config before = valid_record();
    // Three sorts of text: a plain number becomes 25.0, one with spaces around it becomes 40.5,
    // and one that is no number gives way to the default width of 3.0.
    before["size_percent"] = "25";
    before["opacity"] = " 40.5 ";
    before["outline_width_pct"] = "wide";
    auto d = open(before);
    d->ok();
    EXPECT_EQ(saved()["size_percent"], 25.0);
    EXPECT_EQ(saved()["opacity"], 40.5);
    EXPECT_EQ(saved()["outline_width_pct"], 3.0);
}

TEST_F(SettingsDialogTest, CancelEscapeAndCloseBoxWriteNothing) {
    // Each way of leaving is a function on the open dialog, paired with a name for the failure
    // messages.
    const std::vector<std::pair<const char*, std::function<void(SettingsDialog&)>>> ways = {
        {"cancel", [](SettingsDialog& d) { d.reject(); }},
        {"escape in an entry",
         [](SettingsDialog& d) {
             focus_in_dialog(d, d.post_url_field);
             QTest::keyClick(d.post_url_field, Qt::Key_Escape);
         }},
        {"escape in a text area",
         [](SettingsDialog& d) {
             // The key is sent to the text area itself, so this also checks that a multi-line
             // editor does not keep Escape from closing the dialog.
             focus_in_dialog(d, d.post_text_field);
             QTest::keyClick(d.post_text_field, Qt::Key_Escape);
         }},
        {"close box",
         [](SettingsDialog& d) {
             d.show();
             d.close();
         }},
    };
    for (const auto& [name, act] : ways) {
        auto d = open(valid_record());
        // Leaves an unsaved edit behind, so the empty prompt list below also shows that closing
        // does not ask about it.
        d->post_url_field->setText("https://example.com/changed");
        act(*d);
        EXPECT_FALSE(d->result) << name;
        // The dialog has a member of its own called `result`, which hides the method of the base
        // class. The qualified name is needed to reach Qt's result code.
        EXPECT_EQ(d->QDialog::result(), QDialog::Rejected) << name;
        EXPECT_FALSE(d->isVisible()) << name;
        EXPECT_FALSE(fs::exists(config_path)) << name;
        EXPECT_TRUE(fake.prompts.isEmpty()) << name;
    }
}

TEST_F(SettingsDialogTest, WatermarkSourceIsCheckedByKind) {
    // The contents are not an image. `ok()` asks only whether the path exists, so these files are
    // enough, and so is a folder in one of the cases.
    write_bytes(dir / "mark.png", "x");
    write_bytes(dir / "spaced.png ", "x");
    const std::string missing_image = "error|エラー|ウォーターマーク画像を選択してください";
    const std::string missing_text = "error|エラー|ウォーターマークのテキストを入力してください";
    // One setting of kind, path and text, with the single message box that `ok()` should show for
    // it.
    struct Case {
        const char* kind;
        std::string path;
        std::string text;
        std::string prompt;  // empty: accepted
    };
    // Paths are taken exactly as typed: a space before or after "mark.png" names another file,
    // which does not exist, while "spaced.png " really ends in a space and is found. A text made
    // of blanks alone, the ideographic space U+3000 included, counts as missing.
    const std::vector<Case> cases = {
        {"image", "", "", missing_image},
        {"image", (dir / "nothing.png").string(), "", missing_image},
#ifndef _WIN32  // Windows drops trailing spaces from names: there this names mark.png
        {"image", (dir / "mark.png").string() + " ", "", missing_image},
#endif
        {"image", std::string(" ").append((dir / "mark.png").string()), "", missing_image},
        {"image", (dir / "spaced.png ").string(), "", ""},
        {"image", dir.path().string(), "", ""},
        {"text", "", " \n\t\u3000\n ", missing_text},
        {"text", "", "", missing_text},
        {"text", "", "\n  二行の\n透かし \u3000", ""},
        {"none", "", "", ""},
    };
    for (const Case& c : cases) {
        // An accepted case leaves a settings file behind, which would make the `exists` check of a
        // later refused case fail.
        fs::remove(config_path);
        fake.prompts.clear();
        Config cfg = valid_record();
        cfg["wm_type"] = c.kind;
        auto d = open(cfg);
        d->image_path_field->setText(QString::fromStdString(c.path));
        d->text_field->setPlainText(QString::fromStdString(c.text));
        d->ok();
        const std::string where = std::string(c.kind) + " [" + c.path + "] [" + c.text + "]";
        if (c.prompt.empty()) {
            EXPECT_TRUE(fake.prompts.isEmpty()) << where;
            ASSERT_TRUE(d->result) << where;
            // The path and the text are saved as entered: the trailing space of "spaced.png " and
            // the leading line break and closing blanks of the two-line text are still there.
            EXPECT_EQ(saved()["watermark_path"], c.path) << where;
            EXPECT_EQ(saved()["wm_text"], c.text) << where;
        } else {
            EXPECT_EQ(fake.prompts, QStringList{QString::fromStdString(c.prompt)}) << where;
            EXPECT_FALSE(d->result) << where;
            EXPECT_FALSE(fs::exists(config_path)) << where;
        }
    }
}

TEST_F(SettingsDialogTest, EntriesAreTrimmedAndTheEmptyPatternFallsBack) {
    auto d = open(valid_record());
    // U+3000, the ideographic space, is trimmed like an ordinary space or a tab.
    d->output_field->setText("\u3000 " + qs(dir / "out" / "{YYYYMM}") + " \t");
    d->filing_dir_field->setText("  " + qs(dir / "orig" / "{YYYY}") + "  ");
    // Nothing is left of this pattern after trimming, so the default pattern is saved in its
    // place.
    d->filing_pattern_field->setText(" \u3000 ");
    d->post_url_field->setText("  https://example.com/post \u3000");
    // The font path and the post text are the exceptions: both are saved with their blanks, as the
    // last two assertions show.
    d->font_field->setText(" font.ttf ");
    d->post_text_field->setPlainText("  hello\n  ");
    d->ok();
    const Config cfg = saved();
    EXPECT_EQ(cfg["output_dir"], (dir / "out" / "{YYYYMM}").string());
    // The record keeps the placeholder, while the folder that gets created has it filled in from
    // the fixed clock: May 2026 gives "202605".
    EXPECT_TRUE(fs::is_directory(dir / "out" / "202605"));
    // With the move box off, the folder for originals is stored but not created.
    EXPECT_FALSE(fs::exists(dir / "orig"));
    EXPECT_EQ(cfg["original_dir"], (dir / "orig" / "{YYYY}").string());
    EXPECT_EQ(cfg["original_filename_pattern"], "{NAME}.{EXT}");
    EXPECT_EQ(cfg["post_url"], "https://example.com/post");
    EXPECT_EQ(cfg["wm_font_path"], " font.ttf ");
    EXPECT_EQ(cfg["default_tweet"], "  hello\n  ");
}

TEST_F(SettingsDialogTest, EmptyOutputFolderIsStoredEmpty) {
    auto d = open(valid_record());
    // Blanks are trimmed to an empty string, which is accepted as it is. Unlike the file name
    // pattern, the output folder does not fall back to a default.
    d->output_field->setText("   ");
    d->ok();
    ASSERT_TRUE(d->result);
    EXPECT_EQ(saved()["output_dir"], "");
}

TEST_F(SettingsDialogTest, FailedFolderOrSaveKeepsTheDialogOpen) {
    // A plain file standing where a parent folder is needed makes creating the folder fail without
    // any change of permissions.
    write_bytes(dir / "file", "x");
    struct Case {
        const char* name;
        fs::path output;
        fs::path config;
        // The end of the path that the message has to contain. The rest of the wording is left
        // open.
        fs::path mentions;
    };
    // The two cases fail at different steps: the first when the output folder is created, the
    // second when the record is written, because the folder of the settings file does not exist
    // and saving does not create it.
    const std::vector<Case> cases = {
        {"folder under a file", dir / "file" / "out", config_path, fs::path("file") / "out"},
        {"settings folder missing", dir / "out", dir / "missing" / "config.json", fs::path("missing") / "config.json"},
    };
    for (const Case& c : cases) {
        fake.prompts.clear();
        Config cfg = valid_record();
        cfg["output_dir"] = c.output.string();
        // Built by hand instead of through `open()`, because the settings path differs from case
        // to case.
        auto d = std::make_unique<SettingsDialog>(nullptr, stores.emplace_back(c.config, cfg), fake.services(c.config), scripted_placer());
        // The dialog has to be on screen first. Otherwise `isVisible()` would be false whether or
        // not a failed `ok()` had closed it.
        d->show();
        d->ok();
        EXPECT_FALSE(d->result) << c.name;
        EXPECT_TRUE(d->isVisible()) << c.name;
        EXPECT_FALSE(fs::exists(c.config)) << c.name;
        // Ends the test when no box was shown, since the lines below read the first one.
        ASSERT_EQ(fake.prompts.size(), 1) << c.name;
        EXPECT_TRUE(fake.prompts[0].startsWith("error|エラー|")) << c.name;
        EXPECT_TRUE(fake.prompts[0].contains(QString::fromStdString(c.mentions.string()))) << fake.prompts[0].toStdString();
    }
}

TEST_F(SettingsDialogTest, ReturnConfirmsOnlyOutsideTextControls) {
    struct Case {
        const char* name;
        // Finds the control in a given dialog. The table is built before any dialog exists, so it
        // cannot hold the widgets themselves.
        std::function<QWidget*(SettingsDialog&)> widget;
        bool confirms;
    };
    const std::vector<Case> cases = {
        {"watermark text area", [](SettingsDialog& d) { return d.text_field; }, false},
        {"post text area", [](SettingsDialog& d) { return d.post_text_field; }, false},
        {"output entry", [](SettingsDialog& d) { return d.output_field; }, false},
        {"url entry", [](SettingsDialog& d) { return d.post_url_field; }, false},
        {"check box", [](SettingsDialog& d) { return d.crop_check; }, true},
        {"radio button", [](SettingsDialog& d) { return d.none_choice; }, true},
    };
    Config cfg = valid_record();
    // With the kind "text" the watermark text area is shown and can take the focus. The text is
    // filled in so that the cases which confirm also pass the watermark check.
    cfg["wm_type"] = "text";
    cfg["wm_text"] = "sign";
    for (const Case& c : cases) {
        fs::remove(config_path);
        auto d = open(cfg);
        QWidget* w = c.widget(*d);
        focus_in_dialog(*d, w);
        QTest::keyClick(w, Qt::Key_Return);
        EXPECT_EQ(bool(d->result), c.confirms) << c.name;
        EXPECT_EQ(fs::exists(config_path), c.confirms) << c.name;
        // In a text area Return has to do its normal work. Neither text has a line break at first
        // ("sign" and an empty one), so exactly one afterwards means the key was neither lost nor
        // handled twice.
        if (auto* area = qobject_cast<QPlainTextEdit*>(w)) {
            EXPECT_EQ(area->toPlainText().count('\n'), 1) << c.name;
        }
    }
    // Checked once after the loop: the list is not cleared between cases, so a box from any of
    // them would still be in it.
    EXPECT_TRUE(fake.prompts.isEmpty());
}

TEST_F(SettingsDialogTest, KindShowsItsRowsAndHiddenRowsKeepTheirContent) {
    struct Case {
        const char* stored;
        // A pointer to a member, so that the table can name a button before the dialog exists. It
        // is null for "sticker", a kind that has no button.
        QRadioButton* SettingsDialog::*button;
        bool image_shown, text_shown;
    };
    const std::vector<Case> cases = {
        {"image", &SettingsDialog::image_choice, true, false},
        {"text", &SettingsDialog::text_choice, false, true},
        {"none", &SettingsDialog::none_choice, false, false},
        {"sticker", nullptr, false, false},
    };
    for (const Case& c : cases) {
        fs::remove(config_path);
        Config cfg = valid_record();
        cfg["wm_type"] = c.stored;
        // An existing folder passes the path check, so no image file is needed for `ok()` to
        // accept.
        cfg["watermark_path"] = dir.path().string();
        cfg["wm_text"] = "sign";
        cfg["wm_font_path"] = "font.otf";
        auto d = open(cfg);
        // Uses `isHidden()` because the dialog is never shown in this test: `isVisible()` is false
        // for every child of a window that is not on screen, whatever its own setting.
        auto check_rows = [&](const char* when) {
            EXPECT_EQ(!d->image_path_field->isHidden(), c.image_shown) << c.stored << when;
            for (QWidget* w : {static_cast<QWidget*>(d->text_field), static_cast<QWidget*>(d->font_field)})
                EXPECT_EQ(!w->isHidden(), c.text_shown) << c.stored << when;
            EXPECT_FALSE(d->output_field->isHidden());
        };
        check_rows(" at start");
        // For the unknown kind no button may be checked. The test of `c.button` comes first
        // because a null member pointer must not be applied to the dialog.
        for (QRadioButton* rb : {d->image_choice, d->text_choice, d->none_choice})
            EXPECT_EQ(rb->isChecked(), c.button && rb == (*d).*c.button) << c.stored;
        // Goes through both kinds that have rows of their own, then back to the stored one, to
        // show that hiding a row does not clear it. "sticker" has no button to go back to, so it
        // ends on "image", and that is what gets saved.
        d->text_choice->click();
        d->image_choice->click();
        if (c.button) {
            ((*d).*c.button)->click();
            check_rows(" after switching back");
        }
        d->ok();
        ASSERT_TRUE(d->result) << c.stored;
        const Config out = saved();
        EXPECT_EQ(out["wm_type"], c.button ? c.stored : "image");
        EXPECT_EQ(out["watermark_path"], dir.path().string());
        EXPECT_EQ(out["wm_text"], "sign");
        EXPECT_EQ(out["wm_font_path"], "font.otf");
    }
}

TEST_F(SettingsDialogTest, StoredUnknownKindIsWrittenBackUnchanged) {
    Config cfg = valid_record();
    cfg["wm_type"] = "sticker";
    auto d = open(cfg);
    // No button is touched here, so the stored kind is saved again as it was, and the watermark
    // check has nothing to say about it.
    d->ok();
    EXPECT_TRUE(fake.prompts.isEmpty());
    EXPECT_EQ(saved()["wm_type"], "sticker");
}

// The X copy's keys are written once the user sets them, and kept after.
TEST_F(SettingsDialogTest, XCopyKeysAppearOnlyOnceSet) {
    auto d = open(valid_record());
    EXPECT_FALSE(d->x_copy_check->isChecked());
    EXPECT_EQ(d->x_background_swatch->color(), "#ffffff");
    EXPECT_FALSE(d->x_transparent_check->isChecked());
    d->ok();
    // The dialog shows defaults for these settings, but the defaults alone do not put the keys
    // into the file.
    for (const char* key : {"x_copy_enabled", "x_copy_background", "x_copy_png_transparent"})
        EXPECT_FALSE(saved().contains(key)) << key;

    // Opens on what was just written, so each round tests loading as well as saving. The new
    // dialog is built before the assignment destroys the old one.
    d = open(saved());
    d->x_copy_check->setChecked(true);
    // The queued colour is the answer the next colour picker gives.
    fake.picks = {"#102030"};
    d->pick_x_background();
    d->x_transparent_check->setChecked(true);
    d->ok();
    EXPECT_EQ(saved()["x_copy_enabled"], true);
    EXPECT_EQ(saved()["x_copy_background"], "#102030");
    EXPECT_EQ(saved()["x_copy_png_transparent"], true);

    d = open(saved());
    EXPECT_TRUE(d->x_copy_check->isChecked());
    EXPECT_EQ(d->x_background_swatch->color(), "#102030");
    EXPECT_TRUE(d->x_transparent_check->isChecked());
    d->x_copy_check->setChecked(false);
    d->x_transparent_check->setChecked(false);
    d->ok();
    // Switching the options off again writes `false`. Once present, the keys are not dropped when
    // they return to their default values.
    EXPECT_EQ(saved()["x_copy_enabled"], false);
    EXPECT_EQ(saved()["x_copy_png_transparent"], false);
}

TEST_F(SettingsDialogTest, OriginalsFieldsFollowTheMoveBoxYetAreAlwaysSaved) {
    auto d = open(valid_record());
    // Both fields are enabled only while the box is ticked. Being disabled does not stop them from
    // being saved.
    const QList<QWidget*> fields = {d->filing_dir_field, d->filing_pattern_field};
    for (QWidget* w : fields) EXPECT_FALSE(w->isEnabled());
    d->filing_check->click();
    for (QWidget* w : fields) EXPECT_TRUE(w->isEnabled());
    // Typed while the box is on and saved after it is off again, so the values have to survive the
    // fields being disabled.
    d->filing_dir_field->setText("D:/keep/{YYYY}");
    d->filing_pattern_field->setText("{YYYYMMDD}_{NAME}.{EXT}");
    d->filing_check->click();
    for (QWidget* w : fields) EXPECT_FALSE(w->isEnabled());
    d->ok();
    const Config cfg = saved();
    EXPECT_EQ(cfg["move_original_enabled"], false);
    EXPECT_EQ(cfg["original_dir"], "D:/keep/{YYYY}");
    EXPECT_EQ(cfg["original_filename_pattern"], "{YYYYMMDD}_{NAME}.{EXT}");
}

TEST_F(SettingsDialogTest, PickersFillTheirFieldAndCancelKeepsIt) {
    struct Case {
        // The pick method and the field it fills are both member pointers, so one loop can serve
        // all four buttons.
        void (SettingsDialog::*pick)();
        QLineEdit* SettingsDialog::*field;
        // What the fake records for the call, its parts joined by "|". The same text is expected
        // for the cancelled call and for the successful one.
        QString call;
    };
    const std::vector<Case> cases = {
        {&SettingsDialog::pick_watermark_image, &SettingsDialog::image_path_field,
         "ウォーターマーク画像を選択|画像 (推奨: 透過PNG) (*.png *.webp);;画像 (全形式) (*.png *.jpg *.jpeg *.webp "
         "*.bmp *.tif *.tiff);;All (*.*)|"},
        {&SettingsDialog::pick_font, &SettingsDialog::font_field,
         "フォントファイルを選択 (.ttf, .otf, .ttc)|フォント (*.ttf *.otf *.ttc);;All (*.*)|C:/Windows/Fonts"},
        {&SettingsDialog::pick_output_folder, &SettingsDialog::output_field, ""},
        {&SettingsDialog::pick_filing_folder, &SettingsDialog::filing_dir_field, "原本ファイルの移動先フォルダを選択"},
    };
    for (const Case& c : cases) {
        fake.picker_calls.clear();
        auto d = open(valid_record());
        QLineEdit* field = (*d).*c.field;
        field->setText("typed/{YYYY}");
        // The answers are used up in order: the empty string plays a cancelled picker for the
        // first call, and the second call gets the path.
        fake.picks = {"", "/chosen/path"};
        (d.get()->*c.pick)();
        EXPECT_EQ(field->text(), "typed/{YYYY}") << c.call.toStdString();
        (d.get()->*c.pick)();
        EXPECT_EQ(field->text(), "/chosen/path") << c.call.toStdString();
        EXPECT_EQ(fake.picker_calls, QStringList({c.call, c.call}));
    }
}

TEST_F(SettingsDialogTest, SamplePlacementChecksTheWatermarkFirst) {
    // Not a real image, which does not matter here: the check before the preview looks only at the
    // path.
    write_bytes(dir / "mark.png", "x");
    struct Case {
        const char* kind;
        std::string path;
        QString text;
        QString prompt;  // empty: the check passes
    };
    // This check is milder than the one in `ok()`: a text of three spaces passes here, while
    // `ok()` treats blanks alone as a missing text. The messages differ as well, as they ask for
    // the source to be set first.
    const std::vector<Case> cases = {
        {"none", "", "", "info|情報|「なし」のときはプレビュー設定不要です\n種類を「画像」または「テキスト」にしてからお試しください"},
        {"image", "", "", "error|エラー|先にウォーターマーク画像を選択してください"},
#ifndef _WIN32  // Windows drops trailing spaces from names: there this names mark.png
        {"image", (dir / "mark.png ").string(), "", "error|エラー|先にウォーターマーク画像を選択してください"},
#endif
        {"image", (dir / "mark.png").string(), "", ""},
        {"text", "", "", "error|エラー|先にテキストを入力してください"},
        {"text", "", "   ", ""},
    };
    for (const Case& c : cases) {
        fake.prompts.clear();
        Config cfg = valid_record();
        cfg["wm_type"] = c.kind;
        auto d = open(cfg);
        d->image_path_field->setText(QString::fromStdString(c.path));
        d->text_field->setPlainText(c.text);
        d->open_placer();
        // No picks are queued, so when the check passes the sample picker counts as cancelled and
        // no box at all may appear.
        EXPECT_EQ(fake.prompts, c.prompt.isEmpty() ? QStringList{} : QStringList{c.prompt}) << c.kind << c.path;
    }
}

TEST_F(SettingsDialogTest, SamplePlacementTakesBackPlaceSizeOpacityAndStyleButNotTheTurn) {
    // The sides differ, so a width and height swapped on the way to the preview would be noticed.
    write_test_png(dir / "mark.png", 40, 20);
    write_test_png(dir / "sample.png");
    Config cfg = valid_record();
    cfg["wm_type"] = "image";
    cfg["watermark_path"] = (dir / "mark.png").string();
    // The turn and the flip are handed to the preview as part of the style, but on saving they
    // have to come from this record.
    cfg["wm_rotation_deg"] = 30;
    cfg["wm_flip_v"] = true;
    cfg["outline_width_pct"] = 4;
    auto d = open(cfg);
    // One pick is enough: only the sample image is asked for, as the watermark comes from its own
    // field.
    fake.picks = {QString::fromStdString((dir / "sample.png").string())};
    orvane::WatermarkStyle back;
    back.color = "#ff0000";
    back.outline_enabled = true;
    back.outline_color = "#00ff00";
    back.outline_width_pct = 2.5;
    // The rotation of 90 and the horizontal flip must be ignored. The record keeps its 30 and its
    // vertical flip, and gains no `wm_flip_h`.
    back.rotation_deg = 90;
    back.flip_h = true;
    // The fourth decimal of 0.1255 separates the two uses of the value: the message box shows it
    // rounded as 0.126, while the file gets the full 0.1255.
    placer_answer = orvane::Placement{orvane::Anchor::Custom, 0.75, 0.1255, 20, 70, back, {}};
    d->open_placer();

    ASSERT_EQ(placer_starts.size(), 1u);
    EXPECT_EQ(placer_watermarks[0], (orvane::Size{40, 20}));
    const orvane::Placement& start = placer_starts[0];
    EXPECT_EQ(start.x_ratio, 0.75);  // the starting defaults of a record without ratios
    EXPECT_EQ(start.y_ratio, 0.85);
    EXPECT_EQ(start.size_percent, 20);
    EXPECT_EQ(start.opacity, 70);
    EXPECT_EQ(start.style.rotation_deg, 30);
    EXPECT_TRUE(start.style.flip_v);
    EXPECT_EQ(start.style.outline_width_pct, 4);
    EXPECT_EQ(fake.picker_calls.last(), "位置決めに使うサンプル画像を選択|画像 (*.png *.jpg *.jpeg *.webp *.bmp *.tif *.tiff);;All (*.*)|");
    EXPECT_EQ(fake.prompts, QStringList{"info|OK|プレビュー設定を保存しました\n位置 x=0.750, y=0.126\nサイズ=20.0%, 不透明度=70%"});
    EXPECT_FALSE(fs::exists(config_path));  // only OK writes

    d->ok();
    const Config after = saved();
    EXPECT_EQ(after["position"], "カスタム");
    EXPECT_EQ(after["x_ratio"], 0.75);
    EXPECT_EQ(after["y_ratio"], 0.1255);
    EXPECT_EQ(after["wm_color"], "#ff0000");
    EXPECT_EQ(after["outline_enabled"], true);
    EXPECT_EQ(after["outline_color"], "#00ff00");
    EXPECT_EQ(after["outline_width_pct"], 2.5);
    EXPECT_EQ(after["wm_rotation_deg"], 30);
    EXPECT_EQ(after["wm_flip_v"], true);
    EXPECT_FALSE(after.contains("wm_flip_h"));
}

// The sample placement is where タイル is chosen: a stored tiled placement
// starts tiled, and one placed tiled or untiled is saved as such.
TEST_F(SettingsDialogTest, SamplePlacementStartsTiledAndSavesTheTilingItHandsBack) {
    write_test_png(dir / "mark.png", 40, 20);
    write_test_png(dir / "sample.png");
    Config cfg = valid_record();
    cfg["wm_type"] = "image";
    cfg["watermark_path"] = (dir / "mark.png").string();
    cfg["position"] = "タイル";
    // Stored as a whole number, so that the last assertion can tell a gap carried over from one
    // taken from the preview.
    cfg["tile_gap_pct"] = 80;
    for (const bool tiled : {true, false}) {
        // Both rounds open on the original record, not on the file saved by the round before, so
        // both start tiled.
        auto d = open(cfg);
        fake.picks = {QString::fromStdString((dir / "sample.png").string())};
        // The gap of 120 comes back in both rounds, but it may be saved only in the tiled one.
        placer_answer = orvane::Placement{tiled ? orvane::Anchor::Tile : orvane::Anchor::Custom, 0.5, 0.5, 20, 70,
                                          {}, {120, false}};
        d->open_placer();
        ASSERT_FALSE(placer_starts.empty());
        // The starts of both rounds pile up in the list, so the last one belongs to this round.
        EXPECT_EQ(placer_starts.back().anchor, orvane::Anchor::Tile);
        EXPECT_EQ(placer_starts.back().tiles, (orvane::TileGrid{80, true}));
        d->ok();
        const Config after = saved();
        EXPECT_EQ(after["position"], tiled ? "タイル" : "カスタム");
        // Placed tiled, the new gap is saved as 120.0. Placed untiled, the 120 is dropped and the
        // stored 80 stays.
        EXPECT_EQ(after["tile_gap_pct"], tiled ? Config(120.0) : Config(80)) << tiled;
    }
}

TEST_F(SettingsDialogTest, SamplePlacementCancelledOrFailedChangesNothing) {
    write_test_png(dir / "mark.png", 40, 20);
    write_test_png(dir / "sample.png");
    // The file exists, so it passes the path check, but it cannot be decoded. The failure
    // therefore comes later, when the watermark image is loaded.
    write_bytes(dir / "broken.png", "not a png");
    Config cfg = valid_record();
    cfg["wm_type"] = "image";
    cfg["position"] = "左上";
    cfg["watermark_path"] = (dir / "mark.png").string();
    // `placer_calls` tells how far the attempt got: 0 when it stopped before the preview, 1 when
    // the preview itself was cancelled.
    const struct {
        const char* name;
        QStringList picks;
        const char* watermark;
        size_t placer_calls;
        bool error_box;
    } cases[] = {
        {"picker cancelled", {}, "mark.png", 0, false},
        {"dialog cancelled", {QString::fromStdString((dir / "sample.png").string())}, "mark.png", 1, false},
        {"watermark unreadable", {QString::fromStdString((dir / "sample.png").string())}, "broken.png", 0, true},
    };
    for (const auto& c : cases) {
        placer_starts.clear();
        fake.prompts.clear();
        auto d = open(cfg);
        d->image_path_field->setText(QString::fromStdString((dir / c.watermark).string()));
        fake.picks = c.picks;
        // Without an answer the preview counts as cancelled. This matters for the second case, the
        // only one that reaches it.
        placer_answer.reset();
        d->open_placer();
        EXPECT_EQ(placer_starts.size(), c.placer_calls) << c.name;
        EXPECT_EQ(fake.prompts.size(), c.error_box ? 1 : 0) << c.name;
        if (c.error_box) {
            EXPECT_TRUE(fake.prompts[0].startsWith("error|エラー|")) << c.name;
        }
        d->ok();
        // The stored position has to survive the attempt. The record had no `x_ratio`, so 0.75 is
        // the default that `ok()` writes, not a value from the preview.
        EXPECT_EQ(saved()["position"], "左上") << c.name;
        EXPECT_EQ(saved()["x_ratio"], 0.75) << c.name;
    }
}

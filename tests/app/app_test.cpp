#include <gtest/gtest.h>

#include <QDialog>

#include <QPushButton>

#include <QProgressBar>

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/app.h"
#include "app/drop_zone.h"
#include "app/main_window.h"
#include "dialogs/crop/crop_dialog.h"
#include "dialogs/placer/placer_dialog.h"
#include "dialogs/placer/style_panel.h"
#include "dialogs/settings/settings_dialog.h"
#include "imaging/decode.h"
#include "settings/config.h"
#include "support/codec_fixtures.h"
#include "support/fake_services.h"
#include "support/fixtures.h"
#include "support/gui_input.h"
#include "support/image_fixtures.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using orvane::App;
using orvane::Config;
using orvane::SettingsDialog;

namespace {

// A record with both dialogs off, so a drop goes straight to the job.
Config direct_settings(const TempDir& dir) {
    return Config{{"wm_type", "none"},           {"output_dir", (dir / "out").string()},
                  {"position", "右下"},           {"size_percent", 20.0},
                  {"opacity", 70.0},              {"crop_on_drop", false},
                  {"preview_on_drop", false},     {"copy_to_clipboard", true},
                  {"open_url_on_done", true},     {"post_url", "https://x.com/intent/post"},
                  {"default_tweet", "a b"}};
}

// Acts on the settings dialog once it runs modally.
void when_settings_open(std::function<void(SettingsDialog&)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->deleteLater();
        poll->stop();
        act(*dialog);
    });
    poll->start(10);
}

// Answers the modal dialogs in the order they open, one step each; every
// step must close its dialog. Counts the steps taken.
struct ModalScript {
    std::vector<std::function<void(QDialog&)>> steps;
    size_t taken = 0;
    QTimer poll;

    explicit ModalScript(std::vector<std::function<void(QDialog&)>> script) : steps(std::move(script)) {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->property("answered").toBool() || taken == steps.size()) return;
            dialog->setProperty("answered", true);  // a dialog may reuse the last one's address
            steps[taken++](*dialog);
        });
        poll.start(10);
    }
};

// A step of a ModalScript for a dialog of type T; another dialog fails the
// test and is cancelled.
template <class T>
std::function<void(QDialog&)> when_it_is(std::function<void(T&)> act) {
    return [act](QDialog& d) {
        if (auto* dialog = qobject_cast<T*>(&d)) return act(*dialog);
        ADD_FAILURE() << "unexpected dialog: " << d.windowTitle().toStdString();
        d.reject();
    };
}

struct AppFixture : ::testing::Test {
    TempDir dir;
    FakeServices fake;
    std::unique_ptr<App> app;

    void start(const std::optional<Config>& cfg,
               orvane::JobRunner::PayloadBuilder build_payloads = orvane::build_clipboard_payloads) {
        if (cfg) orvane::save_config(*cfg, dir / "config.json");
        app = std::make_unique<App>(fake.services(dir / "config.json"), std::move(build_payloads));
    }
    QString status() const { return app->status->text(); }
    bool wait_idle() {
        return QTest::qWaitFor([&] { return !app->processing(); }, 10000);
    }
    // Closes the main window, so that a test may start another.
    void stop() {
        if (app && app->window) delete app->window;
        if (app) app->window = nullptr;
    }
    void TearDown() override { stop(); }
};

}  // namespace

TEST_F(AppFixture, BuildsTheMainWindow) {
    start(std::nullopt);
    EXPECT_EQ(app->window->windowTitle(), "Orvane v2.6.1");
    EXPECT_EQ(app->drop_zone->text(), "ここに画像をドロップ");
    EXPECT_EQ(app->summary->text(),
              "WM: 画像  |  出力: (未設定)  |  トリミング・プレビュー・クリップボード・URL起動");
    EXPECT_EQ(status(), "");
}

// A long status or summary goes on over further lines: all of it shows, and
// the window keeps its width while the drop zone gives up the height.
TEST_F(AppFixture, LongTextsWrapWithoutWideningTheWindow) {
    start(direct_settings(dir));
    app->window->show();
    const QSize size = app->window->size();
    const int min_width = app->window->minimumSizeHint().width();
    const QString long_text = QString("完了: とても長い名前の写真_wm.png (1.2s) / クリップボードコピー済 (Ctrl+V)").repeated(2);
    app->set_status(long_text);
    app->summary->setText(long_text);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(app->window->size(), size);
    EXPECT_EQ(app->window->minimumSizeHint().width(), min_width);
    EXPECT_EQ(status(), long_text);
    for (const QLabel* label : {static_cast<QLabel*>(app->status), static_cast<QLabel*>(app->summary)}) {
        const int lines = label->fontMetrics().horizontalAdvance(long_text) / label->contentsRect().width() + 1;
        ASSERT_GE(lines, 2);
        EXPECT_GE(label->contentsRect().height(), lines * label->fontMetrics().height());
        EXPECT_EQ(label->height(), label->heightForWidth(label->width()));
        EXPECT_LE(label->mapTo(app->window, QPoint(0, label->height())).y(), app->window->height());
    }
    EXPECT_LE(app->status->geometry().bottom(), app->window->findChildren<QPushButton*>().at(0)->geometry().top());
}

// While a job runs the progress window is up and the buttons rest, yet the
// drop zone still takes drops; at completion the progress window is gone
// before the clipboard copy or the error box.
TEST_F(AppFixture, ProgressWindowLayoutAndClosingOrder) {
    start(direct_settings(dir));
    app->window->show();
    QStringList progress_seen;
    fake.on_call = [&](const char* what) {
        bool up = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            up |= w->isVisible() && w->windowTitle() == "処理中";
        progress_seen << QString("%1:%2").arg(what).arg(up);
    };
    write_test_png(dir / "p.png");
    app->on_drop({QString::fromStdString((dir / "p.png").string())});
    QDialog* progress = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "処理中") progress = qobject_cast<QDialog*>(w);
    ASSERT_TRUE(progress);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    for (auto* button : app->window->findChildren<QPushButton*>()) EXPECT_FALSE(button->isEnabled());
    auto* bar = progress->findChild<QProgressBar*>();
    auto* label = progress->findChild<QLabel*>();
    const QRect b = bar->geometry(), l = label->geometry();
    EXPECT_EQ(b.width(), 240);
    EXPECT_GE(b.x(), 20);
    EXPECT_GE(progress->width() - b.right() - 1, 20);
    EXPECT_EQ(progress->height() - b.bottom() - 1, 20);
    EXPECT_GE(l.x(), 20);
    EXPECT_GE(l.y(), 20);
    EXPECT_GE(b.y() - l.bottom() - 1, 20);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(progress_seen, QStringList{"copy:0"});
    for (auto* button : app->window->findChildren<QPushButton*>()) EXPECT_TRUE(button->isEnabled());

    write_bytes(dir / "broken.png", "not a png");
    progress_seen.clear();
    app->on_drop({QString::fromStdString((dir / "broken.png").string())});
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(progress_seen, QStringList{"error:0"});
}

// Work that never ends (a file on a dead network drive, say; here the
// clipboard's payloads, the step that can be held up) does not hold the
// program open: the event loop ends with the window, the worker is left
// running, and main() ends the process without it.
TEST_F(AppFixture, ClosingTheWindowDoesNotWaitForAStuckJob) {
    auto release = std::make_shared<std::promise<void>>();
    auto entered = std::make_shared<std::atomic<bool>>(false);
    auto builder_done = std::make_shared<std::atomic<bool>>(false);
    start(direct_settings(dir), [gate = release->get_future().share(), entered, builder_done](
                                    const orvane::Image& img, const fs::path& saved) {
        *entered = true;
        gate.wait_for(std::chrono::seconds(20));
        *builder_done = true;
        return orvane::build_clipboard_payloads(img, saved);
    });
    write_test_png(dir / "p.png");
    app->on_drop({QString::fromStdString((dir / "p.png").string())});
    ASSERT_TRUE(app->processing());
    QTimer close_when_stuck;
    QObject::connect(&close_when_stuck, &QTimer::timeout, [&] {
        if (!*entered || !app->window) return;
        app->window->close();
        app->window = nullptr;  // closing deletes it
        QApplication::quit();
    });
    close_when_stuck.start(10);
    app->run();
    EXPECT_TRUE(*entered);
    EXPECT_TRUE(app->processing());
    EXPECT_FALSE(*builder_done) << "the window's close waited for the job";
    release->set_value();
}

TEST_F(AppFixture, DropWithoutSettingsIsRefused) {
    start(Config::object());
    app->on_drop({QString::fromStdString((dir / "a.png").string())});
    EXPECT_EQ(fake.prompts, QStringList{"warning|未設定|先に設定してください"});
}

TEST_F(AppFixture, UnsupportedDropsAreNamedInTheStatus) {
    start(direct_settings(dir));
    fs::create_directories(dir / "photos.png");
    for (const char* dropped : {"photos.png", "photos.png/"}) {
        app->on_drop({QString::fromStdString((dir / dropped).string())});
        EXPECT_EQ(status(), "スキップ: photos.png") << dropped;
    }
}

TEST_F(AppFixture, OneDropStartsOneJobAndSkipsTheRest) {
    start(direct_settings(dir));
    write_test_png(dir / "b.png");
    write_test_png(dir / "c.png");
    const QStringList paths = {QString::fromStdString((dir / "a.txt").string()),
                               QString::fromStdString((dir / "b.png").string()),
                               QString::fromStdString((dir / "c.png").string())};
    app->on_drop(paths);
    EXPECT_EQ(status(), "処理中: b.png ...  (他 2 件は処理中のためスキップ)");

    app->on_drop(paths);
    EXPECT_EQ(status(), "処理中です。完了をお待ちください。");

    ASSERT_TRUE(wait_idle());
    EXPECT_TRUE(fs::exists(dir / "out" / "b_wm.png"));
    EXPECT_FALSE(fs::exists(dir / "out" / "c_wm.png"));
    EXPECT_EQ(fake.copies, 1);
    EXPECT_EQ(fake.urls, QStringList{"https://x.com/intent/post?text=a%20b"});
    EXPECT_TRUE(status().startsWith("完了: b_wm.png (")) << status().toStdString();
    EXPECT_TRUE(status().endsWith("s) / X: そのまま / クリップボードコピー済 (Ctrl+V) / ブラウザ起動 / 他 2 件は処理中のためスキップ"
                                  " / 処理中にドロップされた 3 件は処理していません"))
        << status().toStdString();
}

TEST_F(AppFixture, CompletionPartsFollowTheLiveSettings) {
    Config cfg = direct_settings(dir);
    cfg["copy_to_clipboard"] = false;
    cfg["post_url"] = "  ";
    cfg["move_original_enabled"] = true;
    cfg["original_dir"] = (dir / "originals").string();
    start(cfg);
    write_test_png(dir / "p.png");
    app->on_drop({QString::fromStdString((dir / "p.png").string())});
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(fake.copies, 0);
    EXPECT_TRUE(fake.urls.isEmpty());
    EXPECT_TRUE(status().endsWith("s) / X: そのまま / 原本→p.png")) << status().toStdString();
    EXPECT_TRUE(fs::exists(dir / "originals" / "p.png"));
}

// The clipboard payloads are built on the worker when copying is on at the
// start; the setting at completion still decides.
struct CopySettingFlip : AppFixture, ::testing::WithParamInterface<bool> {};

TEST_P(CopySettingFlip, CompletionFollowsTheSettingOfThatMoment) {
    const bool on_at_start = GetParam();
    Config cfg = direct_settings(dir);
    cfg["copy_to_clipboard"] = on_at_start;
    start(cfg);
    write_test_png(dir / "p.png", 40, 30, orvane::rgba(200, 10, 10, 90));
    app->on_drop({QString::fromStdString((dir / "p.png").string())});
    app->store.live()["copy_to_clipboard"] = !on_at_start;  // the job is still running
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(fake.copies, on_at_start ? 0 : 1);
    if (!on_at_start) {
        EXPECT_EQ(fake.copied_png, read_bytes(dir / "out" / "p_wm.png"));
    }
}

INSTANTIATE_TEST_SUITE_P(App, CopySettingFlip, ::testing::Bool());

// The progress window goes once the result is saved and filed, and the
// time reported is the job's; the payloads are built afterwards off the GUI
// thread, which meanwhile goes on. The browser opens only once the picture
// is on the clipboard, so that a paste into the post page finds it.
TEST_F(AppFixture, ProgressWindowClosesAtTheSaveAndTheClipboardFollows) {
    struct Gate {
        std::promise<void> open;
        std::shared_future<void> opened = open.get_future().share();
        std::atomic<bool> waiting{false};
    };
    auto gate = std::make_shared<Gate>();
    start(direct_settings(dir), [gate](const orvane::Image& img, const fs::path& saved) {
        gate->waiting = true;
        gate->opened.wait();
        return orvane::build_clipboard_payloads(img, saved);
    });
    QStringList urls_at_copy;
    fake.on_call = [&](const char*) { urls_at_copy = fake.urls; };
    write_test_png(dir / "p.png");
    app->on_drop({QString::fromStdString((dir / "p.png").string())});
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting.load(); }, 10000));
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible() && w->windowTitle() == "処理中");
    for (auto* button : app->window->findChildren<QPushButton*>()) EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(fs::exists(dir / "out" / "p_wm.png"));
    EXPECT_TRUE(QRegularExpression(R"(^完了: p_wm\.png \(\d+\.\ds\) / X: そのまま / クリップボード準備中…$)").match(status()).hasMatch())
        << status().toStdString();
    EXPECT_TRUE(fake.urls.isEmpty());
    EXPECT_TRUE(app->processing());  // a drop now is asked to wait

    gate->open.set_value();
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(fake.copies, 1);
    EXPECT_EQ(fake.copied_png, read_bytes(dir / "out" / "p_wm.png"));
    EXPECT_TRUE(urls_at_copy.isEmpty());
    EXPECT_EQ(fake.urls.size(), 1);
    EXPECT_TRUE(status().endsWith("s) / X: そのまま / クリップボードコピー済 (Ctrl+V) / ブラウザ起動")) << status().toStdString();
}

// With the X copy on, a PNG copy is what goes to the clipboard: it is what
// the user is about to post. The line names the copy and says X keeps the PNG.
TEST_F(AppFixture, TheXCopyIsWhatIsCopiedWhenItIsAPng) {
    Config cfg = direct_settings(dir);
    cfg["x_copy_enabled"] = true;
    start(cfg);
    write_test_png(dir / "p.png", 40, 30, orvane::rgba(200, 10, 10, 90));
    app->on_drop({QString::fromStdString((dir / "p.png").string())});
    ASSERT_TRUE(wait_idle());
    ASSERT_TRUE(fs::exists(dir / "out" / "p_x.png"));
    EXPECT_EQ(fake.copied_png, read_bytes(dir / "out" / "p_x.png"));
    EXPECT_NE(fake.copied_png, read_bytes(dir / "out" / "p_wm.png"));  // an indexed PNG of one colour
    const std::string size = orvane::x::size_text(fs::file_size(dir / "out" / "p_x.png"));
    EXPECT_TRUE(status().contains(QString::fromStdString(" / X: そのまま / X用: p_x.png " + size + " / クリップボードコピー済")))
        << status().toStdString();
    EXPECT_TRUE(size.ends_with(" kB")) << size;
}

TEST_F(AppFixture, FailuresOfClipboardAndBrowserBecomeParts) {
    start(direct_settings(dir));
    fake.clipboard_failure = "busy";
    fake.url_failure = "no browser";
    write_test_png(dir / "p.png");
    app->on_drop({QString::fromStdString((dir / "p.png").string())});
    ASSERT_TRUE(wait_idle());
    EXPECT_TRUE(status().endsWith(" / クリップボードコピー失敗: busy / URLを開けませんでした: no browser"))
        << status().toStdString();
}

// The payloads are built on the worker; their failure is the clipboard's
// part of the status and nothing is copied. The file arrives by a real drop.
TEST_F(AppFixture, FailedPayloadBuildBecomesTheClipboardPart) {
    std::thread::id built_on;
    start(direct_settings(dir), [&](const orvane::Image&, const fs::path&) -> orvane::ClipboardPayloads {
        built_on = std::this_thread::get_id();
        throw std::runtime_error("メモリ不足");
    });
    write_test_png(dir / "p.png");
    ASSERT_TRUE(drop_urls(app->drop_zone, {QUrl::fromLocalFile(QString::fromStdString((dir / "p.png").string()))}));
    QCoreApplication::processEvents();  // the drop is handled once it has ended
    ASSERT_TRUE(app->processing());
    ASSERT_TRUE(wait_idle());
    EXPECT_TRUE(status().startsWith("完了: p_wm.png")) << status().toStdString();
    EXPECT_TRUE(status().endsWith(" / クリップボードコピー失敗: メモリ不足 / ブラウザ起動")) << status().toStdString();
    EXPECT_EQ(fake.copies, 0);
    EXPECT_NE(built_on, std::this_thread::get_id());
    EXPECT_NE(built_on, std::thread::id());
}

// The file's dialogs open only once the drop has ended: until then the
// program the file came from waits, and wine gives the dialogs no input.
TEST_F(AppFixture, DropEndsBeforeItsDialogsOpen) {
    Config cfg = direct_settings(dir);
    cfg["crop_on_drop"] = true;
    start(cfg);
    write_test_png(dir / "p.png");
    bool drop_ended = false;
    ModalScript script({when_it_is<orvane::CropDialog>([&](orvane::CropDialog& c) {
        EXPECT_TRUE(drop_ended);
        c.reject();
    })});
    ASSERT_TRUE(drop_urls(app->drop_zone, {QUrl::fromLocalFile(QString::fromStdString((dir / "p.png").string()))}));
    drop_ended = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.taken == 1; }, 10000));
    EXPECT_EQ(status(), "キャンセルしました");
}

TEST_F(AppFixture, FailedJobShowsAnErrorAndTouchesNothing) {
    start(direct_settings(dir));
    write_bytes(dir / "broken.png", "not a png");
    write_test_png(dir / "next.png");
    app->on_drop({QString::fromStdString((dir / "broken.png").string()), QString::fromStdString((dir / "next.png").string())});
    ASSERT_TRUE(wait_idle());
    ASSERT_EQ(fake.prompts.size(), 1);
    EXPECT_TRUE(fake.prompts[0].startsWith("error|処理エラー|broken.png\n")) << fake.prompts[0].toStdString();
    EXPECT_TRUE(status().startsWith("エラー: "));
    EXPECT_TRUE(status().endsWith(" / 他 1 件は処理中のためスキップ")) << status().toStdString();
    EXPECT_FALSE(fs::exists(dir / "out" / "next_wm.png"));
    EXPECT_EQ(fake.copies, 0);
    EXPECT_TRUE(fake.urls.isEmpty());
}

TEST_F(AppFixture, OpenOutputOpensOnlyAnExistingFolder) {
    start(direct_settings(dir));
    app->open_output();
    EXPECT_TRUE(fake.folders.isEmpty());
    fs::create_directories(dir / "out");
    app->open_output();
    EXPECT_EQ(fake.folders, QStringList{QString::fromStdString((dir / "out").string())});
}

TEST_F(AppFixture, GeometryIsSavedOnlyOnceEnabledAndAlwaysOnClose) {
    start(std::nullopt);
    app->window->setGeometry(100, 120, 480, 320);
    app->on_window_geometry_change();
    EXPECT_FALSE(app->geometry_save_timer.isActive());
    app->enable_geometry_save();
    app->on_window_geometry_change();
    app->on_window_geometry_change();
    EXPECT_TRUE(app->geometry_save_timer.isActive());
    EXPECT_FALSE(fs::exists(dir / "config.json"));

    app->on_close();
    EXPECT_EQ(read_bytes(dir / "config.json"), "{\r\n  \"window_geometry\": \"480x320+100+120\"\r\n}");
}

// Moves before the start-up delay are not saved; after it, a burst of moves
// gives one write of the final place once the window has rested 500 ms.
TEST_F(AppFixture, GeometryIsWrittenOnceAfterTheLastMoveAndNotDuringStartUp) {
    start(Config{{"wm_type", "none"}});  // set up, so no settings dialog opens
    const std::string before = read_bytes(dir / "config.json");
    app->window->show();
    app->window->move(200, 100);
    QTest::qWait(1000);  // timers never fire early: still within the start-up delay
    app->window->move(201, 100);
    EXPECT_FALSE(app->geometry_save_timer.isActive());
    int x = 202;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        app->window->move(x++, 100);
        return app->geometry_save_timer.isActive();
    }, 5000));
    for (const QPoint p : {QPoint(210, 110), QPoint(220, 120), QPoint(230, 130)}) app->window->move(p);
    EXPECT_TRUE(app->geometry_save_timer.isActive());
    EXPECT_TRUE(app->geometry_save_timer.isSingleShot());
    EXPECT_EQ(app->geometry_save_timer.interval(), 500);
    EXPECT_EQ(read_bytes(dir / "config.json"), before) << "nothing written while the window moves";

    ASSERT_TRUE(QTest::qWaitFor([&] { return read_bytes(dir / "config.json") != before; }, 5000));
    // The window system may add a frame around the place asked for.
    const QRect last = app->window->geometry();
    EXPECT_EQ(QPoint(last.x() / 10, last.y() / 10), QPoint(23, 13));
    EXPECT_EQ(orvane::load_config(dir / "config.json"),
              (Config{{"wm_type", "none"},
                      {"window_geometry", QString("%1x%2+%3+%4").arg(last.width()).arg(last.height())
                                              .arg(last.x()).arg(last.y()).toStdString()}}));
    EXPECT_FALSE(app->geometry_save_timer.isActive());
}

TEST_F(AppFixture, GeometryUnder50PixelsEitherWayIsNotSaved) {
    const struct {
        QRect rect;
        const char* saved;
    } cases[] = {
        {{10, 20, 49, 320}, nullptr},
        {{10, 20, 480, 49}, nullptr},
        {{10, 20, 50, 50}, "50x50+10+20"},
    };
    for (const auto& c : cases) {
        start(Config{{"wm_type", "none"}});
        app->window->setMinimumSize(0, 0);
        app->window->layout()->setSizeConstraint(QLayout::SetNoConstraint);
        app->window->setGeometry(c.rect);
        ASSERT_EQ(app->window->geometry(), c.rect);
        app->save_geometry_now();
        const Config cfg = *orvane::load_config(dir / "config.json");
        if (c.saved) {
            EXPECT_EQ(cfg, (Config{{"wm_type", "none"}, {"window_geometry", c.saved}}));
        } else {
            EXPECT_EQ(cfg, (Config{{"wm_type", "none"}})) << c.rect.width() << "x" << c.rect.height();
        }
        stop();
    }
}

TEST_F(AppFixture, StoredGeometryOffTheScreenGivesTheCentredDefault) {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QRect centred((screen.width() - 480) / 2, (screen.height() - 320) / 2, 480, 320);
    for (const char* stored : {"480x320+20000+100", "480x320+-20000+100", "480x320+100+20000", "480x320+100+-20000"}) {
        start(Config{{"wm_type", "none"}, {"window_geometry", stored}});
        EXPECT_EQ(app->window->geometry(), centred) << stored;
        stop();
    }
}

TEST_F(AppFixture, StoredGeometryIsRestoredWhenVisible) {
    start(Config{{"window_geometry", "500x400+30+40"}});
    const QRect g = app->window->geometry();
    EXPECT_EQ(g, QRect(30, 40, 500, 400));
}

TEST_F(AppFixture, FirstStartOpensTheSettingsAndAdoptsTheSavedRecord) {
    start(std::nullopt);
    when_settings_open([&](SettingsDialog& d) {
        d.none_choice->click();
        d.output_field->setText(QString::fromStdString((dir / "results").string()));
        app->store.live() = Config{{"window_geometry", "480x320+1+1"}};  // written while the dialog is open
        d.ok();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return status() == "設定を保存しました"; }, 5000));
    ASSERT_TRUE(app->store.record());
    EXPECT_EQ(app->store.record(), orvane::load_config(dir / "config.json"));
    EXPECT_FALSE(app->store.record()->contains("window_geometry"));
    EXPECT_EQ(app->summary->text(), "WM: なし  |  出力: results  |  トリミング・プレビュー・クリップボード・URL起動");
}

TEST_F(AppFixture, CancelledSettingsLeaveRecordAndStatus) {
    start(direct_settings(dir));
    const std::string file_before = read_bytes(dir / "config.json");
    const std::optional<Config> cfg_before = app->store.record();
    app->set_status("前の表示");
    when_settings_open([](SettingsDialog& d) {
        d.post_url_field->setText("https://example.com/changed");
        d.reject();
    });
    app->open_settings();
    EXPECT_EQ(status(), "前の表示");
    EXPECT_EQ(app->store.record(), cfg_before);
    EXPECT_EQ(read_bytes(dir / "config.json"), file_before);
}

TEST_F(AppFixture, RecordWithoutWatermarkKindIsNotSetUp) {
    start(Config{{"window_geometry", "480x320+10+10"}});
    bool opened = false;
    when_settings_open([&](SettingsDialog& d) {
        opened = true;
        d.reject();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened; }, 3000));
    write_test_png(dir / "p.png");
    app->on_drop({QString::fromStdString((dir / "p.png").string())});
    EXPECT_EQ(fake.prompts, QStringList{"warning|未設定|先に設定してください"});
    EXPECT_FALSE(app->processing());
}

// Said in a box before the settings dialog opens, with the reason, and kept
// in the status line.
TEST_F(AppFixture, UnreadableSettingsAreToldWithTheirReasonBeforeTheSettingsDialog) {
    write_bytes(dir / "config.json", "{\n  \"a\": 1,\n  broken");
    start(std::nullopt);
    const QString told = "設定ファイルを読めませんでした（JSON の書き方に誤りがあります（3 行目 3 文字目））。"
                         "元のファイルは config.json.bak に保存しました。";
    EXPECT_EQ(status(), told);
    QStringList seen_when_settings_opened;
    when_settings_open([&](SettingsDialog& d) {
        seen_when_settings_opened = fake.prompts;
        d.reject();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen_when_settings_opened.isEmpty(); }, 3000));
    EXPECT_EQ(seen_when_settings_opened, QStringList{"warning|設定ファイル|" + told});
    EXPECT_EQ(read_bytes(dir / "config.json.bak"), "{\n  \"a\": 1,\n  broken");
}

// The program's own dialogs, through the flow: the placement dialog is
// titled with the file and offers 戻る, and each pass starts from the
// settings' style again, whatever the last pass changed; a cancel in either
// dialog ends the file with "キャンセルしました" and no job.
TEST_F(AppFixture, RealDialogsRedoWithAFreshStyleAndCancel) {
    Config cfg = direct_settings(dir);
    cfg["wm_type"] = "image";
    cfg["watermark_path"] = (dir / "mark.png").string();
    cfg["wm_rotation_deg"] = 15;
    cfg["crop_on_drop"] = false;
    cfg["preview_on_drop"] = true;
    start(cfg);
    write_test_png(dir / "mark.png", 30, 10);
    write_test_png(dir / "p.png", 300, 200);
    ModalScript script({
        when_it_is<orvane::PlacerDialog>([](orvane::PlacerDialog& p) {
            EXPECT_EQ(p.windowTitle(), "位置調整 — p.png");
            EXPECT_TRUE(p.redo_button && p.redo_button->text() == "戻る" && p.redo_button->isVisible());
            EXPECT_EQ(p.editor().style().rotation_deg, 15);
            p.panel->flip_h_button->click();
            EXPECT_TRUE(p.editor().style().flip_h);
            p.redo_crop();
        }),
        when_it_is<orvane::CropDialog>([](orvane::CropDialog& c) { c.skip(); }),
        when_it_is<orvane::PlacerDialog>([](orvane::PlacerDialog& p) {
            EXPECT_EQ(p.editor().style().rotation_deg, 15);
            EXPECT_FALSE(p.editor().style().flip_h);
            p.cancel();
        }),
        when_it_is<orvane::CropDialog>([](orvane::CropDialog& c) { c.reject(); }),
    });
    const QString dropped = QString::fromStdString((dir / "p.png").string());
    app->on_drop({dropped});
    EXPECT_EQ(script.taken, 3u);
    EXPECT_EQ(status(), "キャンセルしました");

    app->store.live()["crop_on_drop"] = true;
    app->set_status("");
    app->on_drop({dropped});
    EXPECT_EQ(script.taken, 4u);
    EXPECT_EQ(status(), "キャンセルしました");
    EXPECT_FALSE(app->processing());
    EXPECT_FALSE(fs::exists(dir / "out"));
    const Config saved = *orvane::load_config(dir / "config.json");
    EXPECT_EQ(saved["wm_rotation_deg"], 15);
    EXPECT_FALSE(saved.contains("x_ratio"));
    EXPECT_TRUE(fake.prompts.isEmpty()) << fake.prompts.join("; ").toStdString();
}

// A photograph that breaks after its first scan opens the crop dialog on its
// quick stand-in; the full decode then refuses it, the dialog closes by
// itself and the drop ends in the decode's error, as for a file the dialog
// cannot open at all. No job starts.
TEST_F(AppFixture, APhotographBrokenAfterItsFirstScanEndsInTheDecodesError) {
    Config cfg = direct_settings(dir);
    cfg["crop_on_drop"] = true;
    start(cfg);
    const fs::path file = dir / "cut.jpg";
    orvane::testing::save_progressive_jpeg(orvane::testing::photo_like(2000, 1300), file);
    const std::string bytes = read_bytes(file);
    write_bytes(file, bytes.substr(0, orvane::testing::scan_starts(bytes).at(1)));
    QString refused;
    try {
        orvane::load_image(file);
    } catch (const std::runtime_error& e) {
        refused = QString::fromUtf8(e.what());
    }
    ASSERT_FALSE(refused.isEmpty());
    QTimer stuck;  // a dialog that stayed open would hold the test for ever
    QObject::connect(&stuck, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    stuck.start(20000);
    app->on_drop({QString::fromStdString(file.string())});
    EXPECT_EQ(fake.prompts, QStringList{"error|エラー|cut.jpg\n" + refused});
    EXPECT_FALSE(app->processing());
}

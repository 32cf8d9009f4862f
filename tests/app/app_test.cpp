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

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "app/app.h"
#include "imaging/decode.h"
#include "imaging/png/writer.h"
#include "app/drop_zone.h"
#include "app/main_window.h"
#include "dialogs/settings/settings_dialog.h"
#include "settings/config.h"
#include "support/fake_services.h"
#include "support/fixtures.h"
#include "support/gui_input.h"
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

struct AppFixture : ::testing::Test {
    TempDir dir;
    FakeServices fake;
    std::unique_ptr<App> app;

    void start(const std::optional<Config>& cfg,
               orvane::JobRunner::PayloadBuilder build_payloads = orvane::build_clipboard_payloads) {
        if (cfg) orvane::save_config(*cfg, dir / "config.json");
        app = std::make_unique<App>(fake.services(dir / "config.json"), std::move(build_payloads));
    }
    QString status() const { return app->status->full_text(); }
    bool wait_idle() {
        return QTest::qWaitFor([&] { return !app->processing(); }, 10000);
    }
    // Closes the main window, so that a test may start another.
    void stop() {
        if (app && app->root) delete app->root;
        if (app) app->root = nullptr;
    }
    void TearDown() override { stop(); }
};

}  // namespace

TEST_F(AppFixture, BuildsTheMainWindow) {
    start(std::nullopt);
    EXPECT_EQ(app->root->windowTitle(), "Orvane v2.6.1");
    EXPECT_EQ(app->drop_label->text(), "ここに画像をドロップ");
    EXPECT_EQ(app->summary->full_text(),
              "WM: 画像  |  出力: (未設定)  |  トリミング・プレビュー・クリップボード・URL起動");
    EXPECT_EQ(status(), "");
}

TEST_F(AppFixture, LongTextsNeverWidenTheWindow) {
    start(direct_settings(dir));
    app->root->show();
    const int width = app->root->width();
    const int min_width = app->root->minimumSizeHint().width();
    const QString long_text = QString("長い名前").repeated(75);  // 300 characters
    app->set_status(long_text);
    app->summary->set_full_text(long_text);
    QApplication::processEvents();
    EXPECT_EQ(app->root->width(), width);
    EXPECT_EQ(app->root->minimumSizeHint().width(), min_width);
    EXPECT_LT(app->status->text().size(), long_text.size());
    EXPECT_TRUE(app->status->text().contains(QChar(0x2026)));  // shortened in the middle
    EXPECT_EQ(app->status->toolTip(), long_text);
    EXPECT_EQ(status(), long_text);
}

// While a job runs the progress window is up and the buttons rest, yet the
// drop zone still takes drops; at completion the progress window is gone
// before the clipboard copy or the error box.
TEST_F(AppFixture, ProgressWindowLayoutAndClosingOrder) {
    start(direct_settings(dir));
    app->root->show();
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
    for (auto* button : app->root->findChildren<QPushButton*>()) EXPECT_FALSE(button->isEnabled());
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
    for (auto* button : app->root->findChildren<QPushButton*>()) EXPECT_TRUE(button->isEnabled());

    write_bytes(dir / "broken.png", "not a png");
    progress_seen.clear();
    app->on_drop({QString::fromStdString((dir / "broken.png").string())});
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(progress_seen, QStringList{"error:0"});
}

// A job that never ends (a file on a dead network drive, say) does not
// hold the program open: the event loop ends with the window, the worker is
// left running, and main() ends the process without it.
TEST_F(AppFixture, ClosingTheWindowDoesNotWaitForAStuckJob) {
    auto release = std::make_shared<std::promise<void>>();
    auto builder_done = std::make_shared<std::atomic<bool>>(false);
    start(direct_settings(dir), [gate = release->get_future().share(), builder_done](const orvane::Image& img) {
        gate.wait_for(std::chrono::seconds(20));
        *builder_done = true;
        return orvane::build_clipboard_payloads(img);
    });
    write_test_png(dir / "p.png");
    app->on_drop({QString::fromStdString((dir / "p.png").string())});
    ASSERT_TRUE(app->processing());
    QTimer::singleShot(50, app->root, [this] {
        app->root->close();
        app->root = nullptr;  // closing deletes it
        QApplication::quit();
    });
    app->run();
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
    EXPECT_TRUE(status().endsWith("s) / クリップボードコピー済 (Ctrl+V) / ブラウザ起動")) << status().toStdString();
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
    EXPECT_TRUE(status().endsWith("s) / 原本→p.png")) << status().toStdString();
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
        EXPECT_EQ(fake.copied_png, orvane::encode_png(orvane::load_image(dir / "out" / "p_wm.png")));
    }
}

INSTANTIATE_TEST_SUITE_P(App, CopySettingFlip, ::testing::Bool());

TEST_F(AppFixture, PayloadsBuiltOnTheWorkerAreTheResultsPng) {
    start(direct_settings(dir));
    write_test_png(dir / "p.png", 40, 30, orvane::rgba(200, 10, 10, 90));
    app->on_drop({QString::fromStdString((dir / "p.png").string())});
    ASSERT_TRUE(wait_idle());
    ASSERT_EQ(fake.copies, 1);
    EXPECT_EQ(fake.copied_png, orvane::encode_png(orvane::load_image(dir / "out" / "p_wm.png")));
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
    start(direct_settings(dir), [&](const orvane::Image&) -> orvane::ClipboardPayloads {
        built_on = std::this_thread::get_id();
        throw std::runtime_error("メモリ不足");
    });
    write_test_png(dir / "p.png");
    ASSERT_TRUE(drop_urls(app->drop_label, {QUrl::fromLocalFile(QString::fromStdString((dir / "p.png").string()))}));
    ASSERT_TRUE(app->processing());
    ASSERT_TRUE(wait_idle());
    EXPECT_TRUE(status().startsWith("完了: p_wm.png")) << status().toStdString();
    EXPECT_TRUE(status().endsWith(" / クリップボードコピー失敗: メモリ不足 / ブラウザ起動")) << status().toStdString();
    EXPECT_EQ(fake.copies, 0);
    EXPECT_NE(built_on, std::this_thread::get_id());
    EXPECT_NE(built_on, std::thread::id());
}

TEST_F(AppFixture, FailedJobShowsAnErrorAndTouchesNothing) {
    start(direct_settings(dir));
    write_bytes(dir / "broken.png", "not a png");
    app->on_drop({QString::fromStdString((dir / "broken.png").string())});
    ASSERT_TRUE(wait_idle());
    ASSERT_EQ(fake.prompts.size(), 1);
    EXPECT_TRUE(fake.prompts[0].startsWith("error|処理エラー|broken.png\n")) << fake.prompts[0].toStdString();
    EXPECT_TRUE(status().startsWith("エラー: "));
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
    app->root->setGeometry(100, 120, 480, 320);
    app->on_root_configure();
    EXPECT_FALSE(app->geometry_save_timer.isActive());
    app->enable_geometry_save();
    app->on_root_configure();
    app->on_root_configure();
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
    app->root->show();
    app->root->move(200, 100);
    QTest::qWait(1000);  // timers never fire early: still within the start-up delay
    app->root->move(201, 100);
    EXPECT_FALSE(app->geometry_save_timer.isActive());
    int x = 202;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        app->root->move(x++, 100);
        return app->geometry_save_timer.isActive();
    }, 5000));
    for (const QPoint p : {QPoint(210, 110), QPoint(220, 120), QPoint(230, 130)}) app->root->move(p);
    EXPECT_TRUE(app->geometry_save_timer.isActive());
    EXPECT_TRUE(app->geometry_save_timer.isSingleShot());
    EXPECT_EQ(app->geometry_save_timer.interval(), 500);
    EXPECT_EQ(read_bytes(dir / "config.json"), before) << "nothing written while the window moves";

    ASSERT_TRUE(QTest::qWaitFor([&] { return read_bytes(dir / "config.json") != before; }, 5000));
    // The window system may add a frame around the place asked for.
    const QRect last = app->root->geometry();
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
        app->root->setMinimumSize(0, 0);
        app->root->layout()->setSizeConstraint(QLayout::SetNoConstraint);
        app->root->setGeometry(c.rect);
        ASSERT_EQ(app->root->geometry(), c.rect);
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
        EXPECT_EQ(app->root->geometry(), centred) << stored;
        stop();
    }
}

TEST_F(AppFixture, StoredGeometryIsRestoredWhenVisible) {
    start(Config{{"window_geometry", "500x400+30+40"}});
    const QRect g = app->root->geometry();
    EXPECT_EQ(g, QRect(30, 40, 500, 400));
}

TEST_F(AppFixture, FirstStartOpensTheSettingsAndAdoptsTheSavedRecord) {
    start(std::nullopt);
    when_settings_open([&](SettingsDialog& d) {
        d.rb_none->click();
        d.v_out->setText(QString::fromStdString((dir / "results").string()));
        app->store.live() = Config{{"window_geometry", "480x320+1+1"}};  // written while the dialog is open
        d.ok();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return status() == "設定を保存しました"; }, 5000));
    ASSERT_TRUE(app->store.record());
    EXPECT_EQ(app->store.record(), orvane::load_config(dir / "config.json"));
    EXPECT_FALSE(app->store.record()->contains("window_geometry"));
    EXPECT_EQ(app->summary->full_text(), "WM: なし  |  出力: results  |  トリミング・プレビュー・クリップボード・URL起動");
}

TEST_F(AppFixture, CancelledSettingsLeaveRecordAndStatus) {
    start(direct_settings(dir));
    const std::string file_before = read_bytes(dir / "config.json");
    const std::optional<Config> cfg_before = app->store.record();
    app->set_status("前の表示");
    when_settings_open([](SettingsDialog& d) {
        d.v_url->setText("https://example.com/changed");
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

TEST_F(AppFixture, UnreadableSettingsAreReportedOnceInTheStatus) {
    write_bytes(dir / "config.json", "{ broken");
    start(std::nullopt);
    EXPECT_EQ(status(), "設定ファイルを読めなかったため config.json.bak に保存しました");
    EXPECT_EQ(read_bytes(dir / "config.json.bak"), "{ broken");
}

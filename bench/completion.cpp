// A dropped picture's way through the running main window, with both dialogs
// off, a text watermark and copying on (the clipboard is Qt's, in this
// process): how long the progress window stays up, the time the status line
// reports, when the result is on the clipboard, and the longest the GUI
// thread stalls on the way (a 5 ms timer that comes late).
// Usage: completion PICTURE...           times each picture three times
//        completion --upscale SRC K OUT  writes SRC enlarged K times as a JPEG
// bench/completion.sh makes the pictures and runs it.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

#include <vips/vips8>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/app.h"
#include "app/main_window.h"
#include "platform/gui/clipboard.h"
#include "settings/config.h"
#include "silent_prompts.h"

namespace fs = std::filesystem;

namespace {

struct NoShell : orvane::Shell {
    void open_url(const QString&, std::function<void(const QString&)> done) override { done({}); }
    void open_folder(const QString&) override {}
};

// The system clipboard, noting when the copy was made.
struct TimedClipboard : orvane::ImageClipboard {
    QElapsedTimer clock;
    qint64 copied_at = -1;
    void copy_payloads(orvane::ClipboardPayloads payloads) override {
        orvane::platform::copy_payloads_to_clipboard(std::move(payloads));
        copied_at = clock.elapsed();
    }
};

bool progress_window_up() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "処理中") return true;
    return false;
}

struct Run {
    qint64 progress_ms = 0, clipboard_ms = 0, worst_stall_ms = 0;
    QString reported;
};

Run drop_and_wait(orvane::App& app, TimedClipboard& clipboard, const QString& picture) {
    Run run;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    qint64 last_tick = 0;
    bool seen_up = false;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clipboard.clock.elapsed();
        run.worst_stall_ms = std::max(run.worst_stall_ms, now - last_tick - 5);
        last_tick = now;
        const bool up = progress_window_up();
        seen_up |= up;
        if (seen_up && !up && !run.progress_ms) run.progress_ms = now;
        if (clipboard.copied_at >= 0 && !app.processing()) loop.quit();
    });
    clipboard.copied_at = -1;
    clipboard.clock.start();
    tick.start(5);
    app.on_drop({picture});
    loop.exec();
    run.clipboard_ms = clipboard.copied_at;
    const QRegularExpressionMatch m = QRegularExpression(R"(\(([0-9.]+)s\))").match(app.status->text());
    run.reported = m.hasMatch() ? m.captured(1) : "?";
    return run;
}

int upscale(const char* src, double factor, const char* out) {
    vips::VImage::new_from_file(src).resize(factor).jpegsave(out, vips::VImage::option()->set("Q", 92));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0])) return 1;
    if (argc == 5 && std::string(argv[1]) == "--upscale") return upscale(argv[2], std::atof(argv[3]), argv[4]);
    QApplication qt(argc, argv);

    const fs::path dir = fs::temp_directory_path() / "orvane-completion-bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    orvane::save_config(orvane::Config{{"wm_type", "text"}, {"wm_text", "© Orvane"}, {"output_dir", (dir / "out").string()},
                                       {"position", "右下"}, {"size_percent", 20.0}, {"opacity", 70.0},
                                       {"crop_on_drop", false}, {"preview_on_drop", false}, {"copy_to_clipboard", true},
                                       {"open_url_on_done", true}, {"post_url", "https://x.com/intent/post"}},
                        dir / "config.json");
    SilentPrompts prompts;
    NoShell shell;
    TimedClipboard clipboard;
    orvane::App app({prompts, shell, clipboard, dir / "config.json"});
    app.window->show();

    std::printf("%-28s %12s %12s %14s %14s\n", "picture", "progress s", "reported s", "clipboard s", "worst stall ms");
    for (int i = 1; i < argc; ++i) {
        for (int rep = 0; rep < 3; ++rep) {
            const Run r = drop_and_wait(app, clipboard, QString::fromLocal8Bit(argv[i]));
            std::printf("%-28s %12.2f %12s %14.2f %14lld\n", fs::path(argv[i]).filename().c_str(), r.progress_ms / 1000.0,
                        qPrintable(r.reported), r.clipboard_ms / 1000.0, static_cast<long long>(r.worst_stall_ms));
            std::fflush(stdout);
            fs::remove_all(dir / "out");
        }
    }
    app.window->close();
    fs::remove_all(dir);
    return 0;
}

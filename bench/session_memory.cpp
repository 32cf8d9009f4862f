// Memory over a session: one picture processed 20 times in one process, with
// the resident set size printed after each, and its peak so far.
//
//   gui   drops on the main window with the crop dialog and the placement
//         preview on, each dialog confirmed with OK as soon as it is up, so
//         every decode of a drop runs: the crop dialog's display copy and its
//         full-size decode, the preview's copy, the job, the clipboard payloads.
//   batch the job alone, as orvane-batch runs it for each file.
//
//   QT_QPA_PLATFORM=offscreen session_memory gui|batch PICTURE [COUNT]
//
// Flat memory: the last figures stay near the first drop's.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "dialogs/crop/crop_dialog.h"
#include "dialogs/placer/placer_dialog.h"
#include "imaging/vips_start.h"
#include "job/job.h"
#include "settings/config.h"
#include "silent_prompts.h"

namespace fs = std::filesystem;
using namespace orvane;

namespace {

// VmRSS and VmHWM of this process, in MB.
std::pair<long, long> resident_mb() {
    std::ifstream status("/proc/self/status");
    long rss = 0, peak = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) rss = std::stol(line.substr(6)) / 1024;
        if (line.starts_with("VmHWM:")) peak = std::stol(line.substr(6)) / 1024;
    }
    return {rss, peak};
}

void report(int n, double seconds) {
    const auto [rss, peak] = resident_mb();
    std::printf("%2d  %6.2f s  RSS %5ld MB  peak %5ld MB\n", n, seconds, rss, peak);
    std::fflush(stdout);
}

struct NoShell : Shell {
    void open_url(const QString&, std::function<void(const QString&)> done) override { done({}); }
    void open_folder(const QString&) override {}
};
struct NoClipboard : ImageClipboard {
    void copy_payloads(ClipboardPayloads) override {}
};

// A text watermark with an outline and a turn, at the settings dialog's size.
Config session_settings(const fs::path& out_dir, bool dialogs) {
    return Config{{"wm_type", "text"},          {"wm_text", "© Orvane 2026"},
                  {"output_dir", out_dir.string()}, {"position", "右下"},
                  {"size_percent", 20.0},        {"opacity", 70.0},
                  {"outline_enabled", true},     {"outline_width_pct", 3.0},
                  {"wm_rotation_deg", 10},       {"crop_on_drop", dialogs},
                  {"preview_on_drop", dialogs},  {"copy_to_clipboard", true},
                  {"open_url_on_done", false}};
}

// Confirms each crop and placement dialog once it is up.
void confirm_dialogs() {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* crop = qobject_cast<CropDialog*>(modal)) crop->ok();
        if (auto* placer = qobject_cast<PlacerDialog*>(modal)) placer->ok();
    });
    poll->start(20);
}

void remove_outputs(const fs::path& out_dir) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(out_dir, ec)) fs::remove(entry.path(), ec);
}

int run_gui(const fs::path& picture, const fs::path& work, int count) {
    SilentPrompts prompts;
    NoShell shell;
    NoClipboard clipboard;
    save_config(session_settings(work / "out", true), work / "config.json");
    App app(AppServices{prompts, shell, clipboard, work / "config.json"});
    confirm_dialogs();
    for (int n = 1; n <= count; ++n) {
        QElapsedTimer clock;
        clock.start();
        app.on_drop({QString::fromStdString(picture.string())});
        while (app.processing()) QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!app.status->text().startsWith("完了")) {
            std::fprintf(stderr, "%s\n", app.status->text().toStdString().c_str());
            return 1;
        }
        remove_outputs(work / "out");
        report(n, clock.elapsed() / 1000.0);
    }
    return 0;
}

int run_batch(const fs::path& picture, const fs::path& work, int count) {
    const Config cfg = session_settings(work / "out", false);
    for (int n = 1; n <= count; ++n) {
        QElapsedTimer clock;
        clock.start();
        const JobOutcome outcome = run_job(picture, cfg, picture);
        if (!outcome.ok) {
            std::fprintf(stderr, "%s\n", outcome.error.c_str());
            return 1;
        }
        remove_outputs(work / "out");
        report(n, clock.elapsed() / 1000.0);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "gui") != 0 && std::strcmp(argv[1], "batch") != 0)) {
        std::fprintf(stderr, "usage: session_memory gui|batch PICTURE [COUNT]\n");
        return 2;
    }
    if (!start_image_library(argv[0])) return 1;
    QApplication qt(argc, argv);
    const fs::path work = fs::temp_directory_path() / ("orvane-session-" + std::to_string(QCoreApplication::applicationPid()));
    fs::create_directories(work / "out");
    const int count = argc > 3 ? std::atoi(argv[3]) : 20;
    const fs::path picture = fs::absolute(argv[2]);
    report(0, 0);
    const int code = std::strcmp(argv[1], "gui") == 0 ? run_gui(picture, work, count) : run_batch(picture, work, count);
    std::error_code ec;
    fs::remove_all(work, ec);
    return code;
}

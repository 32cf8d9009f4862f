#include "app/app.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/drop_zone.h"
#include "app/main_window.h"
#include "app/post_url.h"
#include "app/progress_window.h"
#include "app/sample_placer.h"
#include "ui/style.h"
#include "app/summary.h"
#include "ui/dialog_position.h"
#include "ui/window_geometry.h"
#include "dialogs/settings/settings_dialog.h"
#include "platform/base/paths.h"
#include "platform/gui/desktop.h"
#include "settings/constants.h"
#include "settings/config_values.h"
#include "settings/behaviour_view.h"
#include "settings/keys.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

QString qs(const std::string& utf8) { return QString::fromStdString(utf8); }

// The last named component: a folder dropped as "photos/" is "photos".
QString file_name(const QString& path) {
    fs::path p = platform::path_from_utf8(path.toStdString());
    if (!p.has_filename()) p = p.parent_path();
    return qs(platform::utf8_of(p.filename()));
}

// The images of an .ico file as one icon. Qt's own reading of the file
// yields no icon on X11, whose window property cannot carry the 256 px image
// in one request, so that one is left to the platforms that can show it.
QIcon icon_of(const fs::path& file) {
    QIcon icon;
    QImageReader reader(qs(platform::utf8_of(file)));
    for (int i = 0; i < reader.imageCount() && reader.jumpToImage(i); ++i) {
        const QImage image = reader.read();
        if (!image.isNull() && (image.width() < 256 || QGuiApplication::platformName() != "xcb"))
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace

App::App(AppServices services, JobRunner::PayloadBuilder build_payloads)
    : store(services.config_path),
      root(new MainWindow),
      _services(std::move(services)),
      _dialogs(root, store, _services.prompts),
      _flow(store, _dialogs),
      _build_payloads(std::move(build_payloads)),
      _runner(_build_payloads) {
    root->setAttribute(Qt::WA_DeleteOnClose);
    root->setWindowTitle(qs("Orvane v" + std::string(VERSION)));
    setup_app_style(root);
    if (const fs::path icon = APP_DIR() / "icon.ico"; fs::exists(icon)) root->setWindowIcon(icon_of(icon));
    _restore_geometry();
    keep_on_screen(root);

    root->on_close = [this] { on_close(); };
    root->on_configure = [this] { on_root_configure(); };
    geometry_save_timer.setSingleShot(true);
    connect(&geometry_save_timer, &QTimer::timeout, this, &App::save_geometry_now);
    QTimer::singleShot(1500, this, &App::enable_geometry_save);

    if (store.record()) remove_stale_temporaries(*store.record(), _services.clock);
    _build_widgets();
    update_summary();
    if (store.found_unreadable()) set_status("設定ファイルを読めなかったため config.json.bak に保存しました");
    if (!store.is_set_up()) QTimer::singleShot(200, this, &App::open_settings);
}

App::~App() = default;

void App::_build_widgets() {
    auto* central = new QWidget(root);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    drop_label = new DropZone(central);
    connect(drop_label, &DropZone::dropped, this, &App::on_drop);
    auto* drop_box = new QHBoxLayout;
    drop_box->setContentsMargins(12, 12, 12, 6);
    drop_box->addWidget(drop_label);
    layout->addLayout(drop_box, 1);

    status = new ElidedLabel(central);
    status->setStyleSheet("color: #555555;");
    status->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(status);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->setSpacing(8);
    auto add_button = [&](const char* text, void (App::*slot)()) {
        auto* b = new QPushButton(text, central);
        connect(b, &QPushButton::clicked, this, slot);
        _buttons << b;
        return b;
    };
    buttons->addWidget(add_button("設定", &App::open_settings));
    buttons->addWidget(add_button("出力フォルダを開く", &App::open_output));
    buttons->addStretch(1);
    buttons->addWidget(add_button("ヘルプ", &App::_show_help));
    layout->addLayout(buttons);

    summary = new ElidedLabel(central);
    summary->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    set_named_style(summary, "Status.TLabel");
    layout->addWidget(summary);

    root->setCentralWidget(central);
}

int App::run() {
    root->show();
    return QApplication::exec();
}

void App::set_status(const QString& msg) { status->set_full_text(msg); }

void App::update_summary() { summary->set_full_text(qs(summary_line(store.record()))); }

void App::_show_help() { _services.prompts.info(root, "ヘルプ", qs(help_text())); }

void App::open_output() {
    if (!store.has_settings()) return;
    const std::string dir = expand_path_placeholders(string_or(*store.record(), key::OUTPUT_DIR, ""), _services.clock);
    std::error_code ec;
    if (!dir.empty() && fs::is_directory(platform::path_from_utf8(dir), ec)) _services.shell.open_folder(qs(dir));
}

void App::open_settings() {
    SettingsDialog dialog(root, store, _services, sample_placer(_services.prompts));
    dialog.exec();
    if (!dialog.result) return;
    set_status("設定を保存しました");
    update_summary();
}

void App::on_drop(const QStringList& paths) {
    if (!store.is_set_up()) {
        _services.prompts.warning(root, "未設定", "先に設定してください");
        return;
    }
    if (processing()) {
        set_status("処理中です。完了をお待ちください。");
        return;
    }
    for (const QString& path : paths) {
        const QString name = file_name(path);
        if (!is_supported_image(platform::path_from_utf8(path.toStdString()))) {
            set_status("スキップ: " + name);
            continue;
        }
        try {
            process_one(path);
        } catch (const std::exception& e) {
            _services.prompts.error(root, "エラー", name + "\n" + qs(e.what()));
            continue;
        }
        if (processing()) {
            if (paths.size() > 1)
                set_status(status->full_text() + QString("  (他 %1 件は処理中のためスキップ)").arg(paths.size() - 1));
            return;
        }
    }
}

void App::process_one(const QString& path) {
    std::optional<JobRequest> request = _flow.process_one(platform::path_from_utf8(path.toStdString()));
    if (!request) {
        set_status("キャンセルしました");
        return;
    }
    start_async_processing(std::move(*request));
}

void App::start_async_processing(JobRequest request) {
    const QString name = qs(platform::utf8_of(request.dropped.filename()));
    set_status("処理中: " + name + " ...");
    _progress = new ProgressWindow(root, name);
    _progress->setAttribute(Qt::WA_DeleteOnClose);
    _progress->show();
    _set_busy(true);
    QTimer::singleShot(0, _progress, [m = _progress] { if (m) m->place_over_parent(); });
    const bool copy = read_drop_switches(store.live()).copy_to_clipboard;
    _runner.start(std::move(request.base_src), std::move(request.cfg_this), std::move(request.dropped), _services.clock,
                  copy, [this, name](FinishedJob job) {
                      _close_progress();
                      _complete(std::move(job), name);
                  });
}

void App::_set_busy(bool busy) {
    for (QWidget* button : _buttons) button->setEnabled(!busy);
}

void App::_close_progress() {
    _set_busy(false);
    if (!_progress) return;
    _progress->hide();
    _progress->deleteLater();
    _progress = nullptr;
    root->repaint();  // the main window shows again before any slower step
}

void App::_complete(FinishedJob job, const QString& name) {
    const JobOutcome& outcome = job.outcome;
    if (!outcome.ok) {
        _services.prompts.error(root, "処理エラー", name + "\n" + qs(outcome.error));
        set_status("エラー: " + qs(outcome.error));
        return;
    }
    QStringList parts{qs(completion_text(outcome))};
    const DropSwitches switches = read_drop_switches(store.record().value_or(Config::object()));
    // The live setting decides: payloads built for nothing are dropped, and
    // copying switched on during the job builds them now.
    if (switches.copy_to_clipboard) parts << _clipboard_part(job);
    if (switches.open_url_on_done)
        if (QString part = _browser_part(); !part.isEmpty()) parts << part;
    if (std::string filing = filing_part(outcome.moved_to); !filing.empty()) parts << qs(filing);
    set_status(parts.join(" / "));
}

QString App::_clipboard_part(FinishedJob& job) {
    try {
        if (!job.payload_error.empty()) throw std::runtime_error(job.payload_error);
        if (!job.payloads) job.payloads = _build_payloads(job.outcome.result);
        _services.clipboard.copy_payloads(std::move(*job.payloads));
        return "クリップボードコピー済 (Ctrl+V)";
    } catch (const std::exception& e) {
        return "クリップボードコピー失敗: " + qs(e.what());
    }
}

QString App::_browser_part() {
    const std::optional<std::string> url = build_post_url(store.record().value_or(Config::object()));
    if (!url) return {};
    const QString failure = _services.shell.open_url(qs(*url));
    return failure.isEmpty() ? QString("ブラウザ起動") : "URLを開けませんでした: " + failure;
}

// --- placement memory -------------------------------------------------------

void App::_restore_geometry() {
    if (const auto& cfg = store.record(); cfg && cfg->contains(key::WINDOW_GEOMETRY)) {
        const std::string geo = string_or(*cfg, key::WINDOW_GEOMETRY, "");
        if (const auto g = parse_geometry(geo); g && is_geometry_visible(geo, platform::current_desktop())) {
            root->setGeometry(g->x, g->y, g->w, g->h);
            return;
        }
    }
    const Geometry g = default_main_geometry(480, 320, platform::current_desktop());
    root->setGeometry(g.x, g.y, g.w, g.h);
}

std::optional<std::string> App::current_geometry() const {
    const QRect g = root->geometry();
    if (g.width() < 50 || g.height() < 50) return std::nullopt;
    return format_geometry({g.width(), g.height(), g.x(), g.y()});
}

void App::on_root_configure() {
    if (!_save_enabled) return;
    geometry_save_timer.start(500);
}

void App::enable_geometry_save() { _save_enabled = true; }

void App::save_geometry_now() {
    geometry_save_timer.stop();
    const std::optional<std::string> geo = current_geometry();
    if (!geo) return;
    try {
        store.update([&](Config& cfg) { cfg[key::WINDOW_GEOMETRY] = *geo; });
    } catch (const std::exception&) {
        // The value stays in memory and reaches the file with the next save.
    }
}

void App::on_close() { save_geometry_now(); }

}  // namespace orvane

#include "app/app.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <chrono>
#include <thread>

#include "app/drop_zone.h"
#include "app/main_window.h"
#include "app/post_url.h"
#include "app/progress_window.h"
#include "app/style.h"
#include "app/summary.h"
#include "app/window_geometry.h"
#include "dialogs/settings/settings_dialog.h"
#include "platform/base/paths.h"
#include "platform/gui/desktop.h"
#include "settings/constants.h"
#include "settings/config_values.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

QString qs(const std::string& utf8) { return QString::fromStdString(utf8); }

QString file_name(const QString& path) { return qs(platform::utf8_of(platform::path_from_utf8(path.toStdString()).filename())); }

}  // namespace

void ResultQueue::put(JobOutcome outcome) {
    std::lock_guard lock(mutex_);
    items_.push(std::move(outcome));
}

std::optional<JobOutcome> ResultQueue::take() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return std::nullopt;
    JobOutcome outcome = std::move(items_.front());
    items_.pop();
    return outcome;
}

App::App(AppServices services) : services_(std::move(services)) {
    root = new MainWindow;
    root->setAttribute(Qt::WA_DeleteOnClose);
    root->setWindowTitle(qs("Orvane v" + std::string(VERSION)));
    setup_app_style(root);
    if (const fs::path icon = APP_DIR() / "icon.ico"; fs::exists(icon))
        root->setWindowIcon(QIcon(qs(platform::utf8_of(icon))));
    cfg = load_config(services_.config_path);
    _restore_geometry();

    root->on_close = [this] { _on_close(); };
    root->on_configure = [this] { _on_root_configure(); };
    _save_after.setSingleShot(true);
    connect(&_save_after, &QTimer::timeout, this, &App::_save_geometry_now);
    QTimer::singleShot(1500, this, &App::_enable_geometry_save);

    _build_widgets();
    _update_summary();
    poll_timer_.setSingleShot(true);
    if (!_has_settings()) QTimer::singleShot(200, this, &App::open_settings);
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

    status = new QLabel(central);
    status->setStyleSheet("color: #555555;");
    status->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(status);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->setSpacing(8);
    auto add_button = [&](const char* text, void (App::*slot)()) {
        auto* b = new QPushButton(text, central);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    buttons->addWidget(add_button("設定", &App::open_settings));
    buttons->addWidget(add_button("出力フォルダを開く", &App::open_output));
    buttons->addStretch(1);
    buttons->addWidget(add_button("ヘルプ", &App::_show_help));
    layout->addLayout(buttons);

    summary = new QLabel(central);
    summary->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    set_named_style(summary, "Status.TLabel");
    layout->addWidget(summary);

    root->setCentralWidget(central);
}

int App::run() {
    root->show();
    const int code = QApplication::exec();
    while (_processing && !running_job_->take()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return code;
}

void App::set_status(const QString& msg) { status->setText(msg); }

void App::_update_summary() { summary->setText(qs(summary_line(cfg))); }

void App::_show_help() { services_.prompts.info(root, "ヘルプ", qs(help_text())); }

void App::open_output() {
    if (!_has_settings()) return;
    const std::string dir = expand_path_placeholders(string_or(*cfg, "output_dir", ""), services_.clock);
    std::error_code ec;
    if (!dir.empty() && fs::is_directory(platform::path_from_utf8(dir), ec)) services_.shell.open_folder(qs(dir));
}

void App::open_settings() {
    SettingsDialog dialog(root, cfg, services_);
    dialog.exec();
    if (!dialog.result) return;
    cfg = std::move(dialog.result);
    set_status("設定を保存しました");
    _update_summary();
}

void App::on_drop(const QStringList& paths) {
    if (!_has_settings()) {
        services_.prompts.warning(root, "未設定", "先に設定してください");
        return;
    }
    if (_processing) {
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
            services_.prompts.error(root, "エラー", name + "\n" + qs(e.what()));
            continue;
        }
        if (_processing) {
            if (paths.size() > 1)
                set_status(status->text() + QString("  (他 %1 件は処理中のためスキップ)").arg(paths.size() - 1));
            return;
        }
    }
}

void App::process_one(const QString& path) {
    const fs::path file = platform::path_from_utf8(path.toStdString());
    _start_async_processing(file, *cfg, path);
}

void App::_start_async_processing(JobSource base_src, Config cfg_this, const QString& path) {
    _processing = true;
    const QString name = file_name(path);
    set_status("処理中: " + name + " ...");
    modal_ = new ProgressWindow(root, name);
    modal_->setAttribute(Qt::WA_DeleteOnClose);
    modal_->show();
    QTimer::singleShot(0, modal_, [m = modal_] { if (m) m->place_over_parent(); });

    auto result_q = std::make_shared<ResultQueue>();
    running_job_ = result_q;
    std::thread([result_q, src = std::move(base_src), cfg_this = std::move(cfg_this),
                 dropped = platform::path_from_utf8(path.toStdString()), clock = services_.clock]() mutable {
        result_q->put(run_job(std::move(src), cfg_this, dropped, clock));
    }).detach();

    poll_timer_.disconnect();
    connect(&poll_timer_, &QTimer::timeout, this, [this, result_q, path] { _poll_processing(result_q, path); });
    poll_timer_.start(80);
}

void App::_poll_processing(std::shared_ptr<ResultQueue> result_q, const QString& path) {
    std::optional<JobOutcome> outcome = result_q->take();
    if (!outcome) {
        poll_timer_.start(80);
        return;
    }
    if (modal_) modal_->deleteLater();
    modal_ = nullptr;
    _processing = false;
    _complete(std::move(*outcome), file_name(path));
}

void App::_complete(JobOutcome outcome, const QString& name) {
    if (!outcome.ok) {
        services_.prompts.error(root, "処理エラー", name + "\n" + qs(outcome.error));
        set_status("エラー: " + qs(outcome.error));
        return;
    }
    QStringList parts{qs(completion_text(outcome))};
    const Config live = cfg.value_or(Config::object());
    if (truthy(live, "copy_to_clipboard", true)) parts << _clipboard_part(outcome.result);
    if (truthy(live, "open_url_on_done", true))
        if (QString part = _browser_part(); !part.isEmpty()) parts << part;
    if (std::string filing = filing_part(outcome.moved_to); !filing.empty()) parts << qs(filing);
    set_status(parts.join(" / "));
}

QString App::_clipboard_part(const Image& result) {
    try {
        services_.clipboard.copy_image(result);
        return "クリップボードコピー済 (Ctrl+V)";
    } catch (const std::exception& e) {
        return "クリップボードコピー失敗: " + qs(e.what());
    }
}

QString App::_browser_part() {
    const std::optional<std::string> url = build_post_url(cfg.value_or(Config::object()));
    if (!url) return {};
    const QString failure = services_.shell.open_url(qs(*url));
    return failure.isEmpty() ? QString("ブラウザ起動") : "URLを開けませんでした: " + failure;
}

// --- placement memory -------------------------------------------------------

bool App::_is_geometry_visible(const std::string& geo) const {
    return is_geometry_visible(geo, platform::current_desktop());
}

void App::_restore_geometry() {
    if (cfg && cfg->contains("window_geometry")) {
        const std::string geo = string_or(*cfg, "window_geometry", "");
        if (const auto g = parse_geometry(geo); g && _is_geometry_visible(geo)) {
            root->setGeometry(g->x, g->y, g->w, g->h);
            return;
        }
    }
    const Geometry g = default_main_geometry(480, 320, platform::current_desktop());
    root->setGeometry(g.x, g.y, g.w, g.h);
}

std::optional<std::string> App::_current_geometry() const {
    const QRect g = root->geometry();
    if (g.width() < 50 || g.height() < 50) return std::nullopt;
    return format_geometry({g.width(), g.height(), g.x(), g.y()});
}

void App::_on_root_configure() {
    if (!_save_enabled) return;
    _save_after.start(500);
}

void App::_enable_geometry_save() { _save_enabled = true; }

void App::_save_geometry_now() {
    _save_after.stop();
    const std::optional<std::string> geo = _current_geometry();
    if (!geo) return;
    if (!cfg) cfg = Config::object();
    (*cfg)["window_geometry"] = *geo;
    try {
        save_config(*cfg, services_.config_path);
    } catch (const std::exception&) {
        // The value stays in memory and reaches the file with the next save.
    }
}

void App::_on_close() { _save_geometry_now(); }

}  // namespace orvane

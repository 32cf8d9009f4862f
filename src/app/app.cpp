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
#include "ui/qt_text.h"
#include "ui/window_geometry.h"
#include "dialogs/settings/settings_dialog.h"
#include "platform/base/paths.h"
#include "platform/gui/desktop.h"
#include "imaging/supported_files.h"
#include "settings/constants.h"
#include "settings/config_values.h"
#include "settings/behaviour_view.h"
#include "settings/keys.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

// The last named component: a folder dropped as "photos/" is "photos".
QString file_name(const QString& path) {
    fs::path p = path_of(path);
    if (!p.has_filename()) p = p.parent_path();
    return qs_path(p.filename());
}

// The images of an .ico file as one icon. Qt's own reading of the file
// yields no icon on X11, whose window property cannot carry the 256 px image
// in one request, so that one is left to the platforms that can show it.
QIcon icon_of(const fs::path& file) {
    QIcon icon;
    QImageReader reader(qs_path(file));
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
      window(new MainWindow),
      services_(std::move(services)),
      dialogs_(window, store, services_.prompts),
      flow_(store, dialogs_),
      runner_(std::move(build_payloads)) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(qs("Orvane v" + std::string(VERSION)));
    setup_app_style(window);
    if (const fs::path icon = app_folder() / "icon.ico"; fs::exists(icon)) window->setWindowIcon(icon_of(icon));
    restore_geometry();
    keep_on_screen(window);

    window->on_close = [this] { on_close(); };
    window->on_geometry_change = [this] { on_window_geometry_change(); };
    geometry_save_timer.setSingleShot(true);
    connect(&geometry_save_timer, &QTimer::timeout, this, &App::save_geometry_now);
    QTimer::singleShot(1500, this, &App::enable_geometry_save);

    if (store.record()) remove_stale_temporaries(*store.record(), services_.clock);
    build_widgets();
    update_summary();
    if (store.unreadable()) set_status(qs(unreadable_settings_text(*store.unreadable())));
    QTimer::singleShot(200, this, &App::tell_what_start_found);
}

// A settings file that could not be read is said in a box before the
// settings dialog opens over the window, so that nobody sets up anew
// without knowing where the old settings went.
void App::tell_what_start_found() {
    if (store.unreadable()) services_.prompts.warning(window, "設定ファイル", status->text());
    if (!store.is_set_up()) open_settings();
}

App::~App() = default;

void App::build_widgets() {
    auto* central = new QWidget(window);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    drop_zone = new DropZone(central);
    // A drop opens modal dialogs, which must not run inside the drop itself:
    // the program the files come from waits until the drop has ended, and
    // under wine the dialogs get no keyboard or mouse input before that.
    connect(drop_zone, &DropZone::dropped, this, &App::on_drop, Qt::QueuedConnection);
    auto* drop_box = new QHBoxLayout;
    drop_box->setContentsMargins(12, 12, 12, 6);
    drop_box->addWidget(drop_zone);
    layout->addLayout(drop_box, 1);

    status = new WrappingLabel(central);
    status->setStyleSheet("color: #555555;");
    status->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(status);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->setSpacing(8);
    auto add_button = [&](const char* text, void (App::*slot)()) {
        auto* b = new QPushButton(text, central);
        connect(b, &QPushButton::clicked, this, slot);
        buttons_ << b;
        return b;
    };
    buttons->addWidget(add_button("設定", &App::open_settings));
    buttons->addWidget(add_button("出力フォルダを開く", &App::open_output));
    buttons->addStretch(1);
    buttons->addWidget(add_button("ヘルプ", &App::show_help));
    layout->addLayout(buttons);

    summary = new WrappingLabel(central);
    summary->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    set_named_style(summary, "status");
    layout->addWidget(summary);

    window->setCentralWidget(central);
}

int App::run() {
    window->show();
    return QApplication::exec();
}

void App::set_status(const QString& msg, const QString& why) {
    status->setText(msg);
    status->setToolTip(why);
}

void App::update_summary() { summary->setText(qs(summary_line(store.record()))); }

void App::show_help() { services_.prompts.info(window, "ヘルプ", qs(help_text())); }

void App::open_output() {
    if (!store.has_settings()) return;
    const std::string dir = expand_path_placeholders(read_output_dir(*store.record()), services_.clock);
    std::error_code ec;
    if (!dir.empty() && fs::is_directory(platform::path_from_utf8(dir), ec)) services_.shell.open_folder(qs(dir));
}

void App::open_settings() {
    SettingsDialog dialog(window, store, services_, sample_placer(services_.prompts));
    dialog.exec();
    if (!dialog.result) return;
    set_status("設定を保存しました");
    update_summary();
}

void App::on_drop(const QStringList& paths) {
    if (!store.is_set_up()) {
        services_.prompts.warning(window, "未設定", "先に設定してください");
        return;
    }
    if (processing()) {
        set_status("処理中です。完了をお待ちください。");
        dropped_while_busy_ += int(paths.size());
        return;
    }
    for (const QString& path : paths) {
        const QString name = file_name(path);
        if (!is_supported_image(path_of(path))) {
            set_status("スキップ: " + name);
            continue;
        }
        try {
            process_one(path);
        } catch (const std::exception& e) {
            services_.prompts.error(window, "エラー", name + "\n" + qs(e.what()));
            continue;
        }
        if (processing()) {
            if (paths.size() > 1) {
                skipped_ = QString("他 %1 件は処理中のためスキップ").arg(paths.size() - 1);
                set_status(status->text() + "  (" + skipped_ + ")");
            }
            return;
        }
    }
}

void App::process_one(const QString& path) {
    std::optional<JobRequest> request = flow_.process_one(path_of(path));
    if (!request) {
        set_status("キャンセルしました");
        return;
    }
    start_async_processing(std::move(*request));
}

void App::start_async_processing(JobRequest request) {
    const QString name = qs_path(request.dropped.filename());
    skipped_.clear();
    dropped_while_busy_ = 0;
    ++jobs_started_;
    set_status("処理中: " + name + " ...");
    progress_ = new ProgressWindow(window, name);
    progress_->setAttribute(Qt::WA_DeleteOnClose);
    progress_->show();
    set_busy(true);
    QTimer::singleShot(0, progress_, [m = progress_] { if (m) m->place_over_parent(); });
    runner_.start(std::move(request.base_src), std::move(request.settings), std::move(request.order),
                  std::move(request.dropped), services_.clock,
                  [this, name](JobOutcome outcome) {
                      close_progress();
                      complete(std::move(outcome), name);
                  });
}

void App::set_busy(bool busy) {
    for (QWidget* button : buttons_) button->setEnabled(!busy);
}

void App::close_progress() {
    set_busy(false);
    if (!progress_) return;
    progress_->hide();
    progress_->deleteLater();
    progress_ = nullptr;
    window->repaint();  // the main window shows again before any slower step
}

QString App::Completion::line() const {
    QStringList parts;
    for (const QString& part : {done, x, x_copy, clipboard, browser, filing, skipped, dropped_while_busy})
        if (!part.isEmpty()) parts << part;
    return parts.join(" / ");
}

// The result is saved and filed: the line says so at once. With copying on,
// the clipboard's payloads are built meanwhile and the browser opens only
// once they are on the clipboard, so that a paste into the post page finds
// this picture.
void App::complete(JobOutcome outcome, const QString& name) {
    if (!outcome.ok) {
        services_.prompts.error(window, "処理エラー", name + "\n" + qs(outcome.error));
        Completion failed;
        failed.done = "エラー: " + qs(outcome.error);
        failed.skipped = skipped_;
        failed.dropped_while_busy = dropped_while_busy_text();
        set_status(failed.line());
        return;
    }
    completion_ = {};
    completion_.done = qs(completion_text(outcome));
    completion_.x = qs(x_verdict_part(outcome));
    completion_.x_copy = qs(x_copy_part(outcome));
    completion_.filing = qs(filing_part(outcome.moved_to));
    completion_.skipped = skipped_;
    completion_.dropped_while_busy = dropped_while_busy_text();
    completion_.x_reason = qs(outcome.x_verdict.reason);
    // The live setting decides, also when it changed during the job.
    if (!live_switches().copy_to_clipboard) {
        finish_completion();
        return;
    }
    completion_.clipboard = "クリップボード準備中…";
    set_status(completion_.line(), completion_.x_reason);
    // With a PNG copy for X, that copy is what the user is about to post.
    XCopy* posted = outcome.x_copy && outcome.x_copy->kind == XCopyKind::png ? &*outcome.x_copy : nullptr;
    Image pasted = posted && !posted->pixels.empty() ? std::move(posted->pixels) : std::move(outcome.result);
    runner_.build_payloads(std::move(pasted), posted ? posted->path : outcome.out_path, [this](BuiltPayloads built) {
        completion_.clipboard = clipboard_part(std::move(built));
        finish_completion();
    });
}

// Files dropped while the job ran were refused; the line says so once the
// job's own result replaces the refusal.
QString App::dropped_while_busy_text() const {
    if (dropped_while_busy_ == 0) return {};
    return QString("処理中にドロップされた %1 件は処理していません").arg(dropped_while_busy_);
}

DropSwitches App::live_switches() const { return read_drop_switches(store.record().value_or(Config::object())); }

// The browser part says whether the browser really opened, which may be
// known only a moment later; a later job's line is never touched.
void App::finish_completion() {
    const std::optional<std::string> url = build_post_url(store.record().value_or(Config::object()));
    if (live_switches().open_url_on_done && url) {
        completion_.browser = "ブラウザ起動中…";
        const int job = jobs_started_;
        services_.shell.open_url(qs(*url), [self = QPointer<App>(this), job](const QString& failure) {
            if (!self || self->jobs_started_ != job) return;
            self->completion_.browser = failure.isEmpty() ? QString("ブラウザ起動") : "URLを開けませんでした: " + failure;
            self->set_status(self->completion_.line(), self->completion_.x_reason);
        });
    }
    set_status(completion_.line(), completion_.x_reason);
}

QString App::clipboard_part(BuiltPayloads built) {
    try {
        if (!built.payloads) throw std::runtime_error(built.failure);
        services_.clipboard.copy_payloads(std::move(*built.payloads));
        return "クリップボードコピー済 (Ctrl+V)";
    } catch (const std::exception& e) {
        return "クリップボードコピー失敗: " + qs(e.what());
    }
}

// --- placement memory -------------------------------------------------------

void App::restore_geometry() {
    if (const auto& cfg = store.record(); cfg && cfg->contains(key::WINDOW_GEOMETRY)) {
        const std::string geo = string_or(*cfg, key::WINDOW_GEOMETRY, "");
        if (const auto g = parse_geometry(geo); g && is_geometry_visible(geo, platform::current_desktop())) {
            window->setGeometry(g->x, g->y, g->w, g->h);
            return;
        }
    }
    const Geometry g = default_main_geometry(480, 320, platform::current_desktop());
    window->setGeometry(g.x, g.y, g.w, g.h);
}

std::optional<std::string> App::current_geometry() const {
    const QRect g = window->geometry();
    if (g.width() < 50 || g.height() < 50) return std::nullopt;
    return format_geometry({g.width(), g.height(), g.x(), g.y()});
}

void App::on_window_geometry_change() {
    if (!save_enabled_) return;
    geometry_save_timer.start(500);
}

void App::enable_geometry_save() { save_enabled_ = true; }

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

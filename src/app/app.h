#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>
#include <mutex>
#include <optional>
#include <queue>

#include "app/services.h"
#include "job/job.h"
#include "settings/config.h"

class QLabel;
class QMainWindow;

namespace orvane {

class DropZone;
class MainWindow;
class ProgressWindow;

// Hands a job's outcome from its worker thread to the GUI thread.
class ResultQueue {
public:
    void put(JobOutcome outcome);
    std::optional<JobOutcome> take();

private:
    std::mutex mutex_;
    std::queue<JobOutcome> items_;
};

// The program: the main window, drop intake and the background job.
class App : public QObject {
    Q_OBJECT
public:
    explicit App(AppServices services);
    ~App() override;

    // Runs the event loop until the main window closes; a job still running
    // then is let finish, so its result is saved and its original filed.
    int run();
    void set_status(const QString& msg);
    void open_output();
    void open_settings();
    void on_drop(const QStringList& paths);
    void process_one(const QString& path);
    void _start_async_processing(JobSource base_src, Config cfg_this, const QString& path);

    // Main window placement memory.
    std::optional<std::string> _current_geometry() const;
    bool _is_geometry_visible(const std::string& geo) const;
    void _on_root_configure();
    void _enable_geometry_save();
    void _save_geometry_now();
    void _on_close();

    MainWindow* root = nullptr;
    std::optional<Config> cfg;
    DropZone* drop_label = nullptr;
    QLabel* status = nullptr;
    QLabel* summary = nullptr;
    bool _processing = false;
    QTimer _save_after;  // the pending geometry save
    bool _save_enabled = false;

    void _update_summary();
    void _show_help();

private:
    void _build_widgets();
    void _restore_geometry();
    void _poll_processing(std::shared_ptr<ResultQueue> result_q, const QString& path);
    void _complete(JobOutcome outcome, const QString& name);
    QString _clipboard_part(const Image& result);
    QString _browser_part();
    bool _has_settings() const { return cfg && !cfg->empty(); }

    AppServices services_;
    std::shared_ptr<ResultQueue> running_job_;  // the queue of the job in progress
    QPointer<ProgressWindow> modal_;
    QTimer poll_timer_;
};

}  // namespace orvane

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QList>

#include <optional>
#include <string>

#include "app/clipboard_payloads.h"
#include "app/file_flow.h"
#include "app/job_runner.h"
#include "settings/store.h"
#include "ui/elided_label.h"
#include "ui/services.h"


namespace orvane {

class DropZone;
class MainWindow;
class ProgressWindow;

// The program's main window: drop intake, the status and summary lines, its
// placement memory, and the completion of each job.
class App : public QObject {
    Q_OBJECT
public:
    // `build_payloads` makes the clipboard payloads of each result.
    explicit App(AppServices services, JobRunner::PayloadBuilder build_payloads = build_clipboard_payloads);
    ~App() override;

    // Runs the event loop until the main window closes. A job still running
    // then is not waited for (processing() stays true): it may never end,
    // and it publishes its files only by complete renames, so the caller can
    // end the process without it.
    int run();
    void set_status(const QString& msg);
    void open_output();
    void open_settings();
    void on_drop(const QStringList& paths);
    void process_one(const QString& path);
    void start_async_processing(JobRequest request);
    bool processing() const { return _runner.busy(); }

    // Main window placement memory.
    std::optional<std::string> current_geometry() const;
    void on_root_configure();
    void enable_geometry_save();
    void save_geometry_now();
    void on_close();
    void update_summary();

    SettingsStore store;
    MainWindow* root = nullptr;
    DropZone* drop_label = nullptr;
    ElidedLabel* status = nullptr;
    ElidedLabel* summary = nullptr;
    QTimer geometry_save_timer;  // the pending geometry save

private:
    void _build_widgets();
    void _restore_geometry();
    void _show_help();
    void _close_progress();
    void _set_busy(bool busy);
    void _complete(FinishedJob job, const QString& name);
    QString _clipboard_part(FinishedJob& job);
    QString _browser_part();

    AppServices _services;
    RealDialogs _dialogs;
    FileFlow _flow;
    JobRunner::PayloadBuilder _build_payloads;
    JobRunner _runner;
    QPointer<ProgressWindow> _progress;
    QList<QWidget*> _buttons;  // unusable while a job runs
    bool _save_enabled = false;
};

}  // namespace orvane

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
#include "settings/behaviour_view.h"
#include "settings/store.h"
#include "ui/wrapping_label.h"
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
    // end the process without it once it has removed the job's unpublished
    // temporary files (platform::remove_unpublished_temporaries).
    int run();
    // `why` becomes the line's tooltip.
    void set_status(const QString& msg, const QString& why = {});
    void open_output();
    void open_settings();
    void on_drop(const QStringList& paths);
    void process_one(const QString& path);
    void start_async_processing(JobRequest request);
    bool processing() const { return runner_.busy(); }

    // Main window placement memory.
    std::optional<std::string> current_geometry() const;
    void on_window_geometry_change();
    void enable_geometry_save();
    void save_geometry_now();
    void on_close();
    void update_summary();

    SettingsStore store;
    MainWindow* window = nullptr;
    DropZone* drop_zone = nullptr;
    WrappingLabel* status = nullptr;
    WrappingLabel* summary = nullptr;
    QTimer geometry_save_timer;  // the pending geometry save

private:
    // The completion line of the last job, filled in as its steps end.
    struct Completion {
        QString done, x, x_copy, clipboard, browser, filing, skipped, dropped_while_busy;
        QString x_reason;  // the status line's tooltip
        QString line() const;
    };

    void build_widgets();
    void tell_what_start_found();
    void restore_geometry();
    void show_help();
    void close_progress();
    void set_busy(bool busy);
    void complete(JobOutcome outcome, const QString& name);
    void finish_completion();
    DropSwitches live_switches() const;
    QString clipboard_part(BuiltPayloads built);
    QString dropped_while_busy_text() const;

    AppServices services_;
    RealDialogs dialogs_;
    FileFlow flow_;
    JobRunner runner_;
    QPointer<ProgressWindow> progress_;
    QString skipped_;  // the other files of the drop that started the job
    int dropped_while_busy_ = 0;  // files refused because the job ran
    int jobs_started_ = 0;        // which job's line a late browser answer belongs to
    Completion completion_;
    QList<QWidget*> buttons_;  // unusable while a job runs
    bool save_enabled_ = false;
};

}  // namespace orvane

#pragma once

#include <QObject>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>

#include "job/job.h"
#include "platform/base/clipboard_formats.h"

namespace orvane {

// A finished job as the GUI thread receives it.
struct FinishedJob {
    JobOutcome outcome;
    // The clipboard payloads of a successful result, built on the worker when
    // asked for, so that completion does not stall the window; or why they
    // could not be built.
    std::optional<ClipboardPayloads> payloads;
    std::string payload_error;
};

// Hands a job's outcome from its worker thread to the GUI thread.
class ResultQueue {
public:
    void put(FinishedJob job);
    std::optional<FinishedJob> take();

private:
    std::mutex mutex_;
    std::queue<FinishedJob> items_;
};

// Runs one job at a time on a detached worker thread, which works on its own
// copy of the settings, and hands the outcome to `on_done` on the GUI thread,
// polled every 80 ms.
class JobRunner : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(FinishedJob)>;
    using PayloadBuilder = std::function<ClipboardPayloads(const Image&)>;

    // `build_payloads` makes the clipboard payloads of a result on the worker.
    explicit JobRunner(PayloadBuilder build_payloads);
    bool busy() const { return static_cast<bool>(running_); }
    void start(JobSource base_src, Config cfg_this, std::filesystem::path dropped, Clock clock, bool with_payloads,
               Done on_done);

private:
    void poll();

    PayloadBuilder build_payloads_;
    std::shared_ptr<ResultQueue> running_;  // the queue of the job in progress
    Done on_done_;
    QTimer poll_timer_;
};

}  // namespace orvane

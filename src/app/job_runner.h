#pragma once

#include <QObject>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "job/job.h"
#include "platform/base/clipboard_formats.h"

namespace orvane {

// The clipboard payloads of a result, or why they could not be built.
struct BuiltPayloads {
    std::optional<ClipboardPayloads> payloads;
    std::string failure;
};

// Hands what a worker thread made to the GUI thread: the worker leaves the
// call that delivers it, the GUI thread takes and makes that call.
class Handover {
public:
    void put(std::function<void()> deliver);
    // Empty while the worker has not finished.
    std::function<void()> take();

private:
    std::mutex mutex_;
    std::function<void()> deliver_;
};

// Runs one job at a time on a detached worker thread, which works on its own
// copy of the settings, and hands the outcome to the GUI thread, polled every
// 80 ms. The clipboard payloads of a result are built afterwards on a thread
// of their own, so that neither the progress window nor the GUI thread
// waits for them.
class JobRunner : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(JobOutcome)>;
    using PayloadsDone = std::function<void(BuiltPayloads)>;
    using PayloadBuilder = std::function<ClipboardPayloads(const Image& result, const std::filesystem::path& saved_png)>;

    explicit JobRunner(PayloadBuilder build_payloads);
    // A job, or the payloads of the last one, is under way.
    bool busy() const { return static_cast<bool>(running_); }
    // `order` none: the watermark the settings order.
    void start(JobSource base_src, Config settings, std::optional<WatermarkOrder> order, std::filesystem::path dropped,
               Clock clock, Done on_done);
    // Builds the payloads of a job's result, saved at `saved_png`, off the
    // GUI thread and hands them to `on_built` on it.
    void build_payloads(Image result, std::filesystem::path saved_png, PayloadsDone on_built);

private:
    // Runs `work` on a detached thread; its value goes to `done` on this one.
    template <class Work, class T>
    void run_detached(Work work, std::function<void(T)> done);
    void poll();

    PayloadBuilder build_payloads_;
    std::shared_ptr<Handover> running_;  // of the task under way
    QTimer poll_timer_;
};

}  // namespace orvane

/*
 * Runs work away from the GUI thread and brings the result back by polling. Both `start` and
 * `build_payloads` go through `run_detached`, whose worker leaves a ready-made call in a Handover;
 * the timer looks there on the GUI thread and makes the call. `running_` holds a single handover,
 * so a task must be delivered before the next one begins.
 */
#include "app/job_runner.h"

#include <thread>

namespace orvane {

void Handover::put(std::function<void()> deliver) {
    std::lock_guard lock(mutex_);
    deliver_ = std::move(deliver);
}

std::function<void()> Handover::take() {
    std::lock_guard lock(mutex_);
    // The exchange empties the slot, so a delivery is taken once.
    return std::exchange(deliver_, nullptr);
}

JobRunner::JobRunner(PayloadBuilder build_payloads) : build_payloads_(std::move(build_payloads)) {
    poll_timer_.setSingleShot(true);
    connect(&poll_timer_, &QTimer::timeout, this, &JobRunner::poll);
}

template <class Work, class T>
void JobRunner::run_detached(Work work, std::function<void(T)> done) {
    // The worker shares ownership, so it can still leave its result after the runner is gone.
    auto handover = std::make_shared<Handover>();
    running_ = handover;
    std::thread([handover, work = std::move(work), done = std::move(done)]() mutable {
        // Shared, because the call handed over must be copyable and a result may not be.
        auto value = std::make_shared<T>(work());
        handover->put([done = std::move(done), value] { done(std::move(*value)); });
    }).detach();
    poll_timer_.start(80);
}

void JobRunner::start(JobSource base_src, Config settings, std::optional<WatermarkOrder> order,
                      std::filesystem::path dropped, Clock clock, Done on_done) {
    run_detached(
        [src = std::move(base_src), settings = std::move(settings), order = std::move(order),
         dropped = std::move(dropped), clock = std::move(clock)]() mutable {
            return order ? run_job(std::move(src), settings, *order, dropped, clock)
                         : run_job(std::move(src), settings, dropped, clock);
        },
        std::move(on_done));
}

void JobRunner::build_payloads(Image result, std::filesystem::path saved_png, PayloadsDone on_built) {
    run_detached([build = build_payloads_, result = std::move(result), saved_png = std::move(saved_png)] {
                     BuiltPayloads built;
                     // An exception leaving a detached thread would end the process, so the
                     // failure travels back as text.
                     try {
                         built.payloads = build(result, saved_png);
                     } catch (const std::exception& e) {
                         built.failure = e.what();
                     }
                     return built;
                 },
                 std::move(on_built));
}

void JobRunner::poll() {
    std::function<void()> deliver = running_->take();
    if (!deliver) {
        poll_timer_.start(80);
        return;
    }
    // Cleared first, so that the callback finds busy() false and may start the next task; a reset
    // afterwards would drop that task's handover.
    running_.reset();
    deliver();
}

}  // namespace orvane

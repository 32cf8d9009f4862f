#include "app/job_runner.h"

#include <chrono>
#include <thread>

namespace orvane {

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

JobRunner::JobRunner() {
    poll_timer_.setSingleShot(true);
    connect(&poll_timer_, &QTimer::timeout, this, &JobRunner::poll);
}

void JobRunner::start(JobSource base_src, Config cfg_this, std::filesystem::path dropped, Clock clock, Done on_done) {
    auto queue = std::make_shared<ResultQueue>();
    running_ = queue;
    on_done_ = std::move(on_done);
    std::thread([queue, src = std::move(base_src), cfg_this = std::move(cfg_this), dropped = std::move(dropped),
                 clock = std::move(clock)]() mutable {
        queue->put(run_job(std::move(src), cfg_this, dropped, clock));
    }).detach();
    poll_timer_.start(80);
}

void JobRunner::poll() {
    std::optional<JobOutcome> outcome = running_->take();
    if (!outcome) {
        poll_timer_.start(80);
        return;
    }
    running_.reset();
    Done done = std::move(on_done_);
    done(std::move(*outcome));
}

void JobRunner::wait_until_done() {
    while (running_ && !running_->take()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    running_.reset();
    poll_timer_.stop();
}

}  // namespace orvane

#include "app/job_runner.h"

#include <thread>

namespace orvane {

namespace {

FinishedJob finish(JobOutcome outcome, const JobRunner::PayloadBuilder* build_payloads) {
    FinishedJob job{std::move(outcome), std::nullopt, {}};
    if (!job.outcome.ok || !build_payloads) return job;
    try {
        job.payloads = (*build_payloads)(job.outcome.result);
    } catch (const std::exception& e) {
        job.payload_error = e.what();
    }
    return job;
}

}  // namespace

void ResultQueue::put(FinishedJob job) {
    std::lock_guard lock(mutex_);
    items_.push(std::move(job));
}

std::optional<FinishedJob> ResultQueue::take() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return std::nullopt;
    FinishedJob job = std::move(items_.front());
    items_.pop();
    return job;
}

JobRunner::JobRunner(PayloadBuilder build_payloads) : build_payloads_(std::move(build_payloads)) {
    poll_timer_.setSingleShot(true);
    connect(&poll_timer_, &QTimer::timeout, this, &JobRunner::poll);
}

void JobRunner::start(JobSource base_src, Config cfg_this, std::filesystem::path dropped, Clock clock,
                      bool with_payloads, Done on_done) {
    auto queue = std::make_shared<ResultQueue>();
    running_ = queue;
    on_done_ = std::move(on_done);
    std::thread([queue, src = std::move(base_src), cfg_this = std::move(cfg_this), dropped = std::move(dropped),
                 clock = std::move(clock), build = with_payloads ? build_payloads_ : PayloadBuilder()]() mutable {
        queue->put(finish(run_job(std::move(src), cfg_this, dropped, clock), build ? &build : nullptr));
    }).detach();
    poll_timer_.start(80);
}

void JobRunner::poll() {
    std::optional<FinishedJob> job = running_->take();
    if (!job) {
        poll_timer_.start(80);
        return;
    }
    running_.reset();
    Done done = std::move(on_done_);
    done(std::move(*job));
}

}  // namespace orvane

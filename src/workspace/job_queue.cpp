#include "workspace/job_queue.h"

#include "core/internal_error.h"

#include <algorithm>

namespace tovrin {

JobQueue::JobQueue(std::size_t receivers, std::size_t capacity)
    : capacity_(capacity), receivers_(receivers) {
    internal_check(receivers > 0 && capacity > 0, "formatter work queue needs room for a job");
}

bool JobQueue::send(std::vector<FormatJob>& batch) {
    std::unique_lock<std::mutex> guard(lock_);
    if (jobs_.size() >= capacity_ && receivers_ > 0) {
        sender_waiting_ = true;
        not_full_.wait(guard, [&] { return jobs_.size() <= capacity_ / 2 || receivers_ == 0; });
        sender_waiting_ = false;
    }
    if (receivers_ == 0) {
        batch.clear();
        return false;
    }
    for (FormatJob& job : batch) {
        jobs_.push_back(std::move(job));
    }
    batch.clear();
    // One worker is enough: it wakes the next when it leaves jobs behind.
    const bool wake = idle_receivers_ > 0 && !jobs_.empty();
    guard.unlock();
    if (wake) {
        not_empty_.notify_one();
    }
    return true;
}

bool JobQueue::receive(std::vector<FormatJob>& jobs, std::size_t max_jobs) {
    jobs.clear();
    std::unique_lock<std::mutex> guard(lock_);
    if (jobs_.empty() && !closed_) {
        ++idle_receivers_;
        not_empty_.wait(guard, [&] { return !jobs_.empty() || closed_; });
        --idle_receivers_;
    }
    if (jobs_.empty()) {
        return false;
    }
    const std::size_t share = std::clamp<std::size_t>(max_jobs, 1, jobs_.size());
    for (std::size_t taken = 0; taken < share; ++taken) {
        jobs.push_back(std::move(jobs_.front()));
        jobs_.pop_front();
    }
    const bool wake_receiver = idle_receivers_ > 0 && !jobs_.empty();
    const bool wake_sender = sender_waiting_ && jobs_.size() <= capacity_ / 2;
    guard.unlock();
    if (wake_receiver) {
        not_empty_.notify_one();
    }
    if (wake_sender) {
        not_full_.notify_one();
    }
    return true;
}

void JobQueue::close() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        closed_ = true;
    }
    not_empty_.notify_all();
}

void JobQueue::receiver_done() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (receivers_ > 0) {
            --receivers_;
        }
    }
    not_full_.notify_all();
}

} // namespace tovrin

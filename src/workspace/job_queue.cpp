#include "workspace/job_queue.h"

#include "core/internal_error.h"

#include <thread>

namespace tovrin {

JobQueue::JobQueue(std::size_t capacity, std::size_t receivers)
    : capacity_(capacity), receivers_(receivers) {
    internal_check(capacity > 0, "formatter work queue needs room for a job");
}

bool JobQueue::send(FormatJob job) {
    std::unique_lock<std::mutex> guard(lock_);
    not_full_.wait(guard, [&] { return jobs_.size() < capacity_ || receivers_ == 0; });
    if (receivers_ == 0) {
        return false;
    }
    jobs_.push_back(std::move(job));
    ready_.store(true, std::memory_order_release);
    not_empty_.notify_one();
    return true;
}

std::optional<FormatJob> JobQueue::receive() {
    constexpr int kLooks = 200;
    for (int look = 0; look < kLooks && !ready_.load(std::memory_order_acquire); ++look) {
        std::this_thread::yield();
    }
    std::unique_lock<std::mutex> guard(lock_);
    not_empty_.wait(guard, [&] { return !jobs_.empty() || closed_; });
    if (jobs_.empty()) {
        return std::nullopt;
    }
    FormatJob job = std::move(jobs_.front());
    jobs_.pop_front();
    ready_.store(!jobs_.empty() || closed_, std::memory_order_release);
    not_full_.notify_one();
    return job;
}

void JobQueue::close() {
    std::lock_guard<std::mutex> guard(lock_);
    closed_ = true;
    ready_.store(true, std::memory_order_release);
    not_empty_.notify_all();
}

void JobQueue::receiver_done() {
    std::lock_guard<std::mutex> guard(lock_);
    if (receivers_ > 0) {
        --receivers_;
    }
    not_full_.notify_all();
}

} // namespace tovrin

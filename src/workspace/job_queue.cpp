/*
 * Passes jobs from a sender to several receivers through one deque guarded by lock_. Besides the
 * queued jobs it counts those held by receivers, because a held job can still come back through
 * give_back. Receivers therefore stop only when the queue is closed, empty and nothing is held.
 * Threads are notified after the lock is released, so they do not wake just to wait for it.
 */
#include "workspace/job_queue.h"

#include "core/internal_error.h"

#include <algorithm>
#include <iterator>

namespace tovrin {

JobQueue::JobQueue(std::size_t receivers, std::size_t capacity)
    : capacity_(capacity), receivers_(receivers) {
    internal_check(receivers > 0 && capacity > 0, "formatter work queue needs room for a job");
}

bool JobQueue::send(std::vector<FormatJob>& batch) {
    std::unique_lock<std::mutex> guard(lock_);
    // Fullness is tested once per batch, so the queue can exceed its capacity: with capacity 4 and
    // 3 jobs queued, a batch of 5 makes 8.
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
    std::unique_lock<std::mutex> guard(lock_);
    internal_check(held_ >= jobs.size(), "formatter work queue counts the jobs it handed out");
    // The size of the caller's vector is the count of finished jobs, so a receiver must pass the
    // same vector again and not remove jobs from it except through give_back.
    held_ -= jobs.size();
    jobs.clear();
    if (jobs_.empty() && !finished()) {
        ++idle_receivers_;
        not_empty_.wait(guard, [&] { return !jobs_.empty() || finished(); });
        --idle_receivers_;
    }
    if (jobs_.empty()) {
        // Everything is done: the receivers still waiting may stop as well.
        guard.unlock();
        // This call may be the one that brought held_ to 0, which no other notification would tell
        // the waiting receivers.
        not_empty_.notify_all();
        return false;
    }
    // A max_jobs of 0 still takes one job, and 8 with 3 queued takes 3. The upper bound is at
    // least 1, since the queue is not empty here.
    std::size_t share = std::clamp<std::size_t>(max_jobs, 1, jobs_.size());
    if (given_back_ > 0) {
        share = 1;
        --given_back_;
    }
    jobs.reserve(share);
    held_ += share;
    for (std::size_t taken = 0; taken < share; ++taken) {
        jobs.push_back(std::move(jobs_.front()));
        jobs_.pop_front();
    }
    const bool wake_receiver = idle_receivers_ > 0 && !jobs_.empty();
    // The same threshold as in send; waking the sender earlier would only send it back to sleep.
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

void JobQueue::give_back(std::vector<FormatJob>& jobs, std::size_t first) {
    if (first >= jobs.size()) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        const std::size_t count = jobs.size() - first;
        const auto kept = jobs.begin() + static_cast<std::ptrdiff_t>(first);
        // With 5 jobs and first 2, jobs 2 to 4 go to the front. They join those given back
        // earlier, so given_back_ still counts an unbroken run at the front.
        jobs_.insert(jobs_.begin(), std::make_move_iterator(kept),
                     std::make_move_iterator(jobs.end()));
        jobs.erase(kept, jobs.end());
        held_ -= count;
        given_back_ += count;
    }
    not_empty_.notify_one();
}

void JobQueue::close() {
    {
        // Set under the lock, so a receiver between testing its condition and falling asleep
        // cannot miss the change. Jobs already queued are still handed out.
        std::lock_guard<std::mutex> guard(lock_);
        closed_ = true;
    }
    not_empty_.notify_all();
}

void JobQueue::receiver_done(std::size_t held_jobs) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        held_ -= std::min(held_, held_jobs);
        if (receivers_ > 0) {
            --receivers_;
        }
    }
    // Both sides may be waiting on this: the sender for receivers_ to reach 0, the other receivers
    // for held_ to do so.
    not_full_.notify_all();
    not_empty_.notify_all();
}

} // namespace tovrin

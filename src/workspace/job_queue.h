// The formatter work queue between the dispatcher and the workers. Jobs go in
// and come out several at a time, so that a run over many small files costs
// a lock and a wake-up per handful of files rather than per file, and a
// thread only sleeps when it has nothing to do: a worker when the queue is
// empty, the dispatcher when the queue is full.
//
// A worker that took several jobs and finds one of them slow can give the
// rest back while other workers wait, so that slow files end up spread over
// the workers even when they came in one share.
#pragma once

#include "workspace/workspace.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace tovrin {

class JobQueue {
public:
    // The queue counts as full at `capacity` jobs.
    JobQueue(std::size_t receivers, std::size_t capacity);

    // Appends the jobs of the batch in order and leaves it empty. When the
    // queue is full it first waits until the workers have taken half of it,
    // so that a dispatcher ahead of the workers waits once per many jobs.
    // False when no receiver is left; the jobs are then dropped.
    bool send(std::vector<FormatJob>& batch);

    // Counts the jobs left in `jobs` from the caller's last call as done,
    // then replaces them with the next jobs in queue order: at least one and
    // at most max_jobs, and only one while jobs given back are first in line.
    // Waits while the queue is empty. False once the queue is closed and
    // empty and no other receiver holds jobs it might give back.
    bool receive(std::vector<FormatJob>& jobs, std::size_t max_jobs);

    // Puts the jobs from index `first` on back at the front of the queue, in
    // their order, for the other workers to take; jobs keeps the others.
    // Jobs are given back when one before them turned out slow, so they are
    // likely slow as well: they go out one per receive.
    void give_back(std::vector<FormatJob>& jobs, std::size_t first);

    // Whether a worker waits for jobs; read without the lock, so a hint.
    bool has_idle_receivers() const { return idle_receivers_.load(std::memory_order_relaxed) > 0; }

    // No more jobs will be sent.
    void close();

    // One receiver has stopped taking jobs; it still held `held_jobs`, which
    // are dropped.
    void receiver_done(std::size_t held_jobs);

private:
    bool finished() const { return jobs_.empty() && closed_ && held_ == 0; }

    std::mutex lock_;
    std::condition_variable not_full_;  // the sender waits here
    std::condition_variable not_empty_; // idle receivers wait here
    std::deque<FormatJob> jobs_;
    std::size_t capacity_;
    std::size_t receivers_;
    std::size_t held_ = 0;                       // taken by receivers, neither done nor given back
    std::size_t given_back_ = 0;                 // jobs at the front that go out one at a time
    std::atomic<std::size_t> idle_receivers_{0}; // changed under the lock
    bool sender_waiting_ = false;
    bool closed_ = false;
};

} // namespace tovrin

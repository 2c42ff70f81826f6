// The formatter work queue between the dispatcher and the workers. Jobs go in
// and come out several at a time, so that a run over many small files costs
// a lock and a wake-up per handful of files rather than per file, and a
// thread only sleeps when it has nothing to do: a worker when the queue is
// empty, the dispatcher when the queue is full.
#pragma once

#include "workspace/workspace.h"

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

    // Replaces jobs with the next jobs in queue order, at least one and at
    // most max_jobs. Waits while the queue is empty; false once it is closed
    // and empty.
    bool receive(std::vector<FormatJob>& jobs, std::size_t max_jobs);

    // No more jobs will be sent.
    void close();

    // One receiver has stopped taking jobs.
    void receiver_done();

private:
    std::mutex lock_;
    std::condition_variable not_full_;  // the sender waits here
    std::condition_variable not_empty_; // idle receivers wait here
    std::deque<FormatJob> jobs_;
    std::size_t capacity_;
    std::size_t receivers_;
    std::size_t idle_receivers_ = 0;
    bool sender_waiting_ = false;
    bool closed_ = false;
};

} // namespace tovrin

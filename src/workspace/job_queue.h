// The formatter work queue: bounded, so that the dispatcher never runs more
// than its capacity ahead of the workers, and shared by all workers.
#pragma once

#include "workspace/workspace.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace tovrin {

class JobQueue {
public:
    JobQueue(std::size_t capacity, std::size_t receivers);

    // Waits while the queue is full. False when no receiver is left to take
    // the job, which is then dropped.
    bool send(FormatJob job);

    // Waits for the next job; nothing once the queue is closed and empty.
    std::optional<FormatJob> receive();

    // No more jobs will be sent.
    void close();

    // One receiver has stopped taking jobs.
    void receiver_done();

private:
    std::mutex lock_;
    std::condition_variable not_full_;
    std::condition_variable not_empty_;
    std::deque<FormatJob> jobs_;
    std::size_t capacity_;
    std::size_t receivers_;
    bool closed_ = false;
    // Mirrors "a job is queued or the queue is closed" for waiting without
    // the lock: a worker looks for a while before it goes to sleep, since
    // waking a sleeping thread for every small file costs more than the file.
    std::atomic<bool> ready_{false};
};

} // namespace tovrin

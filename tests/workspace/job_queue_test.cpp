/*
 * Checks the bounded queue that carries batches of FormatJob from one sender to one or more
 * receivers, with jobs in which nothing but the sequence number is set. jobs_numbered builds the
 * batches and sequences reads the numbers back, so most checks compare plain lists of numbers. The
 * first tests run on one thread and fix the order and size of the shares; the later ones use
 * threads to show how a full queue, departing receivers and the close affect a waiting side. After
 * close, receive still hands out what is queued and returns false once nothing is left.
 */
#include "workspace/job_queue.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace workspace_job_queue_test {
namespace {

std::vector<FormatJob> jobs_numbered(std::uint64_t first, std::uint64_t count) {
    std::vector<FormatJob> jobs(count);
    for (std::uint64_t index = 0; index < count; ++index) {
        jobs[index].sequence = first + index;
    }
    return jobs;
}

std::vector<std::uint64_t> sequences(const std::vector<FormatJob>& jobs) {
    std::vector<std::uint64_t> numbers;
    for (const FormatJob& job : jobs) {
        numbers.push_back(job.sequence);
    }
    return numbers;
}

TEST(JobQueue, HandsOutJobsInOrderInSharesOfAtMostTheAskedSize) {
    JobQueue queue(1, 100);
    std::vector<FormatJob> batch = jobs_numbered(0, 5);
    ASSERT_TRUE(queue.send(batch));
    // A sent batch comes back empty, so the same vector can be filled again for the next send.
    EXPECT_TRUE(batch.empty());
    batch = jobs_numbered(5, 2);
    ASSERT_TRUE(queue.send(batch));
    queue.close();

    std::vector<FormatJob> taken;
    ASSERT_TRUE(queue.receive(taken, 3));
    EXPECT_EQ(sequences(taken), (std::vector<std::uint64_t>{0, 1, 2}));
    ASSERT_TRUE(queue.receive(taken, 0)); // at least one
    EXPECT_EQ(sequences(taken), (std::vector<std::uint64_t>{3}));
    ASSERT_TRUE(queue.receive(taken, 10)); // no more than there is
    // This share crosses a batch border: 4 is left from the first batch, 5 and 6 come from the
    // second.
    EXPECT_EQ(sequences(taken), (std::vector<std::uint64_t>{4, 5, 6}));
    EXPECT_FALSE(queue.receive(taken, 10));
    EXPECT_TRUE(taken.empty());
}

TEST(JobQueue, JobsGivenBackComeOutFirstAndOneAtATime) {
    JobQueue queue(2, 100);
    std::vector<FormatJob> batch = jobs_numbered(0, 7);
    ASSERT_TRUE(queue.send(batch));
    std::vector<FormatJob> taken;
    ASSERT_TRUE(queue.receive(taken, 4));
    // Keeps the first two jobs and returns the rest: of 0, 1, 2 and 3 the last two go back to the
    // queue.
    queue.give_back(taken, 2);
    EXPECT_EQ(sequences(taken), (std::vector<std::uint64_t>{0, 1}));
    queue.give_back(taken, 2); // nothing left to give
    EXPECT_EQ(taken.size(), 2u);
    queue.close();
    // Ten jobs are asked for each time, yet 2 and 3 come out singly and ahead of 4, 5 and 6, which
    // had never been taken.
    for (const std::uint64_t given_back : {2, 3}) {
        ASSERT_TRUE(queue.receive(taken, 10));
        EXPECT_EQ(sequences(taken), std::vector<std::uint64_t>{given_back});
    }
    ASSERT_TRUE(queue.receive(taken, 10));
    EXPECT_EQ(sequences(taken), (std::vector<std::uint64_t>{4, 5, 6}));
}

TEST(JobQueue, AFullQueueHoldsTheSenderUntilWorkersCatchUp) {
    // Room for four jobs: the second batch can only go in once the receiver
    // has taken jobs out, and then everything still arrives in order.
    JobQueue queue(1, 4);
    std::thread sender([&] {
        for (std::uint64_t first = 0; first < 40; first += 4) {
            std::vector<FormatJob> batch = jobs_numbered(first, 4);
            EXPECT_TRUE(queue.send(batch));
        }
        // The receiving loop ends only when the queue is both closed and drained.
        queue.close();
    });
    std::vector<std::uint64_t> received;
    std::vector<FormatJob> taken;
    while (queue.receive(taken, 3)) {
        const std::vector<std::uint64_t> numbers = sequences(taken);
        received.insert(received.end(), numbers.begin(), numbers.end());
    }
    sender.join();
    ASSERT_EQ(received.size(), 40u);
    for (std::uint64_t index = 0; index < 40; ++index) {
        EXPECT_EQ(received[index], index);
    }
}

TEST(JobQueue, SendingFailsInsteadOfWaitingOnceNoReceiverIsLeft) {
    JobQueue queue(2, 2);
    std::vector<FormatJob> batch = jobs_numbered(0, 2);
    ASSERT_TRUE(queue.send(batch));
    // The queue is full; the sender waits until both receivers have gone.
    std::thread receivers([&] {
        queue.receiver_done(0);
        queue.receiver_done(0);
    });
    // Whether the receivers leave before or during this send, it must return false. The queue was
    // made for two receivers, so it takes two receiver_done calls.
    batch = jobs_numbered(2, 1);
    EXPECT_FALSE(queue.send(batch));
    // The batch is emptied even though the send failed, so the caller cannot send the same jobs
    // again from it.
    EXPECT_TRUE(batch.empty());
    receivers.join();
    batch = jobs_numbered(3, 1);
    EXPECT_FALSE(queue.send(batch));
}

TEST(JobQueue, WaitingReceiversAllLearnOfTheClose) {
    JobQueue queue(4, 8);
    std::vector<std::thread> workers;
    // Each worker writes only its own element, so no lock is needed; the sum is read after the
    // joins.
    std::vector<int> jobs_seen(4, 0);
    for (int index = 0; index < 4; ++index) {
        workers.emplace_back([&, index] {
            std::vector<FormatJob> taken;
            while (queue.receive(taken, 1)) {
                jobs_seen[index] += static_cast<int>(taken.size());
            }
        });
    }
    std::vector<FormatJob> batch = jobs_numbered(0, 6);
    ASSERT_TRUE(queue.send(batch));
    queue.close();
    for (std::thread& worker : workers) {
        worker.join();
    }
    // How the six jobs are shared out depends on scheduling, so only the total is fixed.
    EXPECT_EQ(jobs_seen[0] + jobs_seen[1] + jobs_seen[2] + jobs_seen[3], 6);
}

} // namespace
} // namespace workspace_job_queue_test
} // namespace tovrin

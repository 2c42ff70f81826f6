#include "platform/processors.h"

#include <sched.h>

#include <gtest/gtest.h>

namespace tovrin {
namespace platform_processors_test {
namespace {

// Restores the calling thread's CPU affinity when the test ends.
class AffinityGuard {
public:
    AffinityGuard() { saved_ok_ = sched_getaffinity(0, sizeof saved_, &saved_) == 0; }
    ~AffinityGuard() {
        if (saved_ok_) {
            sched_setaffinity(0, sizeof saved_, &saved_);
        }
    }
    bool saved() const { return saved_ok_; }
    const cpu_set_t& mask() const { return saved_; }

private:
    cpu_set_t saved_{};
    bool saved_ok_ = false;
};

TEST(AvailableProcessors, CountsTheAffinityMaskNotTheMachine) {
    AffinityGuard guard;
    ASSERT_TRUE(guard.saved());
    EXPECT_EQ(available_processors(), static_cast<std::size_t>(CPU_COUNT(&guard.mask())));

    // As under `taskset -c N`: one processor allowed, one counted.
    int first = 0;
    while (!CPU_ISSET(first, &guard.mask())) {
        ++first;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(available_processors(), 1u);
}

} // namespace
} // namespace platform_processors_test
} // namespace tovrin

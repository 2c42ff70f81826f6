/*
 * Checks that internal_error called under run_guarded ends the process with status 101 and its
 * message, while a failed internal_check throws InternalError.
 */
#include "core/internal_error.h"

#include <thread>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_internal_error_test {
namespace {

TEST(InternalErrorDeathTest, EndsTheProcessWithStatus101) {
    EXPECT_EXIT(run_guarded([] { internal_error("broken invariant"); }),
                ::testing::ExitedWithCode(101), "broken invariant");
}

// The guard has to run inside the worker: an exception that leaves a thread's function calls
// std::terminate, which would not give status 101.
TEST(InternalErrorDeathTest, EndsTheProcessFromAnotherThread) {
    EXPECT_EXIT(
        {
            std::thread worker([] { run_guarded([] { internal_error("worker invariant"); }); });
            worker.join();
        },
        ::testing::ExitedWithCode(101), "worker invariant");
}

TEST(InternalError, CheckPassesWhenTheConditionHolds) {
    EXPECT_NO_THROW(internal_check(true, "unused"));
    EXPECT_THROW(internal_check(false, "failed"), InternalError);
}

} // namespace
} // namespace core_internal_error_test
} // namespace tovrin

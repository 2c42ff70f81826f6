#include "platform/interrupt_cleanup.h"
#include "support/scratch_directory.h"

#include <csignal>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tovrin {
namespace platform_interrupt_cleanup_test {
namespace {

namespace fs = std::filesystem;

// Each death test runs in a child process: the handlers and the table of
// that child go with it.
TEST(InterruptCleanup, RemovesRecordedFilesAndEndsByTheSameSignal) {
    for (const int signal_number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal_number);
        testing::ScratchDirectory scratch;
        const fs::path recorded = scratch.write(".a.md.tovrin-abcdef", "partial");
        const fs::path forgotten = scratch.write(".b.md.tovrin-abcdef", "renamed");
        const fs::path unrelated = scratch.write("c.md", "kept");
        EXPECT_EXIT(
            {
                install_interrupt_cleanup();
                register_temporary_file(recorded.native());
                unregister_temporary_file(register_temporary_file(forgotten.native()));
                std::raise(signal_number);
                ::_exit(0);
            },
            ::testing::KilledBySignal(signal_number), "");
        EXPECT_FALSE(fs::exists(recorded));
        EXPECT_TRUE(fs::exists(forgotten));
        EXPECT_TRUE(fs::exists(unrelated));
    }
}

// A program started in the background by a shell has SIGINT ignored, and
// keeps it that way.
TEST(InterruptCleanup, LeavesAnIgnoredSignalIgnored) {
    testing::ScratchDirectory scratch;
    const fs::path recorded = scratch.write(".a.md.tovrin-abcdef", "partial");
    EXPECT_EXIT(
        {
            std::signal(SIGINT, SIG_IGN);
            install_interrupt_cleanup();
            register_temporary_file(recorded.native());
            std::raise(SIGINT);
            ::_exit(7);
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_TRUE(fs::exists(recorded));
}

} // namespace
} // namespace platform_interrupt_cleanup_test
} // namespace tovrin

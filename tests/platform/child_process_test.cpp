#include "platform/child_process.h"
#include "support/scratch_directory.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <pthread.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace platform_child_process_test {
namespace {

// The program ignores SIGPIPE from the start of main; so does this test
// binary, for every test in it that starts children (a child that stops
// reading must give us EPIPE, not end the test run).
[[maybe_unused]] const bool kBrokenPipeIgnored = [] {
    prepare_child_process_signals();
    return true;
}();

namespace fs = std::filesystem;
using testing::ScratchDirectory;

ChildResult run_ok(const std::string& program, const std::vector<std::string>& arguments,
                   std::string input = {}) {
    auto result = run_child_process(program, arguments, std::move(input));
    EXPECT_TRUE(result.has_value()) << program << ": " << (result ? "" : result.error().reason);
    return result ? std::move(*result) : ChildResult{};
}

ChildResult run_shell(const std::string& script, std::string input = {}) {
    return run_ok("sh", {"-c", script}, std::move(input));
}

// Bytes of every value, NULs and invalid UTF-8 included, in an order that a
// dropped or repeated chunk would show.
std::string patterned_bytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t index = 0; index < size; ++index) {
        bytes[index] = static_cast<char>((index * 7 + index / 4099) & 0xFF);
    }
    return bytes;
}

TEST(ChildProcess, ProgramsThatCannotStartAreToldApart) {
    ScratchDirectory scratch;
    const fs::path plain = scratch.write("not-executable", "#!/bin/sh\necho hi\n");
    fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);

    struct Case {
        std::string program;
        ChildFailureKind kind;
    };
    const Case cases[] = {
        {"tovrin-test-no-such-program", ChildFailureKind::NotFound},
        {(scratch.root() / "missing").string(), ChildFailureKind::NotFound},
        {plain.string(), ChildFailureKind::StartFailed},
        {scratch.root().string(), ChildFailureKind::StartFailed},
    };
    for (const Case& c : cases) {
        auto result = run_child_process(c.program, {}, "some input");
        ASSERT_FALSE(result.has_value()) << c.program;
        EXPECT_EQ(result.error().kind, c.kind) << c.program;
        EXPECT_FALSE(result.error().reason.empty()) << c.program;
    }
    auto denied = run_child_process(plain.string(), {}, "");
    ASSERT_FALSE(denied.has_value());
    EXPECT_EQ(denied.error().reason, std::strerror(EACCES));
}

TEST(ChildProcess, FindsProgramsOnThePathAndPassesArgumentsUnquoted) {
    const ChildResult result = run_ok("printf", {"[%s]", "two words", "$HOME", "*", "{path}", ""});
    EXPECT_TRUE(result.exit.success());
    EXPECT_EQ(result.standard_output, "[two words][$HOME][*][{path}][]");
    EXPECT_EQ(result.standard_error, "");
    EXPECT_FALSE(result.stdin_error.has_value());
}

TEST(ChildProcess, ReportsExitCodesAndSignals) {
    for (const int code : {0, 1, 2, 101, 255}) {
        const ChildResult result = run_shell("exit " + std::to_string(code));
        EXPECT_TRUE(result.exit.has_code);
        EXPECT_EQ(result.exit.code, code);
        EXPECT_EQ(result.exit.success(), code == 0);
    }
    const ChildResult killed = run_shell("echo before; kill -9 $$; echo after");
    EXPECT_FALSE(killed.exit.has_code);
    EXPECT_EQ(killed.exit.signal, 9);
    EXPECT_FALSE(killed.exit.success());
    EXPECT_EQ(killed.standard_output, "before\n");
}

// The value of a "Sig...:" line of /proc/self/status, as a bit set.
unsigned long long signal_set(const std::string& status, const std::string& key) {
    const std::size_t at = status.find(key + ":\t");
    EXPECT_NE(at, std::string::npos) << key;
    return at == std::string::npos ? 0
                                   : std::stoull(status.substr(at + key.size() + 2), nullptr, 16);
}

TEST(ChildProcess, ChildStartsWithDefaultSignalHandling) {
    // We ignore SIGPIPE and a thread of ours may block signals; the child
    // must start with neither.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigset_t saved;
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &saved), 0);
    const ChildResult status = run_ok("cat", {"/proc/self/status"});
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    EXPECT_EQ(signal_set(status.standard_output, "SigIgn") & (1ull << (SIGPIPE - 1)), 0u);
    EXPECT_EQ(signal_set(status.standard_output, "SigBlk"), 0u);

    // What that means for a pipeline in the child: `yes` is ended by the
    // signal (status 141) rather than failing on EPIPE.
    const ChildResult pipeline =
        run_shell("(yes 2>/dev/null; echo \"status $?\" >&2) | head -c 1 >/dev/null");
    EXPECT_EQ(pipeline.standard_error, "status 141\n");
}

TEST(ChildProcess, EmptyInputIsClosedAtOnce) {
    const ChildResult result = run_shell("if read line; then echo got; else echo eof; fi");
    EXPECT_EQ(result.standard_output, "eof\n");
    EXPECT_FALSE(result.stdin_error.has_value());
}

TEST(ChildProcess, LargeInputRoundTripsThroughCat) {
    const std::string input = patterned_bytes(10 * 1024 * 1024 + 13);
    const ChildResult result = run_ok("cat", {}, input);
    EXPECT_TRUE(result.exit.success());
    EXPECT_TRUE(result.standard_output == input) << "sizes " << result.standard_output.size();
    EXPECT_FALSE(result.stdin_error.has_value());
}

TEST(ChildProcess, DrainsBothOutputsWhileFeedingInput) {
    // tee copies every chunk of its input to both outputs: with megabytes on
    // all three pipes, any of them left unserviced stalls the child.
    const std::string input = patterned_bytes(4 * 1024 * 1024 + 5);
    const ChildResult teed = run_ok("tee", {"/dev/stderr"}, input);
    EXPECT_TRUE(teed.exit.success());
    EXPECT_TRUE(teed.standard_output == input);
    EXPECT_TRUE(teed.standard_error == input);

    // Large alternating chunks on the two outputs, without reading input.
    const ChildResult interleaved = run_shell("for i in 1 2 3 4 5 6 7 8; do head -c 300000 "
                                              "/dev/zero; head -c 200000 /dev/zero >&2; done");
    EXPECT_EQ(interleaved.standard_output, std::string(2400000, '\0'));
    EXPECT_EQ(interleaved.standard_error, std::string(1600000, '\0'));
}

TEST(ChildProcess, ChildThatStopsReadingLeavesAWriteError) {
    // Far more input than a pipe holds, so the writer is still writing when
    // the child ends.
    const ChildResult result =
        run_shell("head -c 10 >/dev/null; echo done; exit 3", std::string(8 * 1024 * 1024, 'x'));
    EXPECT_EQ(result.exit.code, 3);
    EXPECT_EQ(result.standard_output, "done\n");
    ASSERT_TRUE(result.stdin_error.has_value());
    EXPECT_EQ(*result.stdin_error, std::strerror(EPIPE));
}

TEST(ChildProcess, InputHeldOpenByAGrandchildDoesNotOutliveTheChild) {
    // The child leaves a background process holding its standard input and
    // exits at once. With more input than a pipe holds the writer still has
    // bytes to go; the run must end with the child, not with the grandchild.
    const ChildResult result =
        run_shell("exec 3<&0; (sleep 30 <&3 >/dev/null 2>&1 & echo $! >&2); exec 3<&-; echo ok",
                  std::string(1024 * 1024, 'x'));
    ASSERT_FALSE(result.standard_error.empty());
    const pid_t grandchild = static_cast<pid_t>(std::stol(result.standard_error));
    const bool grandchild_alive = ::kill(grandchild, 0) == 0;
    ::kill(grandchild, SIGKILL);
    EXPECT_TRUE(grandchild_alive) << "the run waited for the grandchild";
    EXPECT_TRUE(result.exit.success());
    EXPECT_EQ(result.standard_output, "ok\n");
    ASSERT_TRUE(result.stdin_error.has_value());
    EXPECT_EQ(*result.stdin_error, std::strerror(EPIPE));
}

TEST(ChildProcess, StatusesAreReadEvenIfStartedWithSigchldIgnored) {
    // An ignored SIGCHLD is inherited across exec and makes the system reap
    // children itself; program start puts the default back.
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    struct sigaction saved {};
    ASSERT_EQ(::sigaction(SIGCHLD, &ignored, &saved), 0);
    prepare_child_process_signals();
    auto result = run_child_process("sh", {"-c", "exit 7"}, "");
    ::sigaction(SIGCHLD, &saved, nullptr);
    ASSERT_TRUE(result.has_value()) << result.error().reason;
    EXPECT_EQ(result->exit.code, 7);
}

TEST(ChildProcess, NulBytesInTheCommandAreRefused) {
    // A C string would cut them off and run a different command.
    const std::string nul(1, '\0');
    const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
        {"echo" + nul + "x", {}},
        {"echo", {"a", "b" + nul + "c"}},
        {"echo", {nul}},
    };
    for (const auto& [program, arguments] : commands) {
        auto result = run_child_process(program, arguments, "input");
        ASSERT_FALSE(result.has_value()) << program;
        EXPECT_EQ(result.error().kind, ChildFailureKind::StartFailed);
        EXPECT_EQ(result.error().reason, std::strerror(EINVAL));
    }
}

std::vector<std::string> foreign_descriptors(const std::string& listing) {
    // Lines of `ls -l /proc/self/fd`: "... 3 -> /proc/1234/fd". Apart from the
    // three pipes, only ls's own handle on the directory may be open.
    std::vector<std::string> foreign;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) {
            continue;
        }
        const std::size_t space = line.rfind(' ', arrow - 1);
        const std::string fd = line.substr(space + 1, arrow - space - 1);
        const std::string target = line.substr(arrow + 4);
        if (fd == "0" || fd == "1" || fd == "2") {
            EXPECT_EQ(target.rfind("pipe:", 0), 0u) << line;
            continue;
        }
        if (target.rfind("/proc/", 0) != 0) {
            foreign.push_back(line);
        }
    }
    return foreign;
}

TEST(ChildProcess, ChildInheritsOnlyItsThreePipes) {
    // A descriptor of ours without close-on-exec, and others' pipes being
    // set up by concurrent runs, must not reach the child.
    int loose[2] = {-1, -1};
    ASSERT_EQ(::pipe(loose), 0);
    std::vector<std::thread> others;
    for (int index = 0; index < 3; ++index) {
        others.emplace_back([index] {
            for (int round = 0; round < 5; ++round) {
                const std::string input(100000 + static_cast<std::size_t>(index), 'a');
                auto result = run_child_process("cat", {}, input);
                ASSERT_TRUE(result.has_value());
                EXPECT_EQ(result->standard_output.size(), input.size());
            }
        });
    }
    for (int round = 0; round < 10; ++round) {
        const ChildResult listing = run_ok("ls", {"-l", "/proc/self/fd"}, "unread input");
        EXPECT_TRUE(listing.exit.success()) << listing.standard_error;
        EXPECT_EQ(foreign_descriptors(listing.standard_output), std::vector<std::string>{})
            << listing.standard_output;
    }
    for (std::thread& thread : others) {
        thread.join();
    }
    ::close(loose[0]);
    ::close(loose[1]);
}

TEST(ChildProcess, LeavesNoChildBehind) {
    for (int round = 0; round < 20; ++round) {
        run_shell("exit 0", "x");
    }
    // Every child was reaped: there is nothing left to wait for.
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

} // namespace
} // namespace platform_child_process_test
} // namespace tovrin

// How a git run becomes a result or a message, with a stub "git" on PATH
// that prints and exits as each case needs, and with no git at all.

#include "git_filter/git_process.h"
#include "support/environment_guard.h"
#include "support/scratch_directory.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace git_filter_git_process_test {
namespace {

using testing::EnvironmentGuard;
using testing::ScratchDirectory;

// A directory holding an executable "git" shell script with the given body,
// put alone on PATH for the length of the test.
class StubGit {
public:
    explicit StubGit(const std::string& body)
        : bin_(scratch_.make_directory("bin")), path_guard_("PATH", bin_.string()) {
        const auto script = scratch_.write("bin/git", "#!/bin/sh\n" + body + "\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    const std::filesystem::path& directory() const { return bin_; }

private:
    ScratchDirectory scratch_;
    std::filesystem::path bin_;
    EnvironmentGuard path_guard_;
};

TEST(GitProcess, FailedStatusMessages) {
    struct Case {
        const char* body;
        const char* expected;
    };
    const Case cases[] = {
        {"exit 128", "git failed with status exit code: 128"},
        {"printf ' \\n\\t fatal: not a git repository\\n  \\n' >&2; exit 128",
         "git failed: fatal: not a git repository"},
        // Only the ends are trimmed; inner line breaks stay.
        {"printf 'error: one\\nerror: two\\n' >&2; exit 1", "git failed: error: one\nerror: two"},
        // Whitespace alone counts as nothing said.
        {"printf ' \\n\\n' >&2; exit 3", "git failed with status exit code: 3"},
        // Invalid bytes on standard error are shown, not refused.
        {"printf 'bad \\377 byte' >&2; exit 2", "git failed: bad \xEF\xBF\xBD byte"},
        {"kill -9 $$", "git failed with status signal: 9"},
    };
    for (const Case& c : cases) {
        StubGit stub(c.body);
        auto output = git_stdout(stub.directory(), {"status"});
        ASSERT_FALSE(output) << c.body;
        EXPECT_EQ(output.error(), c.expected) << c.body;
        EXPECT_EQ(git_run(stub.directory(), {"status"}), std::optional<std::string>(c.expected));
    }
}

TEST(GitProcess, ConfigLabelAndBit31Status) {
    StubGit stub("exit 5");
    EXPECT_EQ(git_config_set(stub.directory(), "a.b", "c"),
              std::optional<std::string>("git config failed with status exit code: 5"));

    ChildResult result;
    result.exit.code = static_cast<int>(0xC0000005u);
    EXPECT_EQ(git_failure_message(result, "git"), "git failed with status exit code: 0xc0000005");
}

TEST(GitProcess, ArgumentsArePassedSeparatelyAfterDirectory) {
    // The stub prints each argument on its own line.
    StubGit stub("for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done");
    auto output = git_stdout(stub.directory(), {"show", "HEAD:a b.md", "$HOME"});
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(*output,
              "[-C]\n[" + stub.directory().string() + "]\n[show]\n[HEAD:a b.md]\n[$HOME]\n");
}

TEST(GitProcess, OutputMustBeUtf8) {
    {
        StubGit stub("printf 'ok\\n\\377'");
        auto output = git_stdout(stub.directory(), {"ls-files"});
        ASSERT_FALSE(output);
        EXPECT_EQ(output.error(),
                  "git output was not UTF-8: invalid utf-8 sequence of 1 bytes from index 3");
    }
    {
        StubGit stub("printf 'ab\\342\\202'");
        auto output = git_stdout(stub.directory(), {"ls-files"});
        ASSERT_FALSE(output);
        EXPECT_EQ(output.error(),
                  "git output was not UTF-8: incomplete utf-8 byte sequence from index 2");
    }
}

TEST(GitProcess, GitNotFound) {
    ScratchDirectory empty;
    EnvironmentGuard path("PATH", empty.root().string());
    auto output = git_stdout(empty.root(), {"status"});
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error().rfind("failed to run git: ", 0), 0u) << output.error();
    EXPECT_GT(output.error().size(), std::string("failed to run git: ").size());

    auto count = git_config_value_count(empty.root(), "a.b");
    ASSERT_FALSE(count);
    EXPECT_EQ(count.error().rfind("failed to run git config: ", 0), 0u) << count.error();
}

TEST(GitProcess, ConfigValueCount) {
    struct Case {
        const char* body;
        std::optional<std::size_t> count; // none: not set
        const char* error;                // set: the probe fails
    };
    const Case cases[] = {
        {"exit 1", std::nullopt, nullptr},
        {"printf 'x\\n'", 1, nullptr},
        {"printf 'x\\ny\\n'", 2, nullptr},
        {"printf 'x\\ny'", 2, nullptr},
        {"true", 0, nullptr},
        {"echo 'error: bad key' >&2; exit 1", std::nullopt, "git config failed: error: bad key"},
        {"exit 3", std::nullopt, "git config failed with status exit code: 3"},
        {"printf '\\377'", std::nullopt,
         "git config output was not UTF-8: invalid utf-8 sequence of 1 bytes from index 0"},
    };
    for (const Case& c : cases) {
        StubGit stub(c.body);
        auto count = git_config_value_count(stub.directory(), "filter.tovrin-md.clean");
        if (c.error) {
            ASSERT_FALSE(count) << c.body;
            EXPECT_EQ(count.error(), c.error);
        } else {
            ASSERT_TRUE(count) << c.body << ": " << count.error();
            EXPECT_EQ(*count, c.count) << c.body;
        }
    }
}

} // namespace
} // namespace git_filter_git_process_test
} // namespace tovrin

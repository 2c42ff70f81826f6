// Format runs over directories that the user may not fully read. Permissions
// mean nothing to root, so as root the program runs as the unprivileged user
// 65534 ("nobody") through setpriv or runuser; without either the tests are
// skipped.
#include "support/scratch_directory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tovrin {
namespace workspace_unprivileged_run_test {
namespace {

namespace fs = std::filesystem;

std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

int run_shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

class UnprivilegedRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Other users must be able to reach the scratch directory.
        fs::permissions(scratch_.root(), fs::perms::owner_all | fs::perms::group_read |
                                             fs::perms::group_exec | fs::perms::others_read |
                                             fs::perms::others_exec);
        scratch_.make_directory("home");
        if (::geteuid() != 0) {
            return; // permissions already apply
        }
        if (run_shell("command -v setpriv >/dev/null 2>&1") == 0) {
            prefix_ = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        } else if (run_shell("command -v runuser >/dev/null 2>&1") == 0) {
            prefix_ = "runuser -u nobody -- ";
        } else {
            GTEST_SKIP() << "running as root without setpriv or runuser to drop privileges";
        }
        scratch_.write("probe/a.md", "# Title\n");
        const RunResult probe = run_tovrin("probe");
        if (probe.status != 0) {
            GTEST_SKIP() << "the unprivileged user cannot run " << TOVRIN_BINARY
                         << " on the scratch directory: " << probe.err;
        }
    }

    void TearDown() override {
        // Give back what the tests took away, so that the scratch directory
        // can be removed by a user who is not root.
        for (const char* directory : {"t/locked", "t/secret"}) {
            std::error_code ignored;
            fs::permissions(scratch_.root() / directory, fs::perms::owner_all, ignored);
        }
    }

    // Runs "tovrin format --check <path>" in the scratch directory with an
    // empty environment but for PATH, HOME and the sanitizers' options.
    RunResult run_tovrin(const std::string& path) {
        std::string environment =
            "PATH=/usr/bin:/bin HOME=" + shell_quote((scratch_.root() / "home").string()) +
            " XDG_CONFIG_HOME=" + shell_quote((scratch_.root() / "home").string());
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name)) {
                environment += std::string(" ") + name + "=" + shell_quote(value);
            }
        }
        const fs::path out = scratch_.root() / "out.txt";
        const fs::path err = scratch_.root() / "err.txt";
        RunResult result;
        result.status = run_shell("cd " + shell_quote(scratch_.root().string()) + " && " + prefix_ +
                                  "env -i " + environment + " " + shell_quote(TOVRIN_BINARY) +
                                  " format --check " + shell_quote(path) + " >" +
                                  shell_quote(out.string()) + " 2>" + shell_quote(err.string()));
        result.out = read_all(out);
        result.err = read_all(err);
        return result;
    }

    testing::ScratchDirectory scratch_;
    std::string prefix_;
};

TEST_F(UnprivilegedRunTest, DirectoryListedButNotSearchedFailsOnlyForItsKeptEntries) {
    scratch_.write("t/.ignore", "*.log\nbuild/\nsecret/\n");
    scratch_.write("t/locked/a.md", "# A\n");
    scratch_.write("t/locked/b.log", "");
    scratch_.write("t/locked/.hidden.md", "");
    scratch_.make_directory("t/locked/build");
    scratch_.make_directory("t/secret");
    scratch_.write("t/z.md", "# Z\n");
    // "locked" can be listed but not searched: the type of its entries comes
    // from the listing, and its hidden and ignored entries are passed over
    // without being examined. "secret" cannot even be listed, but is ignored.
    fs::permissions(scratch_.root() / "t/locked",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(scratch_.root() / "t/secret", fs::perms::owner_all);

    const RunResult kept = run_tovrin("t");
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.out, "");
    EXPECT_EQ(kept.err, "2 files scanned, 0 formatted, 1 unchanged, 0 skipped, 1 failed\n"
                        "t/locked/a.md:1:1: error: failed to read file: Permission denied\n");

    // Once not ignored, the directory that cannot be read ends the run.
    scratch_.write("t/.ignore", "*.log\nbuild/\n");
    const RunResult failed = run_tovrin("t");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err,
              "1:1: error: failed to walk directory: cannot read directory t/secret: Permission "
              "denied\n");
}

} // namespace
} // namespace workspace_unprivileged_run_test
} // namespace tovrin

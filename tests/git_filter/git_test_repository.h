// Temporary Git repositories for tests that run the real git: a fresh
// directory outside any repository, with an environment in which git finds
// neither the checkout the tests run from nor the user's or the system's
// configuration.
#pragma once

#include "git_filter/git_process.h"
#include "platform/child_process.h"
#include "platform/files.h"
#include "support/environment_guard.h"
#include "support/scratch_directory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin::testing {

// Quotes a word for sh.
inline std::string sh_quote(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted.push_back(c);
        }
    }
    return quoted + "'";
}

// The built tovrin run as a user runs it, and small helpers around the real
// git and the files of a test.
struct ToolRun { // what one run of tovrin left
    int status = -1;
    std::string out;
    std::string err;
};

inline ToolRun run_tovrin(const std::vector<std::string>& arguments, std::string input = {}) {
    auto result = run_child_process(TOVRIN_BINARY, arguments, std::move(input));
    EXPECT_TRUE(result) << result.error().reason;
    if (!result) {
        return {};
    }
    return ToolRun{result->exit.has_code ? result->exit.code : 128 + result->exit.signal,
                   result->standard_output, result->standard_error};
}

// Runs git in `directory` (not through the shell) and returns its output;
// the test fails when git fails.
inline std::string git_in(const std::filesystem::path& directory,
                          const std::vector<std::string>& arguments) {
    auto output = git_stdout(directory, arguments);
    EXPECT_TRUE(output) << output.error();
    return output ? *output : std::string();
}

inline std::string file_bytes(const std::filesystem::path& path) {
    auto bytes = read_file_bytes(path);
    EXPECT_TRUE(bytes) << path << ": " << bytes.error();
    return bytes ? *bytes : std::string();
}

inline std::filesystem::path write_script(const std::filesystem::path& path,
                                          const std::string& body) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "#!/bin/sh\n" << body;
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    return path;
}

class GitTestRepository {
public:
    GitTestRepository()
        : home_(scratch_.make_directory("home")), home_guard_("HOME", home_.string()),
          ceiling_guard_("GIT_CEILING_DIRECTORIES", scratch_.root().string()),
          nosystem_guard_("GIT_CONFIG_NOSYSTEM", "1"),
          global_guard_("GIT_CONFIG_GLOBAL", std::nullopt),
          xdg_guard_("XDG_CONFIG_HOME", std::nullopt),
          parameters_guard_("GIT_CONFIG_PARAMETERS", std::nullopt),
          count_guard_("GIT_CONFIG_COUNT", std::nullopt), dir_guard_("GIT_DIR", std::nullopt),
          work_tree_guard_("GIT_WORK_TREE", std::nullopt),
          index_guard_("GIT_INDEX_FILE", std::nullopt), top_(scratch_.make_directory("repo")) {
        git("init -q -b main");
        git("config user.name Tester");
        git("config user.email tester@example.com");
        git("config core.autocrlf false");
    }

    const std::filesystem::path& top() const { return top_; }
    const ScratchDirectory& scratch() const { return scratch_; }

    // Writes a file below the top-level directory.
    std::filesystem::path write(const std::string& relative, const std::string& bytes) const {
        return scratch_.write(std::filesystem::path("repo") / relative, bytes);
    }

    // Runs "git -C top <arguments>" through sh; the test fails on a failed run.
    void git(const std::string& arguments) const {
        const std::string command =
            "git -C " + sh_quote(top_.string()) + " " + arguments + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    void commit_all(const std::string& message = "commit") const {
        git("add -A");
        git("commit -q -m " + sh_quote(message));
    }

private:
    ScratchDirectory scratch_;
    std::filesystem::path home_;
    EnvironmentGuard home_guard_;
    EnvironmentGuard ceiling_guard_;
    EnvironmentGuard nosystem_guard_;
    EnvironmentGuard global_guard_;
    EnvironmentGuard xdg_guard_;
    EnvironmentGuard parameters_guard_;
    EnvironmentGuard count_guard_;
    EnvironmentGuard dir_guard_;
    EnvironmentGuard work_tree_guard_;
    EnvironmentGuard index_guard_;
    std::filesystem::path top_;
};

} // namespace tovrin::testing

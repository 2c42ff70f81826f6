#include "workspace/ignore_stack.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace workspace_ignore_stack_test {
namespace {

std::optional<IgnoreFile> file(std::string_view text) {
    return parse_ignore_file(text, "test").file;
}

// A stack for the directories "" (the root), "r" and "r/sub".
IgnoreStack three_levels() {
    IgnoreStack stack;
    for (const char* key : {"", "r", "r/sub"}) {
        IgnoreLevel level;
        level.base_length = ignore_base_length(key);
        stack.levels.push_back(std::move(level));
    }
    return stack;
}

TEST(IgnoreStackTest, DeeperAndDotIgnoreWin) {
    IgnoreStack stack = three_levels();
    stack.levels[1].repository_root = true;
    stack.levels[1].gitignore = file("*.log\n*.tmp\n/sub/anchored.txt\ncache/\n");
    stack.levels[1].info_exclude = file("*.bak\n!keep.global\n");
    stack.global_excludes = file("*.global\n*.bak\n!*.log\n");
    stack.levels[2].dot_ignore = file("!keep.log\n*.md\n");
    stack.levels[2].gitignore = file("!*.tmp\nkeep.log\n!*.md\n");

    struct Row {
        std::string key;
        bool is_directory;
        bool ignored;
    };
    const std::vector<Row> rows = {
        {"r/a.log", false, true},         // the repository's .gitignore
        {"r/sub/a.log", false, true},     // from above, nothing deeper matches
        {"r/sub/keep.log", false, false}, // deeper .ignore re-includes
        {"r/sub/a.tmp", false, false},    // deeper .gitignore re-includes
        {"r/sub/a.md", false, true},      // .ignore over .gitignore of its directory
        {"r/sub/anchored.txt", false, true},
        {"r/anchored.txt", false, false}, // anchored to the .gitignore's directory
        {"r/sub/cache", true, true},
        {"r/sub/cache", false, false},
        {"r/x.bak", false, true},        // info/exclude
        {"r/x.global", false, true},     // global excludes
        {"r/keep.global", false, false}, // info/exclude over global
        {"r/x.txt", false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(is_ignored(stack, row.key, row.is_directory), row.ignored) << row.key;
    }
}

TEST(IgnoreStackTest, GitFilesCountOnlyFromTheInnermostRepositoryDown) {
    IgnoreStack stack = three_levels();
    stack.levels[0].dot_ignore = file("*.dot\n");
    stack.levels[0].gitignore = file("*.outer\n");
    stack.levels[1].repository_root = true;
    stack.levels[1].gitignore = file("*.log\n");
    stack.global_excludes = file("*.global\n");
    EXPECT_TRUE(is_ignored(stack, "r/sub/a.dot", false));
    EXPECT_FALSE(is_ignored(stack, "r/sub/a.outer", false));
    EXPECT_TRUE(is_ignored(stack, "r/sub/a.log", false));

    // "r/sub" is a repository of its own: the .gitignore of "r" and the
    // excludes of "r" stop applying, the global file still applies.
    stack.levels[1].info_exclude = file("*.bak\n");
    stack.levels[2].repository_root = true;
    EXPECT_FALSE(is_ignored(stack, "r/sub/a.log", false));
    EXPECT_FALSE(is_ignored(stack, "r/sub/a.bak", false));
    EXPECT_TRUE(is_ignored(stack, "r/sub/a.global", false));
    EXPECT_TRUE(is_ignored(stack, "r/sub/a.dot", false));
}

TEST(IgnoreStackTest, OutsideARepositoryOnlyDotIgnoreCounts) {
    IgnoreStack stack = three_levels();
    stack.levels[1].gitignore = file("*.log\n");
    stack.levels[1].dot_ignore = file("*.tmp\n");
    stack.global_excludes = file("*.global\n");
    EXPECT_FALSE(inside_repository(stack));
    EXPECT_FALSE(is_ignored(stack, "r/a.log", false));
    EXPECT_FALSE(is_ignored(stack, "r/a.global", false));
    EXPECT_TRUE(is_ignored(stack, "r/a.tmp", false));
}

} // namespace
} // namespace workspace_ignore_stack_test
} // namespace tovrin

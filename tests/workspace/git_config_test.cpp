/*
 * Looks up core.excludesfile in small configuration texts through find_git_config_value and
 * compares the result with tables of expected rows. The first table holds texts that are read to
 * their end, where the value must fit and no bad line may be reported. The second holds texts
 * where reading stops early, and checks the line number, the value found before it and the
 * missing-value flag.
 */
#include "workspace/git_config.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace workspace_git_config_test {
namespace {

TEST(GitConfigTest, FindsTheLastValueAsGitParsesIt) {
    struct Row {
        std::string text;
        // std::nullopt means the key was not assigned in [core]. An empty string is a different
        // result: "excludesfile =" with nothing after it assigns "".
        std::optional<std::string> value;
    };
    const std::vector<Row> rows = {
        {"[core]\n\texcludesFile = ~/.gitignore_global\n", "~/.gitignore_global"},
        // Section and variable names are case-insensitive.
        {"[Core]\nEXCLUDESFILE=a\n", "a"},
        // A subsection is another section.
        {"[core \"x\"]\nexcludesfile = a\n", std::nullopt},
        {"[core.x]\nexcludesfile = a\n", std::nullopt},
        {"excludesfile = a\n", std::nullopt},
        {"[user]\n\tname = x\n[core]\n\texcludesfile = a\n[user]\nexcludesfile = b\n", "a"},
        // The last assignment wins; a header may share its line.
        {"[core]\nexcludesfile = a\nexcludesfile = b\n", "b"},
        {"[core] excludesfile = a", "a"},
        // Comments, quotes and white space.
        {"[core]\n# excludesfile = a\n; excludesfile = b\n", std::nullopt},
        {"[core]\nexcludesfile = a ; comment\n", "a"},
        {"[core]\nexcludesfile = \"a b\" # comment\n", "a b"},
        {"[core]\nexcludesfile = \"x;y#z\"\n", "x;y#z"},
        {"[core]\nexcludesfile = \" a \"\n", " a "},
        {"[core]\nexcludesfile =   a  b  \t\n", "a  b"},
        {"[core]\nexcludesfile =\n", ""},
        {"[core]\nother\nexcludesfile = a\n", "a"},
        // Escapes and a line continued by a backslash.
        {"[core]\nexcludesfile = a\\\\b\\\"c\\td\n", "a\\b\"c\td"},
        {"[core]\nexcludesfile = long\\\nname\n", "longname"},
        {"[core]\nexcludesfile = \"in\\\"quotes\\\"\"\n", "in\"quotes\""},
        // Line ends of Windows and its byte-order mark.
        {"\xEF\xBB\xBF[core]\r\nexcludesfile = a\r\n", "a"},
    };
    for (const Row& row : rows) {
        const GitConfigLookup lookup = find_git_config_value(row.text, "core.excludesfile");
        EXPECT_EQ(lookup.value, row.value) << row.text;
        // Also holds for rows without a value, so not finding the key is no error. A name without
        // "=", such as "other", is accepted too as long as it is not the requested key.
        EXPECT_EQ(lookup.bad_line, std::nullopt) << row.text;
    }
}

TEST(GitConfigTest, StopsAtALineGitWouldRefuse) {
    struct Row {
        std::string text;
        std::optional<std::string> value;
        std::size_t bad_line;
        // True just for the requested key standing without "="; a syntax error such as "[broken"
        // leaves it false.
        bool missing_value;
    };
    const std::vector<Row> rows = {
        {"[core]\nexcludesfile = a\n[broken\nexcludesfile = b\n", "a", 3, false},
        {"[]\n", std::nullopt, 1, false},
        {"[core]\nexcludesfile = \"open\n", std::nullopt, 2, false},
        {"[core]\nexcludesfile = a\\q\n", std::nullopt, 2, false},
        {"[core]\n1key = x\n", std::nullopt, 2, false},
        {"[core]\nexcludes file = x\n", std::nullopt, 2, false},
        {"[core]\nexcludesfile = a\n\nexcludesfile\n", "a", 4, true},
    };
    for (const Row& row : rows) {
        const GitConfigLookup lookup = find_git_config_value(row.text, "core.excludesfile");
        EXPECT_EQ(lookup.value, row.value) << row.text;
        EXPECT_EQ(lookup.bad_line, row.bad_line) << row.text;
        EXPECT_EQ(lookup.missing_value, row.missing_value) << row.text;
    }
}

} // namespace
} // namespace workspace_git_config_test
} // namespace tovrin

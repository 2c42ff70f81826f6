/*
 * Checks how one line of an ignore file becomes a pattern and which paths that pattern matches.
 * parse_ignore_line has three outcomes: an error, success without a pattern, or success with one,
 * hence the nested has_value() checks and the double dereference. Parsed patterns are then checked
 * for their flags or passed to ignore_pattern_matches with a path and whether it is a directory.
 */
#include "workspace/ignore_pattern.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace workspace_ignore_pattern_test {
namespace {

TEST(IgnorePatternTest, LinesThatHoldNoPattern) {
    // "!", "! " and "!/" belong here because nothing is left once the negation, trailing spaces
    // and the trailing slash are taken off.
    for (const std::string line : {"", "   ", "# comment", "#", "\r", "/", "!", "! ", "!/"}) {
        const auto parsed = parse_ignore_line(line);
        // The outer result must be a success: a line without a pattern is not an error. The inner
        // optional is then empty.
        ASSERT_TRUE(parsed.has_value()) << "[" << line << "]";
        EXPECT_FALSE(parsed->has_value()) << "[" << line << "]";
    }
}

TEST(IgnorePatternTest, FlagsTakenOffTheText) {
    struct Row {
        std::string line;
        bool negated;
        bool directory_only;
        // Set by a "/" at the start or inside the pattern, but not by a trailing one: "a/b" is
        // anchored, "foo/" is not.
        bool anchored;
    };
    // "\\!foo" is the text \!foo, whose backslash keeps the "!" from negating. In "foo/ " and
    // "foo/\r" the last character is dropped before the slash is looked at, so both are still
    // directory-only.
    const std::vector<Row> rows = {
        {"foo", false, false, false},    {"!foo", true, false, false},
        {"foo/", false, true, false},    {"/foo", false, false, true},
        {"a/b", false, false, true},     {"!/a/b/", true, true, true},
        {"\\!foo", false, false, false}, {"**/foo", false, false, true},
        {"foo/ ", false, true, false},   {"foo/\r", false, true, false},
    };
    for (const Row& row : rows) {
        const auto parsed = parse_ignore_line(row.line);
        // Both levels are checked, in this order, before the double dereference; ASSERT leaves the
        // test if either is empty.
        ASSERT_TRUE(parsed.has_value() && parsed->has_value()) << row.line;
        const IgnorePattern& pattern = **parsed;
        EXPECT_EQ(pattern.negated, row.negated) << row.line;
        EXPECT_EQ(pattern.directory_only, row.directory_only) << row.line;
        EXPECT_EQ(pattern.anchored, row.anchored) << row.line;
    }
}

TEST(IgnorePatternTest, MatchesTableOfPaths) {
    struct Row {
        std::string line;
        std::string path;
        bool is_directory;
        bool matches;
    };
    const std::vector<Row> rows = {
        // Without a "/" the pattern matches the last name at any depth.
        {"foo", "foo", false, true},
        {"foo", "a/b/foo", true, true},
        {"foo", "foo/a", false, false},
        {"*.md", "docs/a.md", false, true},
        {"hello.*", "a/hello.java", false, true},
        // A leading or inner "/" anchors it to the ignore file's directory.
        {"/hello.*", "hello.txt", false, true},
        {"/hello.*", "a/hello.java", false, false},
        {"doc/frotz", "doc/frotz", true, true},
        {"doc/frotz", "a/doc/frotz", true, false},
        {"/doc/frotz", "doc/frotz", false, true},
        {"**/foo/bar", "x/y/foo/bar", false, true},
        // A trailing "/" matches directories only, not files or links.
        {"foo/", "foo", true, true},
        {"foo/", "a/foo", true, true},
        {"foo/", "foo", false, false},
        {"doc/frotz/", "doc/frotz", true, true},
        {"doc/frotz/", "a/doc/frotz", true, false},
        // Negation does not change what matches.
        {"!foo", "foo", false, true},
        // Escapes of a leading "#" or "!".
        {"\\#notes", "#notes", false, true},
        {"\\!important!.txt", "!important!.txt", false, true},
        // Trailing spaces: unescaped ones dropped, "\ " kept.
        {"foo  ", "foo", false, true},
        {"foo\\ ", "foo ", false, true},
        {"foo\\ ", "foo", false, false},
        {"foo\\  ", "foo ", false, true},
        {"foo\\\\ ", "foo\\", false, true},
        {"foo\t", "foo\t", false, true},
        // Case matters.
        {"README.md", "readme.md", false, false},
        // A carriage return before the line feed is not part of the pattern.
        {"foo\r", "foo", false, true},
    };
    for (const Row& row : rows) {
        const auto parsed = parse_ignore_line(row.line);
        ASSERT_TRUE(parsed.has_value() && parsed->has_value()) << row.line;
        // Only the given path itself is tested, not its parents: "foo" does not match "foo/a",
        // although it would match the directory foo.
        EXPECT_EQ(ignore_pattern_matches(**parsed, row.path, row.is_directory), row.matches)
            << "line [" << row.line << "] path " << row.path;
    }
}

TEST(IgnorePatternTest, InvalidGlobIsAnError) {
    const auto parsed = parse_ignore_line("[abc");
    ASSERT_FALSE(parsed.has_value());
    // The bare reason, without file or line; in the ignore-file tests the same words follow the
    // file name and line number.
    EXPECT_EQ(parsed.error(), "unclosed character class");
}

} // namespace
} // namespace workspace_ignore_pattern_test
} // namespace tovrin

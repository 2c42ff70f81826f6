#include "workspace/glob.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace workspace_glob_test {
namespace {

struct GlobCase {
    std::string glob;
    std::string path;
    bool matches;
};

TEST(GlobTest, MatchesTableOfPaths) {
    const std::vector<GlobCase> cases = {
        // Literals match whole paths only.
        {"a.md", "a.md", true},
        {"a.md", "a.mdx", false},
        {"a.md", "xa.md", false},
        {"a.md", "A.md", false},
        // "*" stays within a component and may be empty; it matches dots.
        {"*.md", "a.md", true},
        {"*.md", ".md", true},
        {"*.md", ".hidden.md", true},
        {"*.md", "a/b.md", false},
        {"a*", "a", true},
        {"a*b", "a/b", false},
        {"foo/*", "foo/test.json", true},
        {"foo/*", "foo/bar/hello.c", false},
        {"*a*a*a*", "aaa", true},
        {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        // "?" is one character, never "/".
        {"?.md", "a.md", true},
        {"?.md", "ab.md", false},
        {"?.md", ".md", false},
        {"a?b", "a/b", false},
        {"?.md", "\xC3\xA9.md", true},
        {"??.md", "\xC3\xA9.md", false},
        {"?.md", "\xFF.md", true},
        // Leading "**/": any number of directories, none included.
        {"**/foo", "foo", true},
        {"**/foo", "a/b/foo", true},
        {"**/foo", "afoo", false},
        {"**/foo/bar", "x/foo/bar", true},
        {"**/foo/bar", "foo/x/bar", false},
        // Trailing "/**": everything inside, not the directory itself.
        {"abc/**", "abc/x", true},
        {"abc/**", "abc/x/y/z", true},
        {"abc/**", "abc", false},
        {"abc/**", "abcd/x", false},
        // Inner "/**/": zero or more directories.
        {"a/**/b", "a/b", true},
        {"a/**/b", "a/x/b", true},
        {"a/**/b", "a/x/y/b", true},
        {"a/**/b", "a/xb", false},
        {"a/**/b", "ab", false},
        // "**" alone matches anything; elsewhere it is a plain "*".
        {"**", "a/b/c", true},
        {"a**b", "axxb", true},
        {"a**b", "a/b", false},
        {"**a", "x/a", false},
        {"a/**b", "a/xb", true},
        {"a/**b", "a/x/b", false},
        {"***/a", "x/a", true},
        {"***/a", "x/y/a", false},
        // Classes, ranges, negation, "]" first, escapes inside.
        {"[abc].md", "b.md", true},
        {"[abc].md", "d.md", false},
        {"[a-c].md", "b.md", true},
        {"[a-c].md", "B.md", false},
        {"[!a-c].md", "d.md", true},
        {"[!a-c].md", "a.md", false},
        {"[^a-c].md", "a.md", false},
        {"[]a]", "]", true},
        {"[!]a]", "]", false},
        {"[a-]", "-", true},
        {"[\\]]", "]", true},
        {"[!a]", "/", false},
        {"[/]", "/", false},
        {"[\xC3\xA0-\xC3\xBF].md", "\xC3\xA9.md", true},
        {"[!\xC3\xA9].md", "\xC3\xA9.md", false},
        // POSIX classes: ASCII only, alone, negated or mixed with members.
        {"[[:alpha:]].md", "a.md", true},
        {"[[:alpha:]].md", "1.md", false},
        {"[[:alpha:]].md", "\xC3\xA9.md", false},
        {"[![:alpha:]].md", "\xC3\xA9.md", true},
        {"[^[:digit:]]", "5", false},
        {"[[:digit:]][[:digit:]]", "42", true},
        {"[[:lower:]]", "A", false},
        {"[[:upper:]]", "A", true},
        {"[[:alnum:]]", "_", false},
        {"[a[:digit:]_]", "5", true},
        {"[a[:digit:]_]", "_", true},
        {"[a[:digit:]_]", "a", true},
        {"[a[:digit:]_]", "b", false},
        {"[[:lower:][:digit:]]x", "7x", true},
        {"[[:space:]]", "\t", true},
        {"[[:space:]]", "\v", false},
        {"[[:blank:]]", "\t", true},
        {"[[:blank:]]", "\n", false},
        {"[[:punct:]]", "!", true},
        {"[[:punct:]]", "~", true},
        {"[[:punct:]]", "a", false},
        {"[[:xdigit:]]", "F", true},
        {"[[:xdigit:]]", "g", false},
        {"[[:cntrl:]]", "\x7F", true},
        {"[[:cntrl:]]", " ", false},
        {"[[:graph:]]", " ", false},
        {"[[:graph:]]", "~", true},
        {"[[:print:]]", " ", true},
        {"[[:print:]]", "\x01", false},
        {"[[:alpha:]]", "/", false},
        // A "-" after a POSIX class is a member, not the start of a range.
        {"[[:digit:]-z]", "-", true},
        {"[[:digit:]-z]", "z", true},
        {"[[:digit:]-z]", "m", false},
        // A "[" without ":]" before the next "]" is a plain member.
        {"[[:a]", "[", true},
        {"[[:a]", ":", true},
        {"[[:a]", "b", false},
        {"[[]", "[", true},
        {"[[:a[:b]", "b", true},
        {"[[:a[:b]", "[", true},
        {"[[:a[:b]", "c", false},
        {"[[:a[:b[:digit:]][:digit:]]", "7", false},
        {"[[:a[:b][[:digit:]]", "b7", true},
        // Backslash escapes make any byte literal.
        {"\\*.md", "*.md", true},
        {"\\*.md", "a.md", false},
        {"\\?", "?", true},
        {"\\[a]", "[a]", true},
        {"\\a", "a", true},
        {"a\\ ", "a ", true},
    };
    for (const GlobCase& row : cases) {
        const auto glob = compile_glob(row.glob);
        ASSERT_TRUE(glob.has_value()) << row.glob;
        EXPECT_EQ(glob_matches(*glob, row.path), row.matches)
            << "glob " << row.glob << " path " << row.path;
    }
}

// Git gives up on the whole pattern when it meets a class name it does not
// know, so such a pattern matches nothing, not even the other members.
TEST(GlobTest, UnknownPosixClassMatchesNothing) {
    const std::vector<GlobCase> cases = {
        {"[[:foo:]]", "f", false}, {"[a[:nope:]]", "a", false}, {"*[[:Alpha:]]*", "xay", false},
        {"[[::]]", ":", false},    {"x[[:word:]]", "x", false},
    };
    for (const GlobCase& row : cases) {
        const auto glob = compile_glob(row.glob);
        ASSERT_TRUE(glob.has_value()) << row.glob;
        EXPECT_EQ(glob_matches(*glob, row.path), row.matches)
            << "glob " << row.glob << " path " << row.path;
    }
}

TEST(GlobTest, RefusesUnclosedClassAndDanglingBackslash) {
    for (const std::string text :
         {"[abc", "[", "[]", "[!]", "a\\", "[a\\", "[[:alpha:]", "[[:alpha"}) {
        EXPECT_FALSE(compile_glob(text).has_value()) << text;
    }
}

} // namespace
} // namespace workspace_glob_test
} // namespace tovrin

// Recognising, removing and appending attribute lines, building the patterns
// for named paths, and the shell quoting of the driver's executable.

#include "git_filter/attributes.h"
#include "git_filter/filter_driver.h"
#include "git_filter/text_file.h"
#include "support/scratch_directory.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace git_filter_attributes_test {
namespace {

using testing::ScratchDirectory;

// Tables of literal inputs drive the pure functions: the two line classifiers, the removal of
// filter lines, the conversion of a path to a pattern and the shell quoting, with every row
// compared to an exact result. Appending works on disk, so its tests use a scratch directory, and
// one of them passes the same file through two calls, the second depending on what the first left.
// A failed append comes back as a result without a value, whose error text starts with the path
// concerned.
TEST(AttributeLines, FilterAndNamingLines) {
    struct Case {
        const char* line;
        bool filter;
        bool naming;
    };
    // The filter flag is the narrower one. A line that carries a further attribute, such as "*.md
    // text filter=tovrin-md", still names the filter but is not a pure filter line, so only the
    // naming flag is true. In every row where filter is true, naming is true as well.
    const Case cases[] = {
        {"*.md filter=tovrin-md", true, true},
        {"  *.md \t filter=tovrin-md  \r", true, true},
        {"docs/a.md\xC2\xA0"
         "filter=tovrin-md",
         true, true}, // NBSP separates too
        {"*.md text filter=tovrin-md", false, true},
        {"*.md filter=tovrin-md eol=lf", false, true},
        {"*.md -filter", false, false},
        {"*.md filter=other", false, false},
        {"filter=tovrin-md", false, false}, // the token as pattern assigns nothing
        {"filter=tovrin-md filter=tovrin-md", true, true},
        {"#*.md filter=tovrin-md", false, false},
        {"  # *.md filter=tovrin-md", false, false},
        {"", false, false},
        {" \t ", false, false},
        {"*.md filter=tovrin-mdx", false, false},
        {"\\#a.md filter=tovrin-md", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_filter_attribute_line(c.line), c.filter) << '"' << c.line << '"';
        EXPECT_EQ(is_naming_attribute_line(c.line), c.naming) << '"' << c.line << '"';
    }
}

TEST(AttributeLines, RemoveFilterLines) {
    struct Case {
        const char* before;
        const char* after;
        std::size_t removed;
    };
    // Line endings survive only when nothing is removed. Once a line goes, the rest is joined with
    // "\n": "a\r\n", the filter line and "b\r\n" become "a\nb\n". A text without a final line
    // break does not gain one, so "a\n*.md filter=tovrin-md" becomes just "a". Lines that merely
    // name the filter among other attributes stay.
    const Case cases[] = {
        {"", "", 0},
        {"*.txt text\n", "*.txt text\n", 0},
        {"*.txt text\r\n# c\r\n", "*.txt text\r\n# c\r\n", 0}, // untouched without removal
        {"*.md filter=tovrin-md\n", "", 1},
        {"# keep\n*.md filter=tovrin-md\n\n*.txt text\n", "# keep\n\n*.txt text\n", 1},
        {"a\r\n*.md filter=tovrin-md\r\nb\r\n", "a\nb\n", 1},
        {"a\n*.md filter=tovrin-md", "a", 1},
        {"*.md filter=tovrin-md\n*.qmd filter=tovrin-md\n*.md text filter=tovrin-md\n",
         "*.md text filter=tovrin-md\n", 2},
    };
    for (const Case& c : cases) {
        const FilterLineRemoval removal = remove_filter_lines(c.before);
        EXPECT_EQ(removal.text, c.after) << c.before;
        EXPECT_EQ(removal.removed, c.removed) << c.before;
    }
}

TEST(AttributeLines, PatternMatchesOnlyTheNamedFile) {
    struct Case {
        const char* relative;
        const char* pattern;
    };
    // The strings are C++ literals, so "/c\\*.md" is the pattern /c\*.md. The characters *, ?, [
    // and the backslash are escaped, while a closing bracket stays bare. A leading #, ! or double
    // quote is escaped too, but "#a.md" needs only the slash of a bare name, since # is then no
    // longer first.
    const Case cases[] = {
        {"docs/guide.md", "docs/guide.md"},
        {"notes.md", "/notes.md"}, // a bare name would match in every directory
        {"c*.md", "/c\\*.md"},
        {"d/x?[1].md", "d/x\\?\\[1].md"},
        {"d/e\\f.md", "d/e\\\\f.md"},
        {"#d/a.md", "\\#d/a.md"},
        {"!d/a.md", "\\!d/a.md"},
        {"\"d/a.md", "\\\"d/a.md"},
        {"#a.md", "/#a.md"},
        {"d/#a.md", "d/#a.md"}, // only a leading "#" starts a comment
        {"\xC3\xBC/\xC3\xA9t\xC3\xA9.md", "\xC3\xBC/\xC3\xA9t\xC3\xA9.md"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(attribute_pattern_for_path(c.relative), c.pattern) << c.relative;
    }
}

TEST(AttributeLines, AppendOnlyNewLines) {
    ScratchDirectory scratch;
    const auto file = scratch.root() / "info" / "sub" / "attributes";
    const std::vector<std::string> defaults = {"*.md filter=tovrin-md", "*.qmd filter=tovrin-md"};

    // A missing file and its directories are created.
    auto added = append_attribute_lines(file, defaults);
    ASSERT_TRUE(added) << added.error();
    EXPECT_EQ(*added, 2u);
    EXPECT_EQ(*read_text_file(file), "*.md filter=tovrin-md\n*.qmd filter=tovrin-md\n");

    // Nothing new: nothing written.
    const auto before = std::filesystem::last_write_time(file);
    added = append_attribute_lines(file, defaults);
    // The result must hold a value before it is dereferenced, hence an assertion that ends the
    // test rather than an expectation.
    ASSERT_TRUE(added);
    EXPECT_EQ(*added, 0u);
    EXPECT_EQ(std::filesystem::last_write_time(file), before);

    // A file without a final line break gets one first; a line repeated in the
    // new lines is added each time, since only earlier lines count.
    const auto other = scratch.write("other", "*.txt text\r\n*.md filter=tovrin-md");
    // Of the three lines, "*.md filter=tovrin-md" is already in the file and is skipped, while
    // both copies of the a.md line go in, which gives 2. The existing "\r\n" stays as it is, and
    // the added lines end in "\n".
    added = append_attribute_lines(
        other, {"a.md filter=tovrin-md", "*.md filter=tovrin-md", "a.md filter=tovrin-md"});
    ASSERT_TRUE(added);
    EXPECT_EQ(*added, 2u);
    EXPECT_EQ(
        *read_text_file(other),
        "*.txt text\r\n*.md filter=tovrin-md\na.md filter=tovrin-md\na.md filter=tovrin-md\n");

    // Nothing to add to a missing file: it is not created.
    const auto untouched = scratch.root() / "untouched";
    added = append_attribute_lines(untouched, {});
    ASSERT_TRUE(added);
    EXPECT_FALSE(std::filesystem::exists(untouched));
}

TEST(AttributeLines, AppendFailures) {
    ScratchDirectory scratch;
    const auto bad = scratch.write("bad", "a\xFF\n");
    auto added = append_attribute_lines(bad, {"*.md filter=tovrin-md"});
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error(), bad.string() + ": failed to read attributes: invalid UTF-8: "
                                            "invalid utf-8 sequence of 1 bytes from index 1");

    const auto blocker = scratch.write("blocker", "");
    // A regular file stands where a parent directory is needed, so creating "blocker/info" must
    // fail. Only the start of the message is compared, because its end is the reason given for the
    // failure.
    added = append_attribute_lines(blocker / "info" / "attributes", {"x"});
    ASSERT_FALSE(added);
    EXPECT_EQ(
        added.error().rfind((blocker / "info").string() + ": failed to create directory: ", 0), 0u)
        << added.error();
}

TEST(ShellQuote, SafeTextStaysBare) {
    struct Case {
        const char* text;
        const char* quoted;
    };
    // A single quote cannot appear inside single quotes, so it closes the quoting, adds \' and
    // opens it again: it's becomes 'it'\''s'. A blank, a backslash, a dollar sign or a non-ASCII
    // byte is enough to have the whole text quoted.
    const Case cases[] = {
        {"/usr/bin/tovrin", "/usr/bin/tovrin"},
        {"/opt/a+b-c_d.e/tovrin", "/opt/a+b-c_d.e/tovrin"},
        {"/opt/my tools/tovrin", "'/opt/my tools/tovrin'"},
        {"C:\\tools\\tovrin", "'C:\\tools\\tovrin'"},
        {"/opt/it's/tovrin", "'/opt/it'\\''s/tovrin'"},
        {"/opt/\xC3\xBC/tovrin", "'/opt/\xC3\xBC/tovrin'"},
        {"/opt/$HOME/tovrin", "'/opt/$HOME/tovrin'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quote_for_shell(c.text), c.quoted) << c.text;
    }
}

} // namespace
} // namespace git_filter_attributes_test
} // namespace tovrin

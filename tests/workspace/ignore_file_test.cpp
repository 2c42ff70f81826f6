/*
 * Runs whole ignore files through parse_ignore_file or load_ignore_file, then asks
 * match_ignore_file for verdicts on single paths. Loading gives an optional file and a list of
 * problems, and the tests check the two separately: a file can be usable despite problems, or
 * absent without any.
 */
#include "support/scratch_directory.h"
#include "workspace/ignore_file.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace workspace_ignore_file_test {
namespace {

// For texts expected to have no invalid line. The optional is dereferenced unchecked, so the text
// must yield a file; the caller gets its own copy, since loaded ends here.
IgnoreFile parsed(std::string_view text) {
    LoadedIgnoreFile loaded = parse_ignore_file(text, "test");
    EXPECT_TRUE(loaded.problems.empty());
    return *loaded.file;
}

TEST(IgnoreFileTest, LastMatchingPatternDecides) {
    // docs/foo.html matches both "*.html" and "!foo.html", and the later line makes it Include.
    // "keep/" comes after "!keep/", so that directory ends as Ignore. None means that no line
    // matched, as for the plain file "build" against "build/".
    const IgnoreFile file = parsed("*.html\n!foo.html\n# comment\n\nbuild/\n!keep/\nkeep/\n");
    struct Row {
        std::string path;
        bool is_directory;
        IgnoreVerdict verdict;
    };
    const std::vector<Row> rows = {
        {"a.html", false, IgnoreVerdict::Ignore}, {"docs/foo.html", false, IgnoreVerdict::Include},
        {"a.md", false, IgnoreVerdict::None},     {"build", true, IgnoreVerdict::Ignore},
        {"build", false, IgnoreVerdict::None},    {"keep", true, IgnoreVerdict::Ignore},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(match_ignore_file(file, row.path, row.is_directory), row.verdict) << row.path;
    }
}

TEST(IgnoreFileTest, ByteOrderMarkIsNotPartOfTheFirstPattern) {
    const IgnoreFile file = parsed("\xEF\xBB\xBF*.log\r\n\xEF\xBB\xBF*.tmp\r\n");
    EXPECT_EQ(match_ignore_file(file, "a.log", false), IgnoreVerdict::Ignore);
    // Only at the very start: elsewhere the bytes belong to the pattern.
    EXPECT_EQ(match_ignore_file(file, "a.tmp", false), IgnoreVerdict::None);
    // The path literal is split because a hex escape takes in every hex digit that follows:
    // "\xBFa" would be read as one escape.
    EXPECT_EQ(match_ignore_file(file,
                                "\xEF\xBB\xBF"
                                "a.tmp",
                                false),
              IgnoreVerdict::Ignore);
}

TEST(IgnoreFileTest, InvalidLinesAreReportedAndSkipped) {
    const LoadedIgnoreFile loaded = parse_ignore_file("a.md\r\n[x\nb.md\nc\\", "dir/.ignore");
    ASSERT_TRUE(loaded.file.has_value());
    // The two invalid lines leave no entry behind, while the valid ones around them still count.
    EXPECT_EQ(loaded.file->patterns.size(), 2u);
    EXPECT_EQ(
        loaded.problems,
        (std::vector<std::string>{
            "invalid pattern in dir/.ignore on line 2: unclosed character class",
            "invalid pattern in dir/.ignore on line 4: backslash at the end of the pattern"}));
    EXPECT_EQ(match_ignore_file(*loaded.file, "a.md", false), IgnoreVerdict::Ignore);
    EXPECT_EQ(match_ignore_file(*loaded.file, "b.md", false), IgnoreVerdict::Ignore);
}

TEST(IgnoreFileTest, LoadsOnlyRegularFilesThatExist) {
    testing::ScratchDirectory scratch;
    scratch.write(".ignore", "*.md\n");
    scratch.make_directory("dir.ignore");

    const LoadedIgnoreFile present = load_ignore_file(scratch.root() / ".ignore");
    ASSERT_TRUE(present.file.has_value());
    EXPECT_EQ(match_ignore_file(*present.file, "a.md", false), IgnoreVerdict::Ignore);

    // A missing file and a directory of that name are treated alike: no file, and no problem to
    // report.
    for (const char* name : {"missing", "dir.ignore"}) {
        const LoadedIgnoreFile absent = load_ignore_file(scratch.root() / name);
        EXPECT_FALSE(absent.file.has_value()) << name;
        EXPECT_TRUE(absent.problems.empty()) << name;
    }
}

} // namespace
} // namespace workspace_ignore_file_test
} // namespace tovrin

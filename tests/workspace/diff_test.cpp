/*
 * Checks unified diffs in two ways: against hunks written out by hand, and by patching. The table
 * tests compare whole outputs, first for small texts that get an exact script, then for texts
 * large enough to go through a resynchronising scan. The property tests build random pairs of
 * texts, diff them, apply the diff to the old text with a strict patch applier and expect the new
 * text back. That applier splits texts with its own code, so it does not lean on the line
 * splitting under test. Fixed seeds make a trial number name the same pair when the tests run
 * again with the same standard library.
 */
#include "workspace/diff.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace workspace_diff_test {
namespace {

// Identical texts still produce these two lines, so the header is expected in front of every hunk
// list, even an empty one.
const std::string kHeader = "--- doc.md\n+++ doc.md\n";

// Fixes the path, so that the output agrees with kHeader and with the header check in apply_diff.
std::string diff(std::string_view old_text, std::string_view new_text) {
    return unified_diff("doc.md", old_text, new_text);
}

// The lines "1" to "count", each ended by a line feed, some of them replaced.
std::string numbered(int count, const std::map<int, std::string>& replaced = {}) {
    std::string text;
    for (int line = 1; line <= count; ++line) {
        const auto found = replaced.find(line);
        // Keys are line numbers counted from 1; a key outside 1 to count is never looked up and
        // changes nothing.
        text += found == replaced.end() ? std::to_string(line) : found->second;
        text += '\n';
    }
    return text;
}

// The lines name + first to name + last, each ended by a line feed, with an
// optional marker in front of each (to write expected hunk lines).
std::string run(std::string_view name, int first, int last, std::string_view marker = "") {
    // For example, name "n", first 1, last 2 and marker "+" give "+n1\n+n2\n". The text stays
    // empty when last is below first.
    std::string text;
    for (int index = first; index <= last; ++index) {
        text += marker;
        text += name;
        text += std::to_string(index);
        text += '\n';
    }
    return text;
}

TEST(SplitDiffLines, SplitsAtEveryTerminatorAndFlagsAnUnterminatedLastLine) {
    struct Case {
        std::string text;
        std::vector<DiffLine> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a\n", {{"a", true, "\n"}}},
        {"\n", {{"", true, "\n"}}},
        {"a\r\nb", {{"a", true, "\r\n"}, {"b", false, ""}}},
        {"a\rb\r\n\nc\r",
         {{"a", true, "\r"}, {"b", true, "\r\n"}, {"", true, "\n"}, {"c", true, "\r"}}},
        {"\n\r", {{"", true, "\n"}, {"", true, "\r"}}},
        {"last", {{"last", false, ""}}},
    };
    for (const Case& c : cases) {
        const std::vector<DiffLine> lines = split_diff_lines(c.text);
        // A mismatch here does not end the test, so the loop below bounds its index by the shorter
        // of the two lists.
        EXPECT_EQ(lines, c.lines) << c.text;
        // Equality leaves the terminator out; it is kept for printing.
        for (std::size_t i = 0; i < std::min(lines.size(), c.lines.size()); ++i) {
            EXPECT_EQ(lines[i].terminator, c.lines[i].terminator) << c.text << " line " << i;
        }
    }
}

// This rule is why a text that only goes from CRLF to LF gives no hunks, while a line break added
// at the end gives a hunk with the same content deleted and inserted.
TEST(DiffLine, EqualityIgnoresTheTerminatorKindButNotItsPresence) {
    const std::vector<DiffLine> crlf = split_diff_lines("a\r\n");
    const std::vector<DiffLine> cr = split_diff_lines("a\r");
    const std::vector<DiffLine> bare = split_diff_lines("a");
    EXPECT_EQ(crlf, cr);
    EXPECT_NE(crlf, bare);
}

// A count of 1 is left out. An empty range names the line before it instead of its own start, so
// start 8 with count 0 becomes "7,0", and start 1 with count 0 becomes "0,0".
TEST(DiffRangeText, WritesStartAndCountAsUnifiedDiffsDo) {
    struct Case {
        std::size_t start;
        std::size_t count;
        std::string text;
    };
    const Case cases[] = {
        {1, 1, "1"},         {12, 1, "12"}, {1, 2, "1,2"},
        {2007, 8, "2007,8"}, {1, 0, "0,0"}, {8, 0, "7,0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(diff_range_text(c.start, c.count), c.text) << c.start << " " << c.count;
    }
}

struct DiffCase {
    std::string name;
    std::string old_text;
    std::string new_text;
    std::string hunks; // expected output after the two header lines
};

// Expected hunks are written without the header, which is added here. A failed case is reported by
// name and the remaining ones still run.
void expect_diffs(const std::vector<DiffCase>& cases) {
    for (const DiffCase& c : cases) {
        EXPECT_EQ(diff(c.old_text, c.new_text), kHeader + c.hunks) << c.name;
    }
}

// In the case "a\na\n" to "a\n" the common prefix takes the only new line, so nothing is left for
// a common suffix to match and the second old line is deleted. Context lines are printed from the
// old side, which is why " a\r\n" appears even where the new text has "a\n".
TEST(UnifiedDiff, EdgeCases) {
    expect_diffs({
        {"identical texts", "a\nb\n", "a\nb\n", ""},
        {"both empty", "", "", ""},
        {"empty old text", "", "a\nb\n", "@@ -0,0 +1,2 @@\n+a\n+b\n"},
        {"empty new text", "a\n", "", "@@ -1 +0,0 @@\n-a\n"},
        {"one blank line removed", "\n", "", "@@ -1 +0,0 @@\n-\n"},
        {"line break added at the end", "x", "x\n",
         "@@ -1 +1 @@\n-x\n\\ No newline at end of file\n+x\n"},
        {"line break removed at the end", "a\nb\n", "a\nb",
         "@@ -1,2 +1,2 @@\n a\n-b\n+b\n\\ No newline at end of file\n"},
        {"unterminated last line as context", "a\nb\nc", "A\nb\nc",
         "@@ -1,3 +1,3 @@\n-a\n+A\n b\n c\n\\ No newline at end of file\n"},
        {"only the terminators change", "a\r\nb\r\n", "a\nb\n", ""},
        {"a lone carriage return is printed as a line feed", "a\rb\rc", "a\rB\rc",
         "@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n\\ No newline at end of file\n"},
        {"CRLF lines keep their CRLF", "a\r\nb\r\nc\r\n", "a\r\nB\r\nc\r\n",
         "@@ -1,3 +1,3 @@\n a\r\n-b\r\n+B\r\n c\r\n"},
        {"context shows the old side's terminator", "a\r\nb\r\n", "a\nB\n",
         "@@ -1,2 +1,2 @@\n a\r\n-b\r\n+B\n"},
        {"byte-order mark is part of the first line",
         "\xEF\xBB\xBF"
         "a\n",
         "a\n",
         "@@ -1 +1 @@\n-\xEF\xBB\xBF"
         "a\n+a\n"},
        {"one line replaced in a long text", numbered(20), numbered(20, {{10, "ten"}}),
         "@@ -7,7 +7,7 @@\n 7\n 8\n 9\n-10\n+ten\n 11\n 12\n 13\n"},
        {"change in the second line", numbered(10), numbered(10, {{2, "two"}}),
         "@@ -1,5 +1,5 @@\n 1\n-2\n+two\n 3\n 4\n 5\n"},
        {"change in the last line", numbered(10), numbered(10, {{10, "ten"}}),
         "@@ -7,4 +7,4 @@\n 7\n 8\n 9\n-10\n+ten\n"},
        {"insertion only", numbered(10), "1\n2\n3\n4\n5\nnew\n6\n7\n8\n9\n10\n",
         "@@ -3,6 +3,7 @@\n 3\n 4\n 5\n+new\n 6\n 7\n 8\n"},
        {"deletion only", numbered(10), "1\n2\n3\n4\n5\n7\n8\n9\n10\n",
         "@@ -3,7 +3,6 @@\n 3\n 4\n 5\n-6\n 7\n 8\n 9\n"},
        {"repeated line: the suffix does not reuse the prefix", "a\na\n", "a\n",
         "@@ -1,2 +1 @@\n a\n-a\n"},
        {"repeated line added", "a\n", "a\na\n", "@@ -1 +1,2 @@\n a\n+a\n"},
    });
}

// Turning a, b into b, a has two scripts of equal length: delete a, keep b, insert a; or insert b,
// keep a, delete b. The expected output fixes the first, so that the result is unambiguous.
TEST(UnifiedDiff, ExactScriptDeletesFirstOnATie) {
    expect_diffs({
        {"replaced line", "a\nb\nc\n", "a\nB\nc\n", "@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n"},
        {"nothing in common", "a\nb\n", "c\nd\n", "@@ -1,2 +1,2 @@\n-a\n-b\n+c\n+d\n"},
        {"two lines swapped", "a\nb\n", "b\na\n", "@@ -1,2 +1,2 @@\n-a\n b\n+a\n"},
    });
}

TEST(UnifiedDiff, GroupsChangesSeparatedByAtMostFiveEqualLines) {
    expect_diffs({
        {"five equal lines: one hunk", numbered(20), numbered(20, {{5, "five"}, {11, "eleven"}}),
         "@@ -2,13 +2,13 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n 9\n 10\n-11\n+eleven\n"
         " 12\n 13\n 14\n"},
        {"six equal lines: two adjoining hunks", numbered(20),
         numbered(20, {{5, "five"}, {12, "twelve"}}),
         "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"
         "@@ -9,7 +9,7 @@\n 9\n 10\n 11\n-12\n+twelve\n 13\n 14\n 15\n"},
        {"seven equal lines: line 9 not shown", numbered(20),
         numbered(20, {{5, "five"}, {13, "thirteen"}}),
         "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"
         "@@ -10,7 +10,7 @@\n 10\n 11\n 12\n-13\n+thirteen\n 14\n 15\n 16\n"},
        {"later hunks count the lines the earlier ones removed and added", numbered(30),
         "1\n2\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\n18\n19\n20\n21\n22\n23\n24\n"
         "x\ny\n26\n27\n28\n29\n30\n",
         "@@ -1,7 +1,5 @@\n 1\n 2\n-3\n-4\n 5\n 6\n 7\n"
         "@@ -22,7 +20,8 @@\n 22\n 23\n 24\n-25\n+x\n+y\n 26\n 27\n 28\n"},
    });
}

TEST(UnifiedDiff, HeaderNamesThePathAsGiven) {
    // The texts are equal, so the header is the whole output. The space and the non-ASCII bytes
    // must come through without quoting or escaping.
    EXPECT_EQ(unified_diff("dir/ä b\xEF\xBF\xBD.md", "a\n", "a\n"),
              "--- dir/ä b\xEF\xBF\xBD.md\n+++ dir/ä b\xEF\xBF\xBD.md\n");
}

// Ten common lines, then middles of the given lengths that start with the
// lines a and b (swapped on the new side), then ten common lines. The exact
// script and the scan treat the swap differently, so the first hunk shows
// which one ran.
TEST(UnifiedDiff, SizeLimitAppliesToTheProductOfTheMiddles) {
    const std::string prefix = run("P", 1, 10);
    const std::string suffix = run("S", 1, 10);
    // 1,997 lines plus the two swapped lines and one end line make a middle of exactly 2,000
    // lines.
    const std::string fill = run("F", 1, 1997);
    const std::string old_2000 = prefix + "a\nb\n" + fill + "old end\n" + suffix;
    const std::string old_2001 = prefix + "a\nb\n" + fill + "old end\nold end 2\n" + suffix;
    const std::string new_2000 = prefix + "b\na\n" + fill + "new end\n" + suffix;
    const std::string new_2001 = prefix + "b\na\n" + fill + "new end\nnew end 2\n" + suffix;

    const std::string exact_head = "@@ -8,8 +8,8 @@\n P8\n P9\n P10\n-a\n b\n+a\n F1\n F2\n F3\n";
    const std::string scan_head = "@@ -8,8 +8,8 @@\n P8\n P9\n P10\n+b\n a\n-b\n F1\n F2\n F3\n";
    const std::string tail_context = " F1995\n F1996\n F1997\n";
    const std::string after = " S1\n S2\n S3\n";

    // Middles of 2,000 by 2,000 lines, a product of 4,000,000, still get the exact script. The
    // whole texts have 2,020 lines each, so this also shows that common first and last lines are
    // taken off before the limit is applied. One more line on either side gives 4,002,000 and the
    // scan.
    EXPECT_EQ(diff(old_2000, new_2000), kHeader + exact_head + "@@ -2007,7 +2007,7 @@\n" +
                                            tail_context + "-old end\n+new end\n" + after);
    EXPECT_EQ(diff(old_2001, new_2000), kHeader + scan_head + "@@ -2007,8 +2007,7 @@\n" +
                                            tail_context + "-old end\n-old end 2\n+new end\n" +
                                            after);
    EXPECT_EQ(diff(old_2000, new_2001), kHeader + scan_head + "@@ -2007,7 +2007,8 @@\n" +
                                            tail_context + "-old end\n+new end\n+new end 2\n" +
                                            after);
}

// Heads in front of 2,100 common lines and a changed last line, so that the
// middles are far above the size limit and the scan runs.
TEST(UnifiedDiff, ResynchronisingScan) {
    // Where the sides differ, the scan has to pick the next pair of equal lines to continue from.
    // The cases separate its two sources of pairs, the window just ahead and the index of lines
    // further away, and the order in which pairs are preferred.
    struct Case {
        std::string name;
        std::string old_head;
        std::string new_head;
        std::string head_hunk;
    };
    // The cost of a pair is the number of lines skipped on both sides together. With old u, v and
    // new N1 to N70, v, M1 to M70, u, pairing u skips 0 + 141 lines and pairing v skips 1 + 70, so
    // v wins. With N1 to N69, v, u, both cost 70 (0 + 70 and 1 + 69), and u wins because it skips
    // fewer old lines. In the case of the old line exactly 64 ahead, w costs 64 + 10 = 74 and u
    // only 69, yet w wins because u lies outside the window.
    const Case cases[] = {
        {"replaced line: delete before insert", "a\nb\nc\n", "a\nB\nc\n",
         "@@ -1,5 +1,5 @@\n a\n-b\n+B\n c\n F1\n F2\n"},
        {"window prefers fewer old lines at the same distance", "a\nb\n", "b\na\n",
         "@@ -1,5 +1,5 @@\n+b\n a\n-b\n F1\n F2\n F3\n"},
        {"resynchronised beyond the window by the index", "a\n", run("n", 1, 100) + "a\n",
         "@@ -1,3 +1,103 @@\n" + run("n", 1, 100, "+") + " a\n F1\n F2\n"},
        {"a cheaper candidate found later replaces the first", "u\nv\n",
         run("N", 1, 70) + "v\n" + run("M", 1, 70) + "u\n",
         "@@ -1,5 +1,145 @@\n-u\n" + run("N", 1, 70, "+") + " v\n" + run("M", 1, 70, "+") +
             "+u\n F1\n F2\n F3\n"},
        {"the window's nearest pair wins over a cheaper pair beyond its reach",
         "u\n" + run("x", 1, 49) + "w\n", run("N", 1, 50) + "w\n" + run("N", 52, 70) + "u\n",
         "@@ -1,54 +1,74 @@\n-u\n" + run("x", 1, 49, "-") + run("N", 1, 50, "+") + " w\n" +
             run("N", 52, 70, "+") + "+u\n F1\n F2\n F3\n"},
        {"among equal costs fewer old lines win", "u\nv\n", run("N", 1, 69) + "v\nu\n",
         "@@ -1,5 +1,74 @@\n" + run("N", 1, 69, "+") + "+v\n u\n-v\n F1\n F2\n F3\n"},
        // The window reaches 64 lines ahead on each side, inclusive: a pair
        // there wins over a cheaper one that only the index finds, while a
        // pair one line further is left to the index.
        {"the window sees an old line exactly 64 ahead", "u\n" + run("x", 1, 63) + "w\n",
         run("N", 1, 10) + "w\n" + run("N", 12, 69) + "u\n",
         "@@ -1,68 +1,73 @@\n-u\n" + run("x", 1, 63, "-") + run("N", 1, 10, "+") + " w\n" +
             run("N", 12, 69, "+") + "+u\n F1\n F2\n F3\n"},
        {"the window sees a new line exactly 64 ahead",
         run("o", 1, 10) + "w\n" + run("o", 12, 69) + "u\n", "u\n" + run("y", 1, 63) + "w\n",
         "@@ -1,73 +1,68 @@\n" + run("o", 1, 10, "-") + "+u\n" + run("y", 1, 63, "+") + " w\n" +
             run("o", 12, 69, "-") + "-u\n F1\n F2\n F3\n"},
        {"an old line 65 ahead is beyond the window", "u\n" + run("x", 1, 64) + "w\n",
         run("N", 1, 10) + "w\n" + run("N", 12, 69) + "u\n",
         "@@ -1,69 +1,73 @@\n" + run("N", 1, 10, "+") + "+w\n" + run("N", 12, 69, "+") + " u\n" +
             run("x", 1, 64, "-") + "-w\n F1\n F2\n F3\n"},
    };
    const std::string fill = run("F", 1, 2100);
    for (const Case& c : cases) {
        const std::size_t old_heads = split_diff_lines(c.old_head).size();
        const std::size_t new_heads = split_diff_lines(c.new_head).size();
        // Line F2098 stands at the head's length plus 2,098. The hunk has three context lines and
        // the changed last one, so heads of 3 lines give "@@ -2101,4 +2101,4 @@".
        const std::string tail_hunk = "@@ -" + std::to_string(old_heads + 2098) + ",4 +" +
                                      std::to_string(new_heads + 2098) +
                                      ",4 @@\n F2098\n F2099\n F2100\n-old end\n+new end\n";
        EXPECT_EQ(diff(c.old_head + fill + "old end\n", c.new_head + fill + "new end\n"),
                  kHeader + c.head_hunk + tail_hunk)
            << c.name;
    }
}

// 2,100 by 2,100 lines is 4,410,000, above the size limit. No pair of equal lines exists to
// continue from, so the scan must run out both sides and still produce a single hunk without
// context.
TEST(UnifiedDiff, ScanWithNothingInCommonDeletesAllThenInsertsAll) {
    const std::string old_text = run("o", 1, 2100);
    const std::string new_text = run("n", 1, 2100);
    EXPECT_EQ(diff(old_text, new_text), kHeader + "@@ -1,2100 +1,2100 @@\n" +
                                            run("o", 1, 2100, "-") + run("n", 1, 2100, "+"));
}

// A line of a text as the patch applier sees it.
struct PatchLine {
    // Only line feeds split these lines, so a carriage return stays in the content and must match
    // when the patch is applied.
    std::string content;
    bool terminated = true;

    // Compares the terminated flag too, so a diff that loses or invents the note about a missing
    // final newline is rejected.
    friend bool operator==(const PatchLine&, const PatchLine&) = default;
};

std::vector<PatchLine> lf_lines(std::string_view text) {
    std::vector<PatchLine> lines;
    std::size_t start = 0;
    // A text that ends in a line feed leaves start at its size, so no empty line is added after
    // it: "a\nb\n" gives two lines, "a\nb" gives two with the second unterminated, and an empty
    // text gives none.
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back({std::string(text.substr(start)), false});
            break;
        }
        lines.push_back({std::string(text.substr(start, end - start)), true});
        start = end + 1;
    }
    return lines;
}

// Undoes lf_lines. Only the last line may be unterminated; anywhere else two lines would run
// together.
std::string join_lines(const std::vector<PatchLine>& lines) {
    std::string text;
    for (const PatchLine& line : lines) {
        text += line.content;
        if (line.terminated) {
            text += '\n';
        }
    }
    return text;
}

// Throws instead of recording a test failure, because the applier must stop before it indexes or
// copies with a range that did not check out.
void require(bool condition, const std::string& message) {
    if (!condition) {
        throw std::runtime_error(message);
    }
}

struct Range {
    // Counted from 1 as in the hunk header, except that an empty range holds the number of the
    // line before it.
    std::size_t start = 0;
    std::size_t count = 0;
};

// "start" or "start,count" up to the given delimiter.
Range parse_range(std::string_view header, std::size_t& at, char sign) {
    // The position is shared with the caller and ends on the first character after the range,
    // which apply_diff then checks as a delimiter.
    require(at < header.size() && header[at] == sign, "bad range sign");
    ++at;
    Range range;
    std::size_t digits = 0;
    while (at < header.size() && header[at] >= '0' && header[at] <= '9') {
        range.start = range.start * 10 + static_cast<std::size_t>(header[at++] - '0');
        ++digits;
    }
    require(digits > 0, "range without a start");
    // A range without a comma covers one line: "12" means the same as "12,1".
    range.count = 1;
    if (at < header.size() && header[at] == ',') {
        ++at;
        range.count = 0;
        while (at < header.size() && header[at] >= '0' && header[at] <= '9') {
            range.count = range.count * 10 + static_cast<std::size_t>(header[at++] - '0');
        }
    }
    return range;
}

// Lines that come before a range: its start less one, or the start itself for
// an empty range.
std::size_t lines_before(const Range& range) {
    // "7,3" has six lines before it and "7,0" has seven. A start of 0 with a count above 0 wraps
    // round to a huge number, which the checks in apply_diff refuse.
    return range.count == 0 ? range.start : range.start - 1;
}

// Applies a unified diff to the old text, checking on the way that every
// context and deleted line matches, that the ranges agree with the hunk
// lines, and that hunks show three lines of context and no run of six
// unchanged lines. Throws on the first mismatch.
std::string apply_diff(std::string_view old_text, std::string_view diff_text) {
    const std::vector<PatchLine> old_lines = lf_lines(old_text);
    const std::vector<PatchLine> diff_lines = lf_lines(diff_text);
    require(diff_lines.size() >= 2 && diff_lines[0].content == "--- doc.md" &&
                diff_lines[1].content == "+++ doc.md",
            "bad header");
    std::vector<PatchLine> result;
    // Number of old lines already copied, matched or deleted; it only moves forward.
    std::size_t cursor = 0;
    std::size_t at = 2;
    while (at < diff_lines.size()) {
        const std::string& header = diff_lines[at++].content;
        require(header.starts_with("@@ "), "expected a hunk header: " + header);
        std::size_t position = 3;
        const Range old_range = parse_range(header, position, '-');
        require(header.substr(position, 1) == " ", "bad hunk header: " + header);
        ++position;
        const Range new_range = parse_range(header, position, '+');
        require(header.substr(position) == " @@", "bad hunk header: " + header);
        // Must come before the copy below, which would otherwise build iterators that run
        // backwards or past the end.
        require(lines_before(old_range) >= cursor && lines_before(old_range) <= old_lines.size(),
                "hunks out of order or beyond the text: " + header);
        result.insert(result.end(), old_lines.begin() + static_cast<std::ptrdiff_t>(cursor),
                      old_lines.begin() + static_cast<std::ptrdiff_t>(lines_before(old_range)));
        cursor = lines_before(old_range);
        require(lines_before(new_range) == result.size(), "new start mismatch: " + header);
        const bool starts_the_file = cursor == 0 && result.empty();

        std::size_t seen_old = 0;
        std::size_t seen_new = 0;
        std::size_t leading_equal = 0;
        std::size_t equal_run = 0;
        bool changed = false;
        // Lines inside a hunk begin with a marker character, so text that itself starts with "@@"
        // cannot be taken for the next header.
        while (at < diff_lines.size() && !diff_lines[at].content.starts_with("@@")) {
            const std::string& text = diff_lines[at++].content;
            require(!text.empty(), "empty hunk line");
            PatchLine line{text.substr(1), true};
            // The note about the missing newline belongs to the line before it, so it is read
            // ahead and consumed together with that line.
            if (at < diff_lines.size() &&
                diff_lines[at].content == "\\ No newline at end of file") {
                line.terminated = false;
                ++at;
            }
            // Inserted lines have no counterpart in the old text, so they are handled before the
            // comparison and leave cursor alone.
            if (text[0] == '+') {
                result.push_back(line);
                ++seen_new;
                changed = true;
                equal_run = 0;
                continue;
            }
            require(cursor < old_lines.size() && old_lines[cursor] == line,
                    "line does not match the old text: " + text);
            ++cursor;
            ++seen_old;
            if (text[0] == '-') {
                changed = true;
                equal_run = 0;
                continue;
            }
            require(text[0] == ' ', "bad hunk line marker: " + text);
            result.push_back(line);
            ++seen_new;
            ++equal_run;
            // Counts context only until the first change; later context goes into equal_run alone.
            leading_equal += changed ? 0 : 1;
            require(equal_run <= 5, "six unchanged lines inside a hunk");
        }
        require(changed, "hunk without a change");
        require(seen_old == old_range.count && seen_new == new_range.count,
                "counts do not match: " + header);
        require(leading_equal <= 3 && (leading_equal == 3 || starts_the_file),
                "wrong leading context: " + header);
        // After the last change, equal_run holds the trailing context. It may be below three only
        // when the old text has run out.
        require(equal_run <= 3 && (equal_run == 3 || cursor == old_lines.size()),
                "wrong trailing context: " + header);
    }
    // Copies what follows the last hunk, or the whole old text when the diff has no hunks.
    result.insert(result.end(), old_lines.begin() + static_cast<std::ptrdiff_t>(cursor),
                  old_lines.end());
    return join_lines(result);
}

// Random texts over a few repeated lines (blank, braces, list items) and
// numbered unique lines, so that equal lines occur in many places.
struct TextMaker {
    // Has to stay the first member, because the tests initialise the struct with just a seeded
    // engine in braces.
    std::mt19937 random;
    // Shared by text and edit, so a numbered line made for an edit never equals one made earlier.
    int unique = 0;

    std::size_t below(std::size_t bound) {
        // Gives 0 to bound - 1. The bound must be at least 1, since 0 would wrap round to the
        // largest value.
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
    }

    std::string line() {
        static const char* const kCommon[] = {"", "}", "- item", "  key: value", "---"};
        // Three lines in ten come from the short common list, the rest are unique.
        if (below(10) < 3) {
            return kCommon[below(std::size(kCommon))];
        }
        return "line " + std::to_string(unique++);
    }

    std::vector<PatchLine> text(std::size_t count) {
        std::vector<PatchLine> lines;
        for (std::size_t index = 0; index < count; ++index) {
            lines.push_back({line(), true});
        }
        if (!lines.empty() && below(4) == 0) {
            lines.back().terminated = false;
        }
        return lines;
    }

    // A copy with lines kept, deleted, replaced and inserted, sometimes in
    // blocks longer than the scan's window; change_in_percent sets how often.
    std::vector<PatchLine> edit(const std::vector<PatchLine>& old_lines,
                                std::size_t change_in_percent) {
        std::vector<PatchLine> lines;
        for (const PatchLine& old_line : old_lines) {
            // With a setting of 30, draws of 30 to 99 keep the line, so about 30 lines in 100 are
            // changed.
            if (below(100) >= change_in_percent) {
                lines.push_back(old_line);
                continue;
            }
            switch (below(5)) {
            case 0: // deleted
                break;
            case 1: // replaced
                lines.push_back({line(), true});
                break;
            case 2: // a line inserted before
                lines.push_back({line(), true});
                lines.push_back(old_line);
                break;
            case 3: // a block inserted before
                // Adds 0 to 149 lines, so that some blocks lie within the 64 lines of the window
                // and others go beyond it.
                for (std::size_t count = below(150); count > 0; --count) {
                    lines.push_back({line(), true});
                }
                lines.push_back(old_line);
                break;
            default: { // an earlier line repeated
                lines.push_back(old_line);
                // The list cannot be empty here because the old line was just added; the pick may
                // be that same line, which then stands twice in a row.
                const PatchLine earlier = lines[below(lines.size())];
                lines.push_back(earlier);
                break;
            }
            }
        }
        // An unterminated last old line can end up in the middle through a repeat, where
        // join_lines would fuse it with the next one. All flags are reset before a new choice is
        // made for the last line.
        for (PatchLine& line : lines) {
            line.terminated = true;
        }
        if (!lines.empty() && below(4) == 0) {
            lines.back().terminated = false;
        }
        return lines;
    }
};

void expect_patch_gives_new_text(const std::string& old_text, const std::string& new_text,
                                 const std::string& label) {
    const std::string diff_text = diff(old_text, new_text);
    try {
        EXPECT_EQ(apply_diff(old_text, diff_text), new_text) << label;
    } catch (const std::exception& error) {
        // A patch that does not apply becomes a failure that prints the diff, and the remaining
        // trials still run.
        ADD_FAILURE() << label << ": " << error.what() << "\n" << diff_text;
    }
}

TEST(UnifiedDiffProperty, PatchingTheOldTextWithTheDiffGivesTheNewTextBelowTheLimit) {
    TextMaker maker{std::mt19937(20240611)};
    for (int trial = 0; trial < 400; ++trial) {
        // Old texts have 0 to 119 lines, and an edit turns one line into at most 150. The product
        // therefore stays at or below 119 * 17,850 = 2,124,150, under the limit, and the exact
        // script runs in each trial.
        const std::vector<PatchLine> old_lines = maker.text(maker.below(120));
        const std::vector<PatchLine> new_lines = maker.edit(old_lines, 1 + maker.below(40));
        expect_patch_gives_new_text(join_lines(old_lines), join_lines(new_lines),
                                    "trial " + std::to_string(trial));
    }
}

TEST(UnifiedDiffProperty, PatchingTheOldTextWithTheDiffGivesTheNewTextAboveTheLimit) {
    TextMaker maker{std::mt19937(7)};
    for (int trial = 0; trial < 8; ++trial) {
        const std::vector<PatchLine> old_lines = maker.text(2100 + maker.below(300));
        std::vector<PatchLine> new_lines = maker.edit(old_lines, 1 + maker.below(30));
        // New first and last lines keep the prefix and suffix empty, so the
        // middles are whole texts of more than 2,000 lines each.
        new_lines.front().content = "first changed";
        new_lines.back().content = "last changed";
        // Edits can also delete lines, so the length is checked. With at least 2,100 old and 2,001
        // new lines the product is 4,202,100 or more, which puts the scan to work.
        ASSERT_GT(new_lines.size(), 2000u);
        expect_patch_gives_new_text(join_lines(old_lines), join_lines(new_lines),
                                    "trial " + std::to_string(trial));
    }
}

} // namespace
} // namespace workspace_diff_test
} // namespace tovrin

// Block starts that look past their first line, and raw block extents:
// tables of small documents, limits that cut a block short, and generated
// documents of 100,000 lines walked the way the block parser walks them.
#include "core/wrap/multiline_start.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_markdown_multiline_start_test {
namespace {

struct StartCase {
    std::string_view text;
    bool expected;
};

using StartTest = bool (*)(const Source&, std::size_t, std::size_t);

void expect_starts(StartTest test, const std::vector<StartCase>& cases) {
    for (const StartCase& c : cases) {
        const Source source = source_from_text(std::string(c.text));
        EXPECT_EQ(test(source, 0, source.lines.size()), c.expected) << c.text;
    }
}

TEST(MultilineStartTest, PipeTables) {
    expect_starts(is_pipe_table_start, {
                                           {"| a | b |\n|---|:-:|", true},
                                           {"  | a |\n|---", true},
                                           // Hyphens alone underline a setext
                                           // heading, to every reader.
                                           {"  | a |\n---", false},
                                           {"| a |\n- ", false},
                                           {"| a |\n-\t", false},
                                           {"| a |\n | --- | --- | ", true},
                                           {"| a |\n|:|:|", false},
                                           {"| a |\n|", false},
                                           {"| a |\n||", false},
                                           {"a | b\n|---|", false},
                                           {"| a |\n| x |", false},
                                           {"| a |\n\n|---|", false},
                                           {"| a |", false},
                                       });
}

TEST(MultilineStartTest, SimpleTables) {
    expect_starts(is_simple_table_start, {
                                             {"H1 H2\n--- ---", true},
                                             {"  H1  \n  :--  --:  ", true},
                                             {"H\n-------", false},
                                             {"Table: caption\n--- ---", false},
                                             {": caption\n--- ---", false},
                                             {"   \n--- ---", false},
                                             {"H1 H2", false},
                                         });
}

TEST(MultilineStartTest, GridTables) {
    expect_starts(is_grid_table_start,
                  {
                      {"+---+---+\n| a | b |\n+===+===+\n| c | d |\n+---+---+", true},
                      {"+---+\n| a |\n| b |\n+---+", true},
                      {"+---+\na\n+---+", false},
                      {"+---+\n| a |\nb\n+---+", false},
                      {"+---+\n| a |\n+---+---+\n| b |\n+---+", false},
                      {"+---+\n+---+\n| a |\n+---+", false},
                      {"+---+\n| a |", false},
                      {"+---+\n| a |\n| b |", false},
                      {"++\n| a |\n++", false},
                  });
}

TEST(MultilineStartTest, DefinitionLists) {
    expect_starts(is_definition_list_start, {
                                                {"Term\n: def", true},
                                                {"Term\n~ def", true},
                                                {"Term\n   :\tdef", true},
                                                {"Term\n    : def", false},
                                                {"Term\n:def", false},
                                                {"Term\n:", false},
                                                {"\n: def", false},
                                                {"Term", false},
                                            });
}

TEST(MultilineStartTest, MultilineTables) {
    struct Case {
        std::string_view text;
        bool found;
        std::size_t end;
    };
    const std::vector<Case> cases = {
        // A full line on top: header, dash line, body, closing line.
        {"-----\nH1 H2\n--- ---\nbody\n\nbody two\n-----\nafter", true, 7},
        {"=====\nH1\nH2\n--- ---\nbody\n=====", true, 6},
        {"-----\nH\n--- ---\n\n\n-----\nafter", false, 6}, // a body of blank lines only
        {"-----\nH\n--- ---\nbody", false, 0},             // no closing line
        {"-----\n\nH\n--- ---\nb\n-----", false, 0},       // blank before the dash line
        {"-----\n--- ---\nb\n-----", false, 0},            // no header line
        {"-----\nH\n-----\nb\n-----", false, 0},
        // A dash line on top.
        {"--- ---\nrow\n--- ---\n\nafter", true, 3},
        {"--- ---\nrow\n--- ---", true, 3},
        {"--- ---\nrow\n--- ---\nmore\n--- ---\nafter", true, 5},
        {"--- ---\nrow\n--- ---\nmore\nmore", true, 3},
        {"--- ---\nrow\nrow", false, 0},
        // Too short, or no table line on top.
        {"-----\nH", false, 0},
        {"plain\n--- ---\nx\n--- ---", false, 0},
    };
    for (const Case& c : cases) {
        const Source source = source_from_text(std::string(c.text));
        const MultilineTableStart start = is_multiline_table_start(source, 0, source.lines.size());
        EXPECT_EQ(start.found, c.found) << c.text;
        if (c.end != 0) {
            EXPECT_EQ(start.end, c.end) << c.text;
        }
    }
    // The limit cuts the body short: the closing line lies beyond it.
    const Source source = source_from_text("-----\nH\n--- ---\nb\n-----\n");
    EXPECT_FALSE(is_multiline_table_start(source, 0, 4).found);
    EXPECT_TRUE(is_multiline_table_start(source, 0, 5).found);
}

TEST(MultilineStartTest, SetextHeadings) {
    struct Case {
        std::string_view text;
        std::optional<int> level;
        std::string_view content;
    };
    const std::vector<Case> cases = {
        {"Title\n===", 1, "Title"},
        {"Title\n-", 2, "Title"},
        {"  Title \xC2\xA0\n==", 1, "Title"},
        {"  \tTitle\n==", std::nullopt, ""}, // indented code
        {"\xEF\xBB\xBFTitle\n==", 1, "Title"},
        {"Title\n   ===   \t", 1, "Title"},
        // The underline: at most three spaces before the run, only spaces
        // and TABs after it.
        {"Title\n            ===   ", std::nullopt, ""},
        {"Title\n    ---", std::nullopt, ""},
        {"Title\n\t---", std::nullopt, ""},
        {"Title\n\xE3\x80\x80---", std::nullopt, ""},
        {"Title\n---\xC2\xA0", std::nullopt, ""},
        // Lines that start a block of their own are no heading text.
        {"***\n---", std::nullopt, ""},
        {"> foo\n---", std::nullopt, ""},
        {"  > q\n===", std::nullopt, ""},
        {"<!-- c -->\n===", std::nullopt, ""},
        {"<div\n===", std::nullopt, ""},
        {"<div>\n---", std::nullopt, ""},
        {"[a]: /url\n===", std::nullopt, ""},
        {"[^1]: a\n===", std::nullopt, ""},
        {"$$\n---", std::nullopt, ""},
        {"Title\n=-=", std::nullopt, ""},
        {"Title\n= =", std::nullopt, ""},
        {"- item\n---", std::nullopt, ""},
        {"# Heading\n---", std::nullopt, ""},
        {"```\n---", std::nullopt, ""},
        {"<!-- fmt: off -->\n===", std::nullopt, ""},
        {"   \n===", std::nullopt, ""},
        {"Title\n   ", std::nullopt, ""},
        {"Title", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const Source source = source_from_text(std::string(c.text));
        const std::optional<SetextHeading> heading =
            parse_setext_heading(source, 0, source.lines.size());
        ASSERT_EQ(heading.has_value(), c.level.has_value()) << c.text;
        if (heading) {
            EXPECT_EQ(heading->level, *c.level) << c.text;
            EXPECT_EQ(range_text(source.text, heading->content_start, heading->content_end),
                      c.content)
                << c.text;
        }
    }
    // Offsets are absolute, and the underline must lie before the limit.
    const Source source = source_from_text("intro\n\nSecond  \n---\n");
    const std::optional<SetextHeading> heading = parse_setext_heading(source, 2, 4);
    ASSERT_TRUE(heading.has_value());
    EXPECT_EQ(heading->content_start, 7u);
    EXPECT_EQ(heading->content_end, 13u);
    EXPECT_FALSE(parse_setext_heading(source, 2, 3).has_value());
}

// A byte-order mark before the first line is no part of the text the tests
// read: an HTML block, a table or a heading there is recognised as without it.
TEST(MultilineStartTest, ByteOrderMarkOnTheFirstLineIsSkipped) {
    const Source html = source_from_text("\xEF\xBB\xBF<div>\nA  b\n   c\n</div>\n\nafter\n");
    EXPECT_EQ(raw_block_end(html, 0, html.lines.size()), 4u);
    const Source table = source_from_text("\xEF\xBB\xBF| a | b |\n|---|---|\n| 1 | 2 |\n");
    EXPECT_TRUE(is_pipe_table_start(table, 0, table.lines.size()));
    const Source definition = source_from_text("\xEF\xBB\xBFTerm\n: text\n");
    EXPECT_TRUE(is_definition_list_start(definition, 0, definition.lines.size()));
    EXPECT_EQ(block_line_text(definition, 0), "Term");
    EXPECT_EQ(block_line_text(definition, 1), ": text");
    const Source heading = source_from_text("\xEF\xBB\xBF Title\n===\n");
    const std::optional<SetextHeading> setext = parse_setext_heading(heading, 0, 2);
    ASSERT_TRUE(setext.has_value());
    EXPECT_EQ(range_text(heading.text, setext->content_start, setext->content_end), "Title");
}

TEST(MultilineStartTest, LineScans) {
    const Source source = source_from_text("a\n\n \xE3\x80\x80\nb>\nc>\n");
    // Only spaces and TABs are blank: a line holding U+3000 is text.
    EXPECT_EQ(next_nonblank_line(source, 1, 5), std::optional<std::size_t>(2));
    EXPECT_EQ(next_nonblank_line(source, 1, 2), std::nullopt);
    EXPECT_EQ(next_nonblank_line(source, 0, 5), std::optional<std::size_t>(0));
    EXPECT_EQ(next_nonblank_line(source, 5, 5), std::nullopt);
    EXPECT_EQ(find_line_containing(source, 0, 5, ">"), 4u);
    EXPECT_EQ(find_line_containing(source, 4, 5, ">"), 5u);
    EXPECT_EQ(find_line_containing(source, 0, 3, ">"), 3u);     // none before the limit
    EXPECT_EQ(find_line_containing(source, 0, 5, "b>\nc"), 5u); // never across lines
}

// Only the end tag of a raw-text element, its whole name read as HTML reads
// one, with more on its line is paragraph text to CommonMark.
TEST(MultilineStartTest, RawTextEndTagBeforeText) {
    const std::pair<std::string_view, bool> cases[] = {
        {"</pre>x", true},    {"</PRE> x", true},     {"</pre", true},      {"</pre x>", true},
        {"</script>a", true}, {"</pre>", false},      {"</pre >  ", false}, {"</pre2>", false},
        {"</pre2>x", false},  {"</pre-a> x", false},  {"</prex>x", false},  {"</div>x", false},
        {"<pre>x", false},    {"</textarea2", false},
    };
    for (const auto& [line, expected] : cases) {
        EXPECT_EQ(is_raw_text_end_tag_before_text(line), expected) << line;
    }
}

TEST(MultilineStartTest, RawBlockExtents) {
    struct Case {
        std::string_view text;
        std::size_t end;
    };
    const std::vector<Case> cases = {
        // Simple tables run to the first blank line.
        {"a b\n--- ---\nx y\n\nz", 3},
        // HTML blocks run through the end tag, open tags through the first ">".
        // The end tag ends nothing: to CommonMark the block runs on to a
        // blank line.
        {"<div>\ntext\n</DIV>\nafter", 4},
        {"<div>\ntext\n</div>\n* after\n\n* apart", 4},
        {"<div>\ntext", 2},
        // A tag with no end tag ends at the first blank line, unless it is
        // one of the raw-text tags.
        {"<img src=\"x\">\ntext\n\nafter\n</img>", 2},
        {"<div>\n\ntext\n</div>", 1},
        {"<div>\n \t\ntext\n</div>", 1},
        {"<div>\n\xE3\x80\x80\ntext\n</div>", 4}, // that line is not blank
        {"<pre>\n\ncode\n</pre>\nafter", 4},
        {"<SCRIPT>\n\nx\n</script>", 4},
        {"<textarea>\n\nx", 3},
        // Processing instructions, CDATA and declarations run to their closer.
        {"<?php\n\na   b\n?>\nafter", 4},
        {"   <?php echo 1; ?>\nafter", 1},
        {"<![CDATA[\n\nx\n]]>\nafter", 4},
        {"<!DOCTYPE\n\nhtml>\nafter", 3},
        {"<!DOCTYPE html>\nafter", 1},
        {"<?x\n\ny", 3},
        {"<div\nclass=x\n>\nafter", 3},
        {"<div\nclass=x", 2},
        // Display math and LaTeX environments.
        {"$$ x = 1 $$\nmore", 1},
        {"  $$\nx\n  $$\nafter", 3},
        {"$$\nx\ny", 3},
        // A blank line ends display math: unclosed before it, the lines up
        // to it are kept and the rest is read anew.
        {"$$\nx\n\ny\n$$", 2},
        {"\\[a] b\nc\n\nd \\]", 2},
        {"\\[x\\]\nmore", 1},
        {"\\[\nx\n\\]\nafter", 3},
        {"\\begin{align}\nx\n\\end{align}\nafter", 3},
        {"\\begin{align} x \\end{align}\nmore", 1},
        {"\\begin{align}\nx\n\\end{other}", 3},
        {"\\begin{align\nx", 1},
        // Comments: an unclosed one swallows the region.
        {"<!-- a\nb\nc", 3},
        {"<!-- a\nb -->\nc", 2},
        {"<!-- a -->\nb", 1},
        {"<!-- a -->\n    b", 1},
        // Indented code.
        {"    code\n    more\n  less", 2},
        {"    code\n    more\n\n    again", 2},
        {"    code\n\xE3\x80\x80 more\nx", 2},
        // Table-like lines, captions and link reference definitions.
        {"+---+\n| a |\n+---+\nafter", 3},
        {"---:---\n+ x\n| y\n===\nz", 4},
        {"| a |\n  | b |\nc", 2},
        {"Table: cap\n  more\n\tmore\nnext", 3},
        {": cap\nnext", 1},
        {"[a]: /url\n  \"title\"\nnext", 2},
        {" [a]: /url\n  \"title\"", 1},
        {"---\xE3\x80\x80---\nanything\nmore\n\nafter", 3},
        {"--- ---\nanything", 1},
        {"plain\nnext", 1},
        {"  \\[ x", 1},
    };
    for (const Case& c : cases) {
        const Source source = source_from_text(std::string(c.text));
        EXPECT_EQ(raw_block_end(source, 0, source.lines.size()), c.end) << c.text;
    }
}

TEST(MultilineStartTest, RawBlocksStopAtTheLimit) {
    const Source source = source_from_text("<!-- a\nb\nc -->\nd\n    x\n    y\n");
    EXPECT_EQ(raw_block_end(source, 0, 2), 2u);
    EXPECT_EQ(raw_block_end(source, 0, 3), 3u);
    EXPECT_EQ(raw_block_end(source, 4, 5), 5u);
    EXPECT_EQ(raw_block_end(source, 4, 6), 6u);
    EXPECT_EQ(raw_block_end(source, 5, 6), 6u);
}

std::string repeated_lines(std::string_view first, std::string_view line, std::size_t count) {
    std::string text(first);
    for (std::size_t i = 0; i < count; ++i) {
        text.append(line);
        text.push_back('\n');
    }
    return text;
}

// The block parser asks for a raw block's end at each block start and goes on
// after it; on these documents that walk must read each line a bounded number
// of times, so it finishes at once even with 100,000 lines.
TEST(MultilineStartTest, LongRegionsAreWalkedInOnePass) {
    constexpr std::size_t kLines = 100000;
    struct Case {
        std::string text;
        std::size_t blocks;
    };
    const std::vector<Case> cases = {
        {repeated_lines("<!-- open\n", "text", kLines), 1},
        {repeated_lines("", "<div>", kLines), 1},
        {repeated_lines("", "<div", kLines), 1},
        {repeated_lines("$$\n", "x", kLines), 1},
        {repeated_lines("", "\\[ x", kLines), 1},
        {repeated_lines("", "    code", kLines), 1},
        {repeated_lines("", "| row |", kLines), 1},
        {repeated_lines("\\begin{x}\n", "\\begin{x}", kLines), 1},
        {repeated_lines("", "plain", kLines), kLines},
        // Raw-text openers inside math kept as read, all closed by one end tag
        {repeated_lines("$$\n", "<pre>", kLines) + "</pre>\n$$\n", 1},
    };
    for (const Case& c : cases) {
        const Source source = source_from_text(c.text);
        const std::size_t limit = source.lines.size();
        std::size_t blocks = 0;
        for (std::size_t a = 0; a < limit; a = raw_block_end(source, a, limit)) {
            ++blocks;
        }
        EXPECT_EQ(blocks, c.blocks) << c.text.substr(0, 20);
    }
}

TEST(MultilineStartTest, LongTableScansStopOnce) {
    constexpr std::size_t kLines = 100000;
    // A multiline table with no closing line, and a grid table with no
    // closing border: asking at every line scans the long run once.
    const Source multiline = source_from_text(repeated_lines("-----\nH\n--- ---\n", "b", kLines));
    std::size_t found = 0;
    for (std::size_t a = 0; a < multiline.lines.size(); ++a) {
        found += is_multiline_table_start(multiline, a, multiline.lines.size()).found ? 1 : 0;
    }
    EXPECT_EQ(found, 0u);
    const Source grid = source_from_text(repeated_lines("+---+\n", "| a |", kLines));
    std::size_t grids = 0;
    for (std::size_t a = 0; a < grid.lines.size(); ++a) {
        grids += is_grid_table_start(grid, a, grid.lines.size()) ? 1 : 0;
    }
    EXPECT_EQ(grids, 0u);
    const Source closed = source_from_text(repeated_lines("+---+\n", "| a |", kLines) + "+---+\n");
    EXPECT_TRUE(is_grid_table_start(closed, 0, closed.lines.size()));
    EXPECT_EQ(raw_block_end(closed, 0, closed.lines.size()), kLines + 2);
}

} // namespace
} // namespace core_markdown_multiline_start_test
} // namespace tovrin

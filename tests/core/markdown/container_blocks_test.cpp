#include "core/markdown/container_blocks.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_markdown_container_blocks_test {
namespace {

struct EndCase {
    std::string text; // the block starts at line 0; the region is the whole text
    std::size_t end;
};

struct ExtentCase {
    std::string text; // the block starts at line 0; the region is the whole text
    std::size_t end;
    bool can_plan;
};

template <typename Function>
void expect_ends(const std::vector<EndCase>& cases, Function end_of) {
    for (const EndCase& c : cases) {
        const Source source = source_from_text(c.text);
        EXPECT_EQ(end_of(source, 0, source.lines.size()), c.end) << c.text;
    }
}

// The extent of a list in a document CommonMark reads.
ContainerExtent commonmark_list_extent(const Source& source, std::size_t a, std::size_t limit) {
    return list_extent(source, a, limit, true);
}

template <typename Function>
void expect_extents(const std::vector<ExtentCase>& cases, Function extent_of) {
    for (const ExtentCase& c : cases) {
        const Source source = source_from_text(c.text);
        const ContainerExtent extent = extent_of(source, 0, source.lines.size());
        EXPECT_EQ(extent.end, c.end) << c.text;
        EXPECT_EQ(extent.can_plan, c.can_plan) << c.text;
    }
}

TEST(TableEnd, SimpleTableStopsAtABlankLineOrCaption) {
    expect_ends(
        {
            {"a   b\n--- ---\n1   2\nTable: caption\n", 3},
            {"a   b\n--- ---\n1   2\n  Table: caption\n", 3},
            {"a   b\n--- ---\n1   2\n: caption\n", 3},
            {"a   b\n--- ---\n1   2\n3   4\n\nafter\n", 4},
            {"a   b\n--- ---\n", 2},
            // "Table" without the colon is a row.
            {"a   b\n--- ---\nTable 2\n", 3},
        },
        simple_table_end);
}

TEST(TableEnd, PipeTableTakesNonBlankLinesWithAPipe) {
    expect_ends(
        {
            {"| a |\n|---|\n| 1 |\nno pipe\n", 3},
            {"| a |\n|---|\n| 1 |\n\n| 2 |\n", 3},
            {"| a |\n|---|\nx | y\n", 3},
            {"| a |\n|---|\n", 2},
        },
        pipe_table_end);
}

TEST(TableEnd, GridTableEndsAfterItsLastBorder) {
    expect_ends({{"+---+\n| a |\n+---+\ntext\n", 3}}, grid_table_end);
}

TEST(FootnoteDefinitionEnd, TakesIndentedLinesAndCodeIndentedLinesAfterBlanks) {
    expect_ends(
        {
            {"[^1]: a\nb\n", 1},
            {"[^1]: a\n b\n", 1},
            {"[^1]: a\n  b\n", 2},
            {"[^1]: a\n   ~~~\n*\n", 1},
            {"[^1]: a\n    ~~~\n*\n", 2},
            {"[^1]: a\n\n    b\nc\n", 3},
            {"[^1]: a\n\n   b\n", 1},
            {"[^1]: a\n\n", 1},
            {"[^1]: a\n  b\n \n\n    c\n  d\n\ne\n", 6},
            // A TAB reaches the fourth column.
            {"[^1]: a\n\n\tb\n", 3},
            {"[^1]: a\n\n  \tb\n", 3},
            {"[^1]: a\n\n \t\n   b\n", 1},
            // Pandoc keeps an item or HTML two columns in with the note.
            {"[^1]: a\n  * b\n", 2},
            {"[^1]:\n  <!A\n", 2},
        },
        [](const Source& source, std::size_t a, std::size_t limit) {
            return footnote_definition_end(source, a, limit, false);
        });
}

TEST(FootnoteDefinitionEnd, CommonMarkTakesItemsAndHtmlLeftOfTheTextColumnOut) {
    expect_ends(
        {
            {"[^1]: a\n  * b\n\n* c\n", 1},
            {"[^1]: a\n   1) b\n", 1},
            {"[^1]:\n  <!A\n\n*\n", 1},
            {"[^1]: a\n  <div>\n", 1},
            {"[^1]: a\n  <pre>\n", 1},
            // Not read as interrupting the note's text.
            {"[^1]: a\n  2. b\n", 1},
            {"[^1]: a\n  -\n", 1},
            {"[^1]: a\n  <b>\n", 1},
            // Text, and lines four columns in: the note's.
            {"[^1]: a\n  b. c\n  =\n  2.5 b\n", 4},
            {"[^1]: a\n\n    * b\n    <!A\n", 4},
        },
        [](const Source& source, std::size_t a, std::size_t limit) {
            return footnote_definition_end(source, a, limit, true);
        });
}

TEST(BlockQuoteExtent, DirectlyFollowingQuoteLinesAndWhetherEveryOneStrips) {
    expect_extents(
        {
            {"> a\n> b\nc\n", 2, true},
            {"> a\n\n> b\n", 1, true},
            {"> a\n   > b\n    > c\n", 2, true},
            {"> > a\n> b\n", 2, true},
            // Code or a TAB after a marker cannot be planned.
            {"> a\n>      code\n", 2, false},
            {"> a\n>\tb\n", 2, false},
        },
        block_quote_extent);
}

TEST(DefinitionListExtent, ContinuesAfterBlankLinesOnlyWithItsOwnLines) {
    expect_extents(
        {
            // A second definition of the same term after a blank line.
            {"Term\n: one\n\n: two\n", 4, true},
            {"Term\n:   def\n\n    more\n", 4, true},
            {"Term\n:   def\n\n   less\n", 2, true},
            {"Term\n: def\n\nTerm 2\n: def 2\n\n  x\nafter\n", 8, true},
            {"Term\n: def\n\nTerm 2\n: def 2\n\nafter\n", 5, true},
            {"Term\n: def\n\n\n", 2, true},
            {"Term\n: def\nlazy line\n", 3, true},
            // The definition's text column follows the latest definition line.
            {"Term\n: a\n\n~      b\n\n  c\n", 4, true},
        },
        definition_list_extent);
}

TEST(DefinitionListExtent, RejectsLinesThatWouldOpenOtherBlocks) {
    expect_extents(
        {
            {"Term\n: | cell\n", 2, false},
            {"Term\n: ```\n", 2, false},
            {"Term\n: def\n    | cell\n", 3, false},
            {"Term\n: def\n<div>\n", 3, false},
            {"Term\n: def\n  more text\n", 3, true},
            {"Term\n: def\n\n    indented paragraph\n", 4, true},
        },
        definition_list_extent);
}

TEST(ListExtent, BlankLinesBetweenItemsEndTheList) {
    expect_extents(
        {
            {"- a\n\n- b\n", 1, true},
            {"- a\n\n  b\n", 3, true},
            {"- a\n\n c\n", 1, true},
            // A nested item after a blank line is the item's, as its text
            // would be; a sibling item starts a new list.
            {"- a\n\n  - b\n", 3, true},
            {"- a\n  - b\n\n  - c\n\n- d\n", 4, true},
            // A line that goes on with an item's text is the item's (a lazy
            // line), up to a blank line, the next item, or a quote, heading
            // or fence at the margin that ends the list; before a line that
            // may make something else of it, it ends the list.
            {"- a\nb\n", 2, true},
            {"- a\nb\n- c\n", 3, true},
            {"- a\nb\n===\n", 1, true},
            {"- a\nb\n# c\n", 2, true},
            {"- a\nb\nc\n> d\n", 3, true},
            {"- a\nb\n```\nx\n```\n", 2, true},
            {"- a\nb\n    # c\n", 1, true},
            {"- a\nb\n#c\n", 3, true},
            {"-\nb\n", 1, true},
            {"- ```\nb\n", 1, false},
            {"- a\n\n  b\nc\n", 3, true},
            {"- a\n  - b\nc\n", 2, true},
            {"- a\n  b\n- c\n  d\n", 4, true},
            {"  - a\n   b\n  c\n", 3, true},
            // Trailing blank lines at the region's end belong to the list.
            {"- a\n\n\n", 3, true},
            {"- a\n  b\n\n \n", 4, true},
            {"- a\r\n\r\n  b\r\n\r\n- c\r\n", 3, true},
            // A marker alone: content column right after it. A blank line
            // under it ends the item for CommonMark, at any column.
            {"-\n  b\n", 2, true},
            {"-\n\n  b\n", 1, true},
            {"-\n  \n  b\n", 3, true},
            {"- a\n-  \n\n   b\n", 2, true},
            // Blanks after the marker change nothing: a line left of the
            // text column is outside the item, and may open HTML there.
            {"0) \n <m>\ny\n", 1, false},
            {"-  \n b\n", 1, true},
            {"1. \n   b\n", 2, false},
            {"- a\n\n  -\n\n    b\n", 5, true},
            {"- a\n\n  -\n\n - b\n", 3, true},
            // An item whose text is an empty item or a heading opens no
            // paragraph: a line under it left of its text ends the list.
            {" * 2.\n  b\n", 1, true},
            {" * 2.\n   b\n", 2, true},
            {"- a\n  * 2.\n b\n", 2, true},
            {"- a\n  * 2.\n  b\n", 3, true},
            {" * # h\n  b\n", 1, true},
            {" * a\n  b\n", 2, true},
            {" * ***\n  b\n", 1, true},
            {" * - 2.\n  b\n", 1, true},
            // A nested item's text, or text after a marker only pandoc
            // reads, is a paragraph that a lazy line goes on with.
            {" * - a\n  b\n", 2, true},
            {" * (x)\n  b\n", 2, true},
            // A TAB after a blank line reaches column four; the planner
            // leaves such an item as read.
            {"-\n  \n\tb\n", 3, false},
            {"- a\n\n\tb\n", 3, false},
            {" * a.\n  b\n", 2, true},
        },
        commonmark_list_extent);
}

// A marker only pandoc reads right under an item's text is more of that text
// to CommonMark: the item keeps its content column, and a paragraph after a
// blank line at that column is still the item's. To pandoc the line opens
// an item, whose wider column ends the list at the blank line.
TEST(ListExtent, MarkerOnlyPandocReadsUnderTextKeepsTheItemForCommonMark) {
    const std::vector<std::string> texts = {
        "1) a\n c. b\n\n   d\n",
        "- a\n  b\n (iv) c\n\n  d\n",
        "- x\n  - a\n    c. b\n\n    d\n",
    };
    for (const std::string& text : texts) {
        const Source source = source_from_text(text);
        const ContainerExtent extent = list_extent(source, 0, source.lines.size(), true);
        EXPECT_EQ(extent.end, source.lines.size()) << text;
        EXPECT_TRUE(extent.can_plan) << text;
    }
    const Source pandoc = source_from_text(texts[0]);
    EXPECT_EQ(list_extent(pandoc, 0, pandoc.lines.size(), false).end, 2U);
}

TEST(ListExtent, CanPlanRejectsCodeAndBlocksThePlannersCannotNest) {
    expect_extents(
        {
            // Indented code inside an item, or text as far in as code would
            // be: the planner does not place it.
            {"- a\n      code\n", 2, false},
            // Text up to three spaces past the content column is the
            // item's, placed by the planner.
            {"- a\n    b\n", 2, true},
            {"- a\n\n     b\n", 3, true},
            {"- a\n   b\n", 2, true},
            // A quote inside an item.
            {"- a\n  > b\n", 2, true},
            {"- a\n  > ```\n", 2, false},
            {"- a\n  > - b\n", 2, false},
            // Nested lists, at three and at four spaces.
            {"- a\n   - b\n", 2, true},
            {"- a\n    - b\n", 2, true},
            // A table at the content column is nested; before it it is not.
            {"- a\n  | x |\n", 2, true},
            {"10. a\n  | x |\n", 2, false},
            // A task item's text continues anywhere in its checkbox window.
            {"- [ ] task\n       more\n", 2, true},
            {"- task\n       more\n", 2, false},
            // Indentation counts bytes of any whitespace: two no-break
            // spaces indent by four, like code.
            {"- a\n\u00a0\u00a0b\n", 2, false},
        },
        commonmark_list_extent);
}

// Item lines whose rewritten marker would change what the item holds: text
// five columns after the marker is code to Markdown readers, and an ordered
// marker with nothing after it stops being a marker once its trailing blank
// is trimmed. pandoc's example lists are kept as read.
TEST(ListExtent, CanPlanRejectsItemLinesTheWriterWouldChange) {
    expect_extents(
        {
            {"-     code\n", 1, false},
            {"-    text\n", 1, true},
            {"-\t\tcode\n", 1, false},
            {"-\ttext\n", 1, true},
            {"- a\n1.     code\n", 2, false},
            {"  - a\n  -      code\n", 2, false},
            {"1. \n", 1, false},
            {"1. a\n2. \n", 2, false},
            {"- \n", 1, true},
            {"-\n", 1, true},
            {"(@) a\n(@) b\n", 2, false},
            {"@good. a\n  more\n", 2, false},
            {"- a\n(@x) b\n", 2, false},
            // An ordered marker alone on its line is an empty item,
            // which the planner does not write.
            {"1.\n", 1, false},
            {"1. a\n2.\n3. c\n", 3, false},
            {"1. a\n\n2)\n", 1, true},
            {"1.\nfoo\n", 1, false},
        },
        commonmark_list_extent);
}

// Fenced code in an item runs to its closing fence or to the item's end; a
// blank line and a marker line inside it are code and never end the list.
TEST(ListExtent, FencedCodeInAnItemIsSkippedWhole) {
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"3. a\n   ```text\n   x\n\n   - b c\n   ```\n", 6},
        {"1. a\n   ```\n   x\n\n   - y\n   ```\n2. b\n", 7},
        // Unclosed: the code runs to the region's end, or to the first line
        // left of the item's text, which may start the next item.
        {"3. a\n   ```text\n\n   - b c\n", 4},
        {"- a\n  ```\n\n  - b\n- c\n\n  - d\n", 7},
        {"- a\n  ```\n\n  - b\ntext\n", 4},
        // A fence right after the marker.
        {"- ```\n  x\n\n  - y\n  ```\n- b\n", 6},
        // Only a run of the opener's character, at least as long, closes it.
        {"- a\n  ~~~\n\n  - b\n  ```\n  ~~~\n", 6},
        {"- a\n  ````\n  ```\n\n  - b\n  ````\n", 6},
        {"- a\n  ```\n  ``` x\n\n  - b\n  ```\n", 6},
        // A closing run four spaces past the item's text is code.
        {"- a\n  ```\n      ```\n\n  - b\n  ```\n", 6},
        // Four spaces past the item's text is indented code, not a fence.
        {"- a\n\n      ```\n\n  - b\n", 5},
        // After the closing fence the walk goes on as before.
        {"- a\n  ```\n  ```\n\n  - b\n", 5},
    };
    for (const auto& [text, end] : cases) {
        const Source source = source_from_text(text);
        EXPECT_EQ(list_extent(source, 0, source.lines.size(), true).end, end) << text;
    }
}

// Code that only the item's end closes runs to whatever line the list is
// read to end before, which moving the item's text may change: the list is
// written as read.
TEST(ListExtent, CanPlanRejectsCodeOnlyTheItemsEndCloses) {
    expect_extents(
        {
            {"- a\n  ```\n  x\n  ```\n", 4, true},
            {"- ```\n  x\n  ```\n- b\n", 4, true},
            {"- a\n  ```\n  x\n", 3, false},
            {"- a\n  ```\n  x\n- b\n", 4, false},
            {"- ```\n  x\n", 2, false},
            {"0.  a\n\n    *\n    ```\n``` \n", 4, false},
        },
        commonmark_list_extent);
}

TEST(ListExtent, CanPlanAcceptsLinesInsideAMultiLineInlineSpan) {
    expect_extents(
        {
            {"- a `code\n      more` b\n", 2, true},
            {"- a code\n      more b\n", 2, false},
            {"- [link](http://example.com/\n      path) b\n", 2, true},
            // A list item before the content column is rejected even there.
            {"1000. a `x\n    - b` c\n", 2, false},
        },
        commonmark_list_extent);
}

TEST(ContainerExtents, ReadNothingAtOrAfterTheRegionsEnd) {
    const Source list = source_from_text("- a\n  b\n  c\n");
    EXPECT_EQ(list_extent(list, 0, 2, true).end, 2U);
    const Source trailing = source_from_text("- a\n\n\n  b\n");
    EXPECT_EQ(list_extent(trailing, 0, 3, true).end, 3U);
    const Source footnote = source_from_text("[^1]: a\n\n    b\n");
    EXPECT_EQ(footnote_definition_end(footnote, 0, 2, true), 1U);
    const Source quote = source_from_text("> a\n> b\n> c\n");
    EXPECT_EQ(block_quote_extent(quote, 0, 2).end, 2U);
    const Source definitions = source_from_text("Term\n: def\n\n: more\n");
    EXPECT_EQ(definition_list_extent(definitions, 0, 3).end, 2U);
}

// Generated inputs of 100,000 lines: each walk must look at a run of blank
// lines once, not once per line of the run.
constexpr std::size_t kLines = 100000;

TEST(ContainerExtents, LongInputsWithBlankRuns) {
    {
        std::string text = "- a\n";
        std::size_t lines = 1;
        for (std::size_t run = 1; lines + run + 1 <= kLines; run = run % 997 + 1) {
            text.append(run, '\n');
            text += "  more\n";
            lines += run + 1;
        }
        const Source source = source_from_text(text);
        const ContainerExtent extent = list_extent(source, 0, source.lines.size(), true);
        EXPECT_EQ(extent.end, lines);
        EXPECT_TRUE(extent.can_plan);
    }
    {
        // One long blank run, then a line that ends the list before the run.
        const Source source = source_from_text("- a\n" + std::string(kLines, '\n') + "after\n");
        EXPECT_EQ(list_extent(source, 0, source.lines.size(), true).end, 1U);
        EXPECT_EQ(footnote_definition_end(source, 0, source.lines.size(), true), 1U);
    }
    {
        std::string text = "[^1]: a\n";
        std::string definitions = "Term\n: a\n";
        for (std::size_t i = 0; i < kLines / 2; ++i) {
            text += "\n    b\n";
            definitions += "\n: b\n";
        }
        const Source footnote = source_from_text(text);
        EXPECT_EQ(footnote_definition_end(footnote, 0, footnote.lines.size(), true),
                  footnote.lines.size());
        const Source list = source_from_text(definitions);
        const ContainerExtent extent = definition_list_extent(list, 0, list.lines.size());
        EXPECT_EQ(extent.end, list.lines.size());
        EXPECT_TRUE(extent.can_plan);
    }
}

TEST(ContainerExtents, LongListsAndQuotes) {
    {
        // Every item continues in a code span across a line break.
        std::string text;
        for (std::size_t i = 0; i < kLines / 2; ++i) {
            text += "- a `x\n      y` b\n";
        }
        const Source source = source_from_text(text);
        const ContainerExtent extent = list_extent(source, 0, source.lines.size(), true);
        EXPECT_EQ(extent.end, kLines);
        EXPECT_TRUE(extent.can_plan);
    }
    {
        std::string text;
        for (std::size_t i = 0; i < kLines; ++i) {
            text += "> > > > a\n";
        }
        text += "after\n";
        const Source source = source_from_text(text);
        const ContainerExtent extent = block_quote_extent(source, 0, source.lines.size());
        EXPECT_EQ(extent.end, kLines);
        EXPECT_TRUE(extent.can_plan);
    }
    {
        // One line nested 100,000 levels deep.
        std::string text;
        for (std::size_t i = 0; i < kLines; ++i) {
            text += "> ";
        }
        text += "a\n";
        const Source source = source_from_text(text);
        const ContainerExtent extent = block_quote_extent(source, 0, source.lines.size());
        EXPECT_EQ(extent.end, 1U);
        EXPECT_TRUE(extent.can_plan);
    }
}

} // namespace
} // namespace core_markdown_container_blocks_test
} // namespace tovrin

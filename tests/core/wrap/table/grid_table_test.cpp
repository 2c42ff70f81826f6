/*
 * Pins the exact text produced when pandoc grid, simple and multiline tables are laid out, along
 * with smaller functions that expand tabs, read and draw borders, cut lines into cells and place
 * cells on a line. Whole tables run through one parameterised test, which lays out its own result
 * a second time, so an accepted layout must also be a fixed point. Where a case expects its input
 * back, the table either already has the wanted form or must be left as read. The remaining tests
 * call single functions with short literals, which helps to narrow down a failing table case.
 * Tests share only constant data and can run in any order.
 */
#include "core/wrap/table/grid_table.h"
#include "core/wrap/table/table_dispatch.h"
#include "core/wrap/table/text_table.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_table_grid_table_test {
namespace {

// Both width modes are set explicitly, so no test depends on the default of table_widths. Options
// other than these two keep the defaults of FormatOptions.
FormatOptions options_for(bool preserve, bool canonical = false) {
    FormatOptions options;
    options.table_widths = preserve ? TableWidths::Preserve : TableWidths::Fit;
    options.canonical = canonical;
    return options;
}

// The views point at string literals, which live as long as the program, so copies of a case made
// by the test framework stay valid.
struct TableCase {
    // Becomes part of the test name, so it has to be unique, not empty, and made of ASCII letters,
    // digits or underscores; GoogleTest rejects other names when it registers the suite.
    const char* name;
    // True keeps the source column widths (Preserve), false sizes the columns to their content
    // (Fit).
    bool preserve;
    std::string_view input;
    // Compared byte for byte, line endings and trailing blanks included. It must also come back
    // unchanged from a second layout, so a new case cannot expect a form that the next run would
    // alter.
    std::string_view expected;
};

// Widths count display columns, not bytes: the character written as three bytes takes two columns.
// In GridWideCharacters it needs 2 plus a space on either side, which fills the border segment of
// 4; over a segment of 3 the same cell would force a wider border, so that table is kept. In
// SimpleFit the dashes over "Qty" shrink from 6 to 4, three for the word and one past its left
// side, which is how a simple table marks right alignment. The centred "Status" needs 6 plus one
// on both sides, hence 8.
const TableCase kCases[] = {
    // Grid tables. pandoc sizes the columns by the border segments, so a
    // layout that changes them leaves the table as read.
    {"GridFitThatResizesColumnsIsKept", false,
     "+---------------+------------+\n"
     "| Fruit         | Price      |\n"
     "+:==============+===========:+\n"
     "| Bananas       |  1.34      |\n"
     "|   ripe  ones  |            |\n"
     "+---------------+------------+\n"
     "| Oranges       | 2.10       |\n"
     "+---------------+------------+\n",
     "+---------------+------------+\n"
     "| Fruit         | Price      |\n"
     "+:==============+===========:+\n"
     "| Bananas       |  1.34      |\n"
     "|   ripe  ones  |            |\n"
     "+---------------+------------+\n"
     "| Oranges       | 2.10       |\n"
     "+---------------+------------+\n"},
    {"GridFitAtTheSourceWidthsLaysOutCells", false,
     "+-----------+-------+\n"
     "|  Fruit    |  Price|\n"
     "+:==========+======:+\n"
     "| Bananas   |  1.34 |\n"
     "|  ripe ones|       |\n"
     "+-----------+-------+\n"
     "| Oranges   |2.10   |\n"
     "+-----------+-------+\n",
     "+-----------+-------+\n"
     "| Fruit     | Price |\n"
     "+:==========+======:+\n"
     "| Bananas   | 1.34  |\n"
     "| ripe ones |       |\n"
     "+-----------+-------+\n"
     "| Oranges   | 2.10  |\n"
     "+-----------+-------+\n"},
    {"GridPreserveKeepsBorders", true,
     "  +---------+:----:+\n  | a   b   |  c   |\n  +=========+======+\n  |d|e|\n  "
     "+---------+------+",
     "+---------+:----:+\n| a b     | c    |\n+=========+======+\n| d       | e    "
     "|\n+---------+------+"},
    {"GridFirstBorderOfEqualsIsDrawnWithDashes", false, "+===+\n| a |\n+===+\n| b |\n+---+\n",
     "+---+\n| a |\n+===+\n| b |\n+---+\n"},
    {"GridCellFillingItsWidthGetsNoSpace", true, "+---+\n|abc|\n+---+\n", "+---+\n|abc|\n+---+\n"},
    {"GridWideCharactersThatWidenAColumnAreKept", false,
     "+---+\n| \xE5\x90\x8D |\n+---+\n| a |\n+---+\n",
     "+---+\n| \xE5\x90\x8D |\n+---+\n| a |\n+---+\n"},
    {"GridWideCharacters", false, "+----+\n|\xE5\x90\x8D  |\n+----+\n|  a |\n+----+\n",
     "+----+\n| \xE5\x90\x8D |\n+----+\n| a  |\n+----+\n"},
    {"GridCanonicalCells", false, "+-----+\n| _a_ |\n+-----+\n", "+-----+\n| _a_ |\n+-----+\n"},
    {"GridEscapedPipeHasOneCellTooMany", false, "+---+---+\n| a\\|b | c |\n+---+---+\n",
     "+---+---+\n| a\\|b | c |\n+---+---+\n"},
    {"GridCellWiderThanItsSegment", false, "+--+\n| abc |\n+--+\n", "+--+\n| abc |\n+--+\n"},
    {"GridWithoutClosingBorder", false, "+---+\n| a |\n+---+\n| b |\n",
     "+---+\n| a |\n+---+\n| b |\n"},
    {"GridBorderOfOtherWidths", false, "+---+\n| a |\n+----+\n", "+---+\n| a |\n+----+\n"},
    {"GridWithoutRows", false, "+---+\n+---+\n+---+\n", "+---+\n+---+\n+---+\n"},
    {"GridTabsExpanded", false, "+---+---+\n|a\t| b |\n+---+---+\n",
     "+---+---+\n| a | b |\n+---+---+\n"},

    // Simple tables.
    {"SimpleFit", false,
     "   Qty  Item     Status    Code\n"
     "------  -----  ----------  ----\n"
     "     3  pen        ok      A1\n"
     "    12  paper    missing   B22\n",
     " Qty  Item    Status   Code\n"
     "----  -----  --------  ----\n"
     "   3  pen       ok     A1\n"
     "  12  paper  missing   B22\n"},
    {"SimplePreserve", true,
     "   Qty  Item     Status    Code\n"
     "------  -----  ----------  ----\n"
     "     3  pen        ok      A1\n"
     "    12  paper    missing   B22\n",
     "   Qty  Item     Status    Code\n"
     "------  -----  ----------  ----\n"
     "     3  pen        ok      A1\n"
     "    12  paper   missing    B22\n"},
    {"SimpleFlushHeaderStaysFlush", false, "abc  def\n---  ---\nx    y\n",
     "abc  def\n---  ---\nx    y\n"},
    {"SimpleDashesPastOneSideKeepThatSide", false, "  abc  de\n-----  ---\nx      y\n",
     " abc  de\n----  ---\n   x  y\n"},
    {"SimpleWithoutBody", false, "abc  d\n---  ---\n", "abc  d\n---  ---\n"},
    {"SimpleWideCharacters", false,
     "\xE5\x90\x8D   b\n---  ---\nx    \xE5\x90\x8D\xE5\x89\x8D\xE5\x90\x8D\n",
     "\xE5\x90\x8D   b\n---  ------\nx    \xE5\x90\x8D\xE5\x89\x8D\xE5\x90\x8D\n"},
    {"SimpleWithoutFinalLineEnding", false, "a    b\n---  ---\nx    y", "a    b\n---  ---\nx    y"},
    {"SimpleCrLf", false, "a    b\r\n---  ---\r\nx      y\r\n", "a    b\r\n---  ---\r\nx    y\r\n"},
    {"SimpleTabsExpandedAtStopsOfFour", false, "a\tb\n---\t---\nxx\tyy\n",
     "a    b\n---  ---\nxx   yy\n"},
    // A rule over the dash line is no header text: its dashes, redrawn to
    // the new widths, would give another alignment on the next run.
    {"SimpleUnderARuleTakesNoAlignmentFromIt", false, "-----\n--- ---\n  * {two\n",
     "--------\n---  ---\n*    {two\n"},
    {"TabsKeptWhenNoKindFits", false, "a\tb\nc\td\n", "a\tb\nc\td\n"},
    {"SimpleCollapsedHeaderKeepsItsSpacingUnderPreserve", true, "a  b  cde\n----  ---\nx     y\n",
     "a  b  cde\n----  ---\nx     y\n"},
    // Right aligned only by the blank before a header wider than its
    // column: kept at the column's start it would read back unaligned.
    {"PreservedRightAlignmentShownOnlyByALeadingBlankIsKept", true,
     "xx     a  bcd\n---   ---\nyy    z\n", "xx     a  bcd\n---   ---\nyy    z\n"},
    {"SimpleCollapsedHeaderInFit", false, "a  b  cde\n----  ---\nx     y\n",
     "a b  cde\n---  ---\nx    y\n"},
    // Text that no cell can hold whole leaves the table as read.
    {"TextLeftOfFirstColumn", false, "   a   b\n   --- ---\nx  y   z\n",
     "   a   b\n   --- ---\nx  y   z\n"},
    {"WordAcrossColumnBoundary", false, "a    b\n---  ---\nxxxxxxx y\n",
     "a    b\n---  ---\nxxxxxxx y\n"},
    {"PreservedOverlongCellKeepsASpaceBeforeTheNext", true, "abc  d\n---  ---\nabcde x\n",
     "abc  d\n---  ---\nabcde x\n"},
    {"WideCharacterAcrossColumnBoundary", true,
     "ab  cd\n---  --- \nab\xE5\x90\x8D"
     "x\n",
     "ab  cd\n---  --- \nab\xE5\x90\x8D"
     "x\n"},

    // Multiline tables. pandoc sizes the columns by where the runs of the
    // dash line start and how long the last one is, so a layout that moves
    // them leaves the table as read.
    {"MultilineFitThatMovesColumnsIsKept", false,
     "-------------------------------------------------------------\n"
     " Centered   Default           Right Left\n"
     "  Header    Aligned         Aligned Aligned\n"
     "----------- ------- --------------- -------------------------\n"
     "   First    row                12.0 Example of a row that\n"
     "                                    spans multiple lines.\n"
     "\n"
     "  Second    row                 5.0 Here's another one. Note\n"
     "                                    the blank line between\n"
     "                                    rows.\n"
     "-------------------------------------------------------------\n",
     "-------------------------------------------------------------\n"
     " Centered   Default           Right Left\n"
     "  Header    Aligned         Aligned Aligned\n"
     "----------- ------- --------------- -------------------------\n"
     "   First    row                12.0 Example of a row that\n"
     "                                    spans multiple lines.\n"
     "\n"
     "  Second    row                 5.0 Here's another one. Note\n"
     "                                    the blank line between\n"
     "                                    rows.\n"
     "-------------------------------------------------------------\n"},
    {"MultilineFitAtTheSourceColumns", false,
     "--------------------\n"
     "Centered  Default    Right  Left\n"
     " Header   Aligned  Aligned  Aligned\n"
     "--------  -------  -------  ------------------------\n"
     " First    row         12.0  Example  of a row that\n"
     "                            spans multiple lines.\n"
     "\n"
     " Second   row          5.0  Here's another one. Note\n"
     "                            the blank line between\n"
     "                            rows.\n"
     "--------------------\n",
     "----------------------------------------------------\n"
     "Centered  Default    Right  Left\n"
     " Header   Aligned  Aligned  Aligned\n"
     "--------  -------  -------  ------------------------\n"
     " First    row         12.0  Example of a row that\n"
     "                            spans multiple lines.\n"
     "\n"
     " Second   row          5.0  Here's another one. Note\n"
     "                            the blank line between\n"
     "                            rows.\n"
     "----------------------------------------------------\n"},
    {"MultilineHeaderLinesShortestDecides", false,
     "----------\nabcd  cd\nab    c\n----  ----\nx     y\n----------\n",
     "----------\nabcd  cd\nab    c\n----  ----\nx     y\n----------\n"},
    {"MultilineAtTheSourceColumnsPlacesCells", false,
     "---------\nabcd  cd\nab    c\n----  ---\nx       y\n---------\n",
     "---------\nabcd  cd\nab    c\n----  ---\nx     y\n---------\n"},
    {"MultilineLastRunLengthCounts", false,
     "----------\nabcd  cd\nab    c\n----  -----\nx       y\n----------\n",
     "----------\nabcd  cd\nab    c\n----  -----\nx       y\n----------\n"},
    // The wider header line comes first: with the dashes flush with it, it
    // would decide on the next run and read as no alignment.
    {"MultilineDashesReachPastTheDecidingHeaderLine", false,
     "--------------------\n   Aligned  Left\n     Right  x\n----------  ---------\n         1  a\n"
     "--------------------\n",
     "--------------------\n   Aligned  Left\n     Right  x\n----------  ---------\n         1  a\n"
     "--------------------\n"},
    // Rule lines are no part of the sizing: they are redrawn.
    {"MultilineRulesOfEqualsStayEquals", false,
     "==========\nab   cd\n---  ---\nx    y\n\nz    w\n==========\n",
     "========\nab   cd\n---  ---\nx    y\n\nz    w\n========\n"},
    {"MultilinePreserveCopiesRules", true,
     "==========\nab   cd\n---  ---\nx    y\n\nz    w\n==========\n",
     "==========\nab   cd\n---  ---\nx    y\n\nz    w\n==========\n"},
    // Without a blank line pandoc reads a headerless table as a simple one,
    // which it does not size.
    {"HeaderlessTakesAlignmentsFromFirstBodyLine", false,
     "------  ----\n  a     b\nc       dd\n------  ----\n",
     "---  ---\n a   b\n c   dd\n---  ---\n"},
    {"HeaderlessWithABlankLineIsSizedAndKept", false,
     "------  ----\n  a     b\n\nc       dd\n------  ----\n",
     "------  ----\n  a     b\n\nc       dd\n------  ----\n"},
    {"HeaderlessPreserve", true, "------  ----\n  a     b\nc       dd\n------  ----\n",
     "------  ----\n  a     b\n  c     dd\n------  ----\n"},

    // A cell that holds blocks (a fence, code, a list) keeps its lines as
    // they stand after the padding space, indentation and blanks included;
    // plain text cells are still trimmed and collapsed.
    {"GridCellsHoldingBlocksKeepTheirLines", true,
     "+--------------------+-------+\n| ```yaml            | a  b  |\n| scroll-view:       |       "
     "|\n|   activate:  true  |       |\n| ```                |       "
     "|\n+--------------------+-------+\n|     code           | x     "
     "|\n+--------------------+-------+\n|   plain  text      | y     "
     "|\n+--------------------+-------+\n",
     "+--------------------+-------+\n| ```yaml            | a b   |\n| scroll-view:       |       "
     "|\n|   activate:  true  |       |\n| ```                |       "
     "|\n+--------------------+-------+\n|     code           | x     "
     "|\n+--------------------+-------+\n| plain text         | y     "
     "|\n+--------------------+-------+\n"},

    {"EmptyText", false, "", ""},
    {"TwoLinesOfBordersAreNoTable", false, "+---+\n+---+\n", "+---+\n+---+\n"},
};

// Holds no state of its own; it only ties the TableCase parameter to the test body below.
class GridTableCase : public ::testing::TestWithParam<TableCase> {};

// Lays a table out, compares it with the expected text, then lays out that result again under the
// same options. The second pass matters because alignment is read from where header text sits
// against its dashes: a layout that draws them wrongly can look right once and shift on the next
// run.
TEST_P(GridTableCase, LaysOutAndIsStable) {
    const TableCase& c = GetParam();
    // Canonical rewriting stays off for the whole case list, which is why the "_a_" cell there
    // keeps its underscores.
    const FormatOptions options = options_for(c.preserve);
    const std::string once = format_grid_table(c.input, options);
    EXPECT_EQ(once, c.expected);
    // Feeds back the actual result rather than the expected text, so stability is still checked
    // when the comparison above has failed.
    EXPECT_EQ(format_grid_table(once, options), once) << "a second layout changes the table";
}

// Registers one test per entry of kCases, so adding an entry there is enough to have it run.
INSTANTIATE_TEST_SUITE_P(Tables, GridTableCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TableCase>& info) {
                             // Gives names such as
                             // Tables/GridTableCase.LaysOutAndIsStable/SimpleFit, so one case can
                             // be picked with a test filter instead of by its index, which would
                             // move when entries are inserted.
                             return std::string(info.param.name);
                         });

// Swapping "_" for "*" leaves the cell's width the same, so the borders and dashes must not move.
// In the grid table "*a*" still takes 3 of the 5 columns, with one space on both sides.
TEST(FormatGridTable, CanonicalRewritesUnderscoreEmphasisInEveryKind) {
    const FormatOptions options = options_for(false, true);
    EXPECT_EQ(format_grid_table("+-----+\n| _a_ |\n+-----+\n", options),
              "+-----+\n| *a* |\n+-----+\n");
    // A simple table with a header and no body rows: the rewriting has to reach header cells too.
    EXPECT_EQ(format_grid_table("_a_  b\n---  ---\n", options), "*a*  b\n---  ---\n");
}

TEST(ExpandTableTabs, StopsEveryFourCharactersFromEachLineStart) {
    // The first tab fills columns 0 to 3. After "a" in column 4 the next tab starts at 5 and needs
    // only three spaces to reach the stop at 8.
    EXPECT_EQ(expand_table_tabs("\ta\tb"), "    a   b");
    // A tab that already stands on a stop moves on to the next one: from column 4 it becomes four
    // spaces, never zero.
    EXPECT_EQ(expand_table_tabs("abcd\t|"), "abcd    |");
    // Counting restarts after CRLF and after a lone CR, and both line endings are copied
    // unchanged. "d" is in column 0 of its line, so the tab after it gives three spaces.
    EXPECT_EQ(expand_table_tabs("ab\r\n\tc\rd\te"), "ab\r\n    c\rd   e");
    // Characters, not bytes or display columns, count.
    EXPECT_EQ(expand_table_tabs("\xE5\x90\x8D\t|"), "\xE5\x90\x8D   |");
}

// A border is accepted whole or not at all: one bad segment makes the result nullopt instead of a
// shorter list of widths.
TEST(GridBorder, ParsesWidthsAndAlignments) {
    // Colons count towards the width, so ":--", "==:" and ":-:" are all 3 wide. Blanks around the
    // border are ignored, and dashes and equals signs are both taken.
    EXPECT_EQ(parse_grid_border("  +:--+==:+:-:+ "), (std::vector<std::uint64_t>{3, 3, 3}));
    EXPECT_EQ(parse_grid_border("++"), std::nullopt);
    // A colon alone is no segment; it needs a dash or an equals sign to go with it.
    EXPECT_EQ(parse_grid_border("+:+"), std::nullopt);
    // The closing "+" is required, otherwise the last segment has no known end.
    EXPECT_EQ(parse_grid_border("+---"), std::nullopt);
    EXPECT_EQ(parse_grid_border("+-x-+"), std::nullopt);
    // The empty segment between the two inner plus signs spoils the border although its neighbours
    // are well formed.
    EXPECT_EQ(parse_grid_border("+--++--+"), std::nullopt);
    // A colon at the left end means left, at the right end right, at both ends centre, and with
    // none the column has no alignment of its own.
    EXPECT_EQ(parse_pipe_alignments("+:--+--:+:-:+---+"),
              (std::vector<TableAlignment>{TableAlignment::Left, TableAlignment::Right,
                                           TableAlignment::Centre, TableAlignment::None}));
}

// Alignment colons replace dashes instead of adding to them, so drawing a border with the widths
// read from it does not widen the table.
TEST(GridBorder, RendersSegmentsExactlyTheirWidth) {
    std::string out;
    render_grid_border(
        out, {4, 4, 5, 3}, false,
        {TableAlignment::Left, TableAlignment::Right, TableAlignment::Centre, TableAlignment::None},
        "\n");
    // Width 4 gives one colon and three dashes on either side alignment, and width 5 centred gives
    // two colons around three dashes.
    EXPECT_EQ(out, "+:---+---:+:---:+---+\n");
    out.clear();
    // Two widths but one alignment: only one segment is drawn, so the shorter list sets the number
    // of columns. The true flag selects equals signs, and the line ending passed in is written as
    // given.
    render_grid_border(out, {3, 3}, true, {TableAlignment::None}, "\r\n");
    EXPECT_EQ(out, "+===+\r\n");
}

// Code spans do not protect a pipe here: "`c|d`" falls into two cells. Cells are trimmed and inner
// runs of blanks shrink to one space, so "a  b" becomes "a b".
TEST(TableCellsNext, SplitsAtEveryPipeBetweenTheOuterOnes) {
    EXPECT_EQ(table_cells_next("  | a  b | `c|d` |  "),
              (std::vector<std::string>{"a b", "`c", "d`"}));
    // Two pipes with nothing between them still enclose one cell, which is empty; the result is
    // not an empty list.
    EXPECT_EQ(table_cells_next("||"), (std::vector<std::string>{""}));
}

// Three predicates with different scopes: one run of characters, a line of several runs, and a
// rule of one unbroken run. The samples show that "------" is no dash line and "--- ---" is no
// rule, which keeps a multiline table's outer rules apart from the line that sets its columns.
TEST(DashLines, SegmentsLinesAndRules) {
    EXPECT_TRUE(is_dash_segment("---"));
    // Colons count towards the minimum length of three, but a run of colons alone, as below, is
    // refused.
    EXPECT_TRUE(is_dash_segment(":=:"));
    EXPECT_FALSE(is_dash_segment("--"));
    EXPECT_FALSE(is_dash_segment(":::"));
    EXPECT_FALSE(is_dash_segment("-+-"));
    EXPECT_TRUE(is_dash_line(" ---  :--: "));
    EXPECT_FALSE(is_dash_line("------"));
    // One run that is too short disqualifies the line, even beside a valid one.
    EXPECT_FALSE(is_dash_line("--- --"));
    // A rule may mix equals signs and dashes and may have blanks around it, but no gap inside it.
    EXPECT_TRUE(is_table_rule_line("  ====-- "));
    EXPECT_FALSE(is_table_rule_line("--"));
    EXPECT_FALSE(is_table_rule_line("--- ---"));
}

TEST(SplitDashLine, GivesColumnsAtByteOffsets) {
    // The first run starts after 2 blanks and is 3 long; two more blanks put the second at 2 + 3 +
    // 2 = 7, where its colons count towards the width of 6.
    std::optional<std::vector<TableColumn>> columns = split_dash_line("  ---  :----:");
    // Asserted, as is the size below, because the later checks dereference the optional and index
    // both columns.
    ASSERT_TRUE(columns);
    ASSERT_EQ(columns->size(), 2u);
    EXPECT_EQ((*columns)[0].start, 2u);
    EXPECT_EQ((*columns)[0].width, 3u);
    EXPECT_EQ((*columns)[1].start, 7u);
    EXPECT_EQ((*columns)[1].width, 6u);
    // Colons in the run do not set the alignment at this step; the column comes back with None.
    EXPECT_EQ((*columns)[1].alignment, TableAlignment::None);
    // A single run gives nullopt, not a list of one column.
    EXPECT_EQ(split_dash_line("------"), std::nullopt);
    EXPECT_EQ(split_dash_line("--- -x-"), std::nullopt);
    // Only ASCII whitespace separates runs here.
    EXPECT_EQ(split_dash_line("---\xC2\xA0---"), std::nullopt);
}

// Literals with hex escapes are split before the following letters because a hex escape takes in
// as many hex digits as follow it, and "b" to "e" would count as digits.
TEST(SplitAtDisplayColumns, CutsByDisplayWidth) {
    // The columns cover 2 to 4 and 6 to 8, which leaves column 5 as the gap between them.
    const std::vector<TableColumn> columns = {{2, 3, TableAlignment::None},
                                              {6, 3, TableAlignment::None}};
    // A cell runs from its column's start to the start of the next, not just for its width: " cde"
    // holds columns 2 to 5, including the "e" in the gap. "ab" lies left of the first column and
    // is left out, and the leading blanks of the cells are not trimmed.
    EXPECT_EQ(split_at_display_columns("ab cde fg", columns),
              (std::vector<std::string_view>{" cde", " fg"}));
    // A wide character across a column start stays before it, here left of
    // the first column, where text belongs to no cell.
    EXPECT_EQ(split_at_display_columns("a\xE5\x90\x8D"
                                       "bcde",
                                       columns),
              (std::vector<std::string_view>{"bcd", "e"}));
    // Control characters take no columns.
    EXPECT_EQ(split_at_display_columns("\x01"
                                       "abcdefg",
                                       columns),
              (std::vector<std::string_view>{"cdef", "g"}));
    // A line that ends before the first column still gives one empty cell per column, so the
    // result always matches the column count in these samples.
    EXPECT_EQ(split_at_display_columns("ab", columns), (std::vector<std::string_view>{"", ""}));
}

TEST(PlaceGridCells, AlignsCellsAndLetsLongOnesPush) {
    // The columns cover 0 to 3, 6 to 10 and 13 to 15, with two blank columns between neighbours.
    const std::vector<TableColumn> columns = {{0, 4, TableAlignment::Right},
                                              {6, 5, TableAlignment::Centre},
                                              {13, 3, TableAlignment::Left}};
    std::string out;
    // "1" ends flush in column 3. "ab" leaves 3 spare columns, split as one before and two after,
    // so it starts at 7, and "x" stands at 13. The fourth cell has no column and is dropped.
    place_grid_cells(out, {"1", "ab", "x", "ignored"}, columns);
    EXPECT_EQ(out, "   1   ab    x");
    out.clear();
    // Ten characters from column 6 end at 16, past the third column's start at 13. Nothing is cut;
    // a single space keeps "x" apart, which moves it to 17.
    place_grid_cells(out, {"1", "abcdefghij", "x"}, columns);
    EXPECT_EQ(out, "   1  abcdefghij x");
    out.clear();
    // With no text after it, the long cell gets no separating space, so the line ends without a
    // trailing blank.
    place_grid_cells(out, {"1", "abcdefghij", ""}, columns);
    EXPECT_EQ(out, "   1  abcdefghij");
    // Empty cells at the end get no padding: "e.   " would start a list
    // item where "e." does not. Empty cells before text still do.
    out.clear();
    place_grid_cells(out, {"e.", "", ""}, columns);
    EXPECT_EQ(out, "  e.");
    out.clear();
    // Padding for the two empty cells has to be kept here: without the 13 spaces "x" would be read
    // as text of the first column.
    place_grid_cells(out, {"", "", "x"}, columns);
    EXPECT_EQ(out, "             x");
}

} // namespace
} // namespace core_wrap_table_grid_table_test
} // namespace tovrin

/*
 * Checks the exact text format_pipe_table gives for a list of small tables, and the results of the
 * row splitting and line ending helpers. A kCases entry names a Layout, which options_for turns
 * into FormatOptions; the parameterised test formats the input, compares it with the expected
 * text, then formats that result again with the same options and wants no further change. Tables
 * that must stay as read have the same text for input and expected. The tests after it call the
 * helpers directly, with cells_of turning the offsets from split_pipe_row into strings that can be
 * compared.
 */
#include "core/wrap/table/pipe_table.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_table_pipe_table_test {
namespace {

// Each value stands for one setting of the three option fields in options_for. PreserveGitForm
// turns on two of them together, to show that Preserve wins: the mark ":--:" comes back as
// written, not in the unpadded Git form.
enum class Layout { Fit, Preserve, GitForm, Canonical, PreserveGitForm };

// Runs of ten for the wide tables below.
#define TEN_A "aaaaaaaaaa"
#define TEN_B "bbbbbbbbbb"
#define TEN_DASHES "----------"
#define TEN_SPACES "          "
// Seventy columns fit in the limit of 72 by themselves, but "|", seventy letters and "|x|" make
// 74, so one such cell is enough to make its table wide. These are macros, not constants, because
// only adjacent literals are joined at compile time.
#define SEVENTY_A TEN_A TEN_A TEN_A TEN_A TEN_A TEN_A TEN_A
#define SEVENTY_B TEN_B TEN_B TEN_B TEN_B TEN_B TEN_B TEN_B
// Sixty, not seventy, as a 70-column cell in the expected text also holds a letter or a colon: ":"
// with SIXTY_DASHES and nine more dashes is 70, and "a" with SIXTY_SPACES and nine more spaces is
// 70, the tenth space being the gap before the pipe.
#define SIXTY_DASHES TEN_DASHES TEN_DASHES TEN_DASHES TEN_DASHES TEN_DASHES TEN_DASHES
#define SIXTY_SPACES TEN_SPACES TEN_SPACES TEN_SPACES TEN_SPACES TEN_SPACES TEN_SPACES

FormatOptions options_for(Layout layout) {
    FormatOptions options;
    // Both Preserve values must be listed here, or PreserveGitForm would fall through to Fit and
    // test the Git form instead.
    const bool preserve = layout == Layout::Preserve || layout == Layout::PreserveGitForm;
    options.table_widths = preserve ? TableWidths::Preserve : TableWidths::Fit;
    options.git_filter_tables = layout == Layout::GitForm || layout == Layout::PreserveGitForm;
    options.canonical = layout == Layout::Canonical;
    return options;
}

// The views point at string literals, which live as long as the program, so copies of a case stay
// valid.
struct TableCase {
    // Becomes part of the test name, so it must be unique in kCases and hold only letters, digits
    // and underscores, as GoogleTest demands.
    const char* name;
    Layout layout;
    std::string_view input;
    // Compared byte for byte, line terminators included.
    std::string_view expected;
};

// The narrowest columns are 3 wide unaligned, 4 for ":---" or "---:" and 5 for ":---:"; longer
// text widens them, so "long text" gives ":" and eight dashes. For wide tables the shares of the
// marks decide: 7 and 1 dashes become 70 and 10, the same ratio, so that table is laid out, while
// three equal marks would become 70, 3 and 3, so that one is kept. In the narrow case the longest
// row has 44 columns, but two columns of 40 would need 87. Under Preserve a cell of width 2
// holding "a" becomes " a".
const TableCase kCases[] = {
    {"AlignedColumns", Layout::Fit, "|a|b|c|\n|:-|-:|:-:|\n|long text|x|y|\n",
     "| a         |    b |   c   |\n"
     "| :-------- | ---: | :---: |\n"
     "| long text |    x |   y   |\n"},
    {"GitFilterFormIsUnpadded", Layout::GitForm, "|a|b|c|\n|:-|-:|:-:|\n|long text|x|y|\n",
     "| a | b | c |\n| :--- | ---: | :---: |\n| long text | x | y |\n"},
    {"MinimumWidthsByAlignment", Layout::Fit, "|a|b|c|d|\n|:-|-:|:-:|-|\n|x|y|z|w|\n",
     "| a    |    b |   c   | d   |\n"
     "| :--- | ---: | :---: | --- |\n"
     "| x    |    y |   z   | w   |\n"},
    {"RowsWithoutEdgePipesGetThem", Layout::Fit, "a | b\n--|--\nc | d\n",
     "| a   | b   |\n| --- | --- |\n| c   | d   |\n"},
    {"IndentationIsDroppedInFit", Layout::Fit, "  |a|b|\n  |-|-|\n",
     "| a   | b   |\n| --- | --- |\n"},
    {"CellsAreTrimmedAndCollapsed", Layout::Fit, "|  a  \t b | c|\n|---|---|\n",
     "| a b | c   |\n| --- | --- |\n"},
    {"WideCharactersArePaddedByDisplayWidth", Layout::Fit,
     "|\xE5\x90\x8D\xE5\x89\x8D|x|\n|-|-|\n|ab|y|\n",
     "| \xE5\x90\x8D\xE5\x89\x8D | x   |\n| ---- | --- |\n| ab   | y   |\n"},
    {"CombiningMarksTakeNoWidth", Layout::Fit, "|e\xCC\x81te|\n|-|\n|abcd|\n",
     "| e\xCC\x81te  |\n| ---- |\n| abcd |\n"},
    {"EscapedPipeStaysInItsCell", Layout::Fit, "|a\\|b|c|\n|-|-|\n",
     "| a\\|b | c   |\n| ---- | --- |\n"},
    {"EscapedFinalPipeIsKept", Layout::Fit, "a | b\\|\n--|--\n", "| a   | b\\| |\n| --- | --- |\n"},
    {"PipeInCodeSpanDoesNotSplit", Layout::Fit, "|`a|b`|c|\n|-|-|\n",
     "| `a|b` | c   |\n| ----- | --- |\n"},
    {"PipeInMathDoesNotSplit", Layout::Fit, "|$a|b$|c|\n|-|-|\n",
     "| $a|b$ | c   |\n| ----- | --- |\n"},
    {"PipeInInlineLinkSplits", Layout::Fit, "|x|y|\n|-|-|\n|[a|b](u)|\n",
     "| x   | y     |\n| --- | ----- |\n| [a  | b](u) |\n"},
    {"CanonicalRewritesUnderscoreEmphasis", Layout::Canonical, "|_a_|__b__|\n|-|-|\n",
     "| *a* | **b** |\n| --- | ----- |\n"},
    {"CrLfOnEveryLine", Layout::Fit, "|a|b|\r\n|-|-|\r\n|c|d|\r\n",
     "| a   | b   |\r\n| --- | --- |\r\n| c   | d   |\r\n"},
    {"LastLineEndingDecidesForAllLines", Layout::Fit, "|a|b|\r\n|-|-|\n|c|d|\r\n",
     "| a   | b   |\r\n| --- | --- |\r\n| c   | d   |\r\n"},
    {"NoFinalLineEnding", Layout::Fit, "|a|b|\n|-|-|\n|c|d|",
     "| a   | b   |\n| --- | --- |\n| c   | d   |"},
    {"EmptyCellsAreKept", Layout::Fit, "|a||\n|-|-|\n||b|\n",
     "| a   |     |\n| --- | --- |\n|     | b   |\n"},
    {"OneLineIsKept", Layout::Fit, "|a|b|\n", "|a|b|\n"},
    {"EmptyTextIsKept", Layout::Fit, "", ""},
    {"HeaderWiderThanDelimiterIsKept", Layout::Fit, "|a|b|c|\n|-|-|\n|d|e|\n",
     "|a|b|c|\n|-|-|\n|d|e|\n"},
    {"ShortBodyRowIsKept", Layout::Fit, "|a|b|\n|-|-|\n|d|\n", "|a|b|\n|-|-|\n|d|\n"},

    // A line wider than 72 columns makes pandoc size the columns by the
    // lengths of the alignment marks: the layout must keep their shares, or
    // give no table a wide line that had none, else the table stays as read.
    {"WideTableWhoseMarksWouldChangeSharesIsKept", Layout::Fit,
     "| a | b | c |\n| --- | --- | --- |\n| " SEVENTY_A " | x | y |\n",
     "| a | b | c |\n| --- | --- | --- |\n| " SEVENTY_A " | x | y |\n"},
    {"NarrowTableWhoseLayoutWouldBeWideIsKept", Layout::Fit,
     "|a|b|\n|-|-|\n|" TEN_A TEN_A TEN_A TEN_A "|x|\n|y|" TEN_B TEN_B TEN_B TEN_B "|\n",
     "|a|b|\n|-|-|\n|" TEN_A TEN_A TEN_A TEN_A "|x|\n|y|" TEN_B TEN_B TEN_B TEN_B "|\n"},
    {"WideTableWithProportionalMarksIsLaidOut", Layout::Fit,
     "|h|k|\n|-------|-|\n|" SEVENTY_A "|" TEN_B "|\n",
     "| h" TEN_SPACES TEN_SPACES TEN_SPACES TEN_SPACES TEN_SPACES TEN_SPACES
     "          | k          |\n"
     "| " TEN_DASHES TEN_DASHES TEN_DASHES TEN_DASHES TEN_DASHES TEN_DASHES TEN_DASHES
     " | " TEN_DASHES " |\n"
     "| " SEVENTY_A " | " TEN_B " |\n"},
    // ":-" and "--" are equal shares, as ":" and 69 dashes and 70 dashes are.
    {"WideTableCountsColonsInItsMarks", Layout::Fit,
     "|a|b|\n|:-|--|\n|" SEVENTY_A "|" SEVENTY_B "|\n",
     "| a" SIXTY_SPACES "          | b" SIXTY_SPACES "          |\n"
     "| :" SIXTY_DASHES "--------- | " SIXTY_DASHES TEN_DASHES " |\n"
     "| " SEVENTY_A " | " SEVENTY_B " |\n"},
    {"GitFormOfAWideTableWithEqualMarks", Layout::GitForm, "|a|b|\n|---|---|\n|" SEVENTY_A "|x|\n",
     "| a | b |\n| --- | --- |\n| " SEVENTY_A " | x |\n"},
    {"GitFormThatChangesTheMarksOfAWideTableIsKept", Layout::GitForm,
     "|a|b|\n|:-|-|\n|" SEVENTY_A "|x|\n", "|a|b|\n|:-|-|\n|" SEVENTY_A "|x|\n"},
    {"PreserveKeepsTheMarksOfAWideTable", Layout::Preserve,
     "|  a|b  |\n|---|--:|\n|" SEVENTY_A "|x  |\n", "| a | b |\n|---|--:|\n|" SEVENTY_A "| x |\n"},

    {"PreserveKeepsEachCellsWidth", Layout::Preserve, "|  a|b  |\n|---|---|\n|  a|b  |\n",
     "| a | b |\n|---|---|\n| a | b |\n"},
    {"PreserveCopiesDelimiterAndAlignsCells", Layout::Preserve,
     "|x    |y    |  z  |\n|:----|----:|:---:|\n|  a  |  b  |c    |\n",
     "| x   |   y |  z  |\n|:----|----:|:---:|\n| a   |   b |  c  |\n"},
    {"PreserveKeepsIndentationAndTrailingText", Layout::Preserve, "  | a  | b |\n  |----|---|\n",
     "  | a  | b |\n  |----|---|\n"},
    {"PreserveFullCellsAreNotPadded", Layout::Preserve, "|abc|d|\n|---|-|\n", "|abc|d|\n|---|-|\n"},
    {"PreserveUsesTheLastLineEnding", Layout::Preserve, "|a |\n|--|\n|b |\r\n",
     "| a|\r\n|--|\r\n| b|\r\n"},
    {"PreserveWithoutFinalLineEnding", Layout::Preserve, "|a |\n|--|\n|b |", "| a|\n|--|\n| b|"},
    // A row without a leading pipe has no separator to keep its first cell
    // apart from: the cell reaches back to the line start.
    {"PreserveRowWithoutLeadingPipe", Layout::Preserve,
     "Alpha | B     |\n----- | ----- |\n  C   | Delta |\n",
     "Alpha | B     |\n----- | ----- |\nC     | Delta |\n"},
    // Whatever the alignment, its first cell starts there too: spaces in
    // front would be indentation, four of them indented code.
    {"PreserveRowWithoutLeadingPipeCentred", Layout::Preserve, "| a     |\n|:-----:|\n  b    |\n",
     "|   a   |\n|:-----:|\nb      |\n"},
    {"PreserveRowWithoutLeadingPipeRightNeverIndents", Layout::Preserve,
     "a          | b\n---------:|---\n   c | d\n", "a          | b\n---------:|---\nc    | d\n"},
    {"PreserveRowWithoutLeadingPipeCentreNeverIndents", Layout::Preserve,
     "a          | b\n:--------:|---\n  c   | d\n", "a          | b\n:--------:|---\nc     | d\n"},
    // Nor has a row without a trailing pipe one to keep its last cell's
    // width: spaces after it would be trimmed as trailing white space, so
    // the cell is written left-aligned and nothing follows it.
    {"PreserveRowWithoutTrailingPipeRight", Layout::Preserve, "a | b\n--|--:\nc |   d\n",
     "a | b\n--|--:\nc | d\n"},
    {"PreserveRowWithoutTrailingPipeCentre", Layout::Preserve, "a | b\n--|:-----:\nc |      d\n",
     "a | b\n--|:-----:\nc | d\n"},
    // A cell ending in a backslash never touches the pipe after it, which
    // would then be escaped.
    {"PreserveKeepsABackslashOffTheSeparator", Layout::Preserve, "|a|\\ |\n|-|--|\n",
     "|a|\\ |\n|-|--|\n"},
    {"PreserveIgnoresTheGitForm", Layout::PreserveGitForm, "|a   |\n|:--:|\n", "| a  |\n|:--:|\n"},
};

class PipeTableCase : public ::testing::TestWithParam<TableCase> {};

// Both checks use EXPECT_EQ, so a wrong first layout is still tried for stability and one run
// reports both failures.
TEST_P(PipeTableCase, LaysOutAndIsStable) {
    const TableCase& c = GetParam();
    const FormatOptions options = options_for(c.layout);
    const std::string once = format_pipe_table(c.input, options);
    EXPECT_EQ(once, c.expected);
    // The output is fed back under the same options; a layout that kept shifting padding or marks
    // would make a file change on every run.
    EXPECT_EQ(format_pipe_table(once, options), once) << "a second layout changes the table";
}

// ValuesIn copies the cases, and the lambda replaces the default numeric suffix with the case
// name, so a failure can be found and filtered by name.
INSTANTIATE_TEST_SUITE_P(Tables, PipeTableCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TableCase>& info) {
                             return std::string(info.param.name);
                         });

// Copies each range out as a string, so the result doesn't depend on how long the line lives.
// Nothing is trimmed, which lets the tests see just where a range begins and ends.
std::vector<std::string> cells_of(std::string_view line) {
    std::vector<std::string> cells;
    for (const CellRange& range : split_pipe_row(line)) {
        // Offsets count from the start of the whole line, indentation included, and end is
        // exclusive: in "  | a | b |" the first cell runs from 3 to 6, giving " a ". A start past
        // the end of the line would make substr throw.
        cells.emplace_back(line.substr(range.start, range.end - range.start));
    }
    return cells;
}

// The spaces inside a cell belong to its range, but indentation, edge pipes and what follows the
// last one do not. There is at least one cell even for an empty line, so "", "|" and "||" each
// give one empty cell and "|||" gives two.
TEST(SplitPipeRow, RangesLieInsideTheLineOutsideEdgePipesAndIndentation) {
    EXPECT_EQ(cells_of("  | a | b |  \n"), (std::vector<std::string>{" a ", " b "}));
    EXPECT_EQ(cells_of("a|b"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(cells_of("|a|"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(cells_of("a|"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(cells_of("|"), (std::vector<std::string>{""}));
    EXPECT_EQ(cells_of(""), (std::vector<std::string>{""}));
    EXPECT_EQ(cells_of("||"), (std::vector<std::string>{""}));
    EXPECT_EQ(cells_of("|||"), (std::vector<std::string>{"", ""}));
    // An even run of backslashes leaves the pipe unescaped.
    EXPECT_EQ(cells_of("|a\\\\|b|"), (std::vector<std::string>{"a\\\\", "b"}));
    // Three backslashes in the text: the first two pair up and the third escapes the pipe, so the
    // row stays one cell.
    EXPECT_EQ(cells_of("|a\\\\\\|b|"), (std::vector<std::string>{"a\\\\\\|b"}));
    // The escaped last pipe is cell text, not an edge pipe, and must not be dropped.
    EXPECT_EQ(cells_of("a|b\\|"), (std::vector<std::string>{"a", "b\\|"}));
}

// A pipe inside a closed code span, a reference link or an HTML attribute is part of the cell;
// only the pipe after the construct splits.
TEST(SplitPipeRow, ConstructsHidePipes) {
    EXPECT_EQ(cells_of("|`a|b`|c|"), (std::vector<std::string>{"`a|b`", "c"}));
    EXPECT_EQ(cells_of("|[a|b][ref]|c|"), (std::vector<std::string>{"[a|b][ref]", "c"}));
    EXPECT_EQ(cells_of("|<span title=\"a|b\">x</span>|c|"),
              (std::vector<std::string>{"<span title=\"a|b\">x</span>", "c"}));
    // An unclosed opener hides nothing.
    EXPECT_EQ(cells_of("|`a|b|"), (std::vector<std::string>{"`a", "b"}));
    // Inline links are not asked for: their text and destination split.
    EXPECT_EQ(cells_of("|[a](u|v)|"), (std::vector<std::string>{"[a](u", "v)"}));
}

// Each call reads one line and moves the iterator on, so the three calls must run in this order.
// Runs of spaces shrink to one in plain text but stay inside a code span.
TEST(SplitTableRowCells, NormalisesEachCellAndStopsAtTheEnd) {
    LineIterator lines{"| a  b |`x  y`|\n\n", 0};
    EXPECT_EQ(split_table_row_cells(lines), (std::vector<std::string>{"a b", "`x  y`"}));
    // The second line is blank yet still a row, with one empty cell. Only the end of the text
    // gives nullopt, so a loop over rows doesn't stop early at a blank line.
    EXPECT_EQ(split_table_row_cells(lines), (std::vector<std::string>{""}));
    EXPECT_EQ(split_table_row_cells(lines), std::nullopt);
}

// "\r\n" goes as one terminator, but "\n\r" is two, of which just the final "\r" is removed.
TEST(TrimLineEnding, RemovesOneTerminator) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\r\n", "a"},   {"a\n", "a"}, {"a\r", "a"}, {"a\n\n", "a\n"},
        {"a\n\r", "a\n"}, {"", ""},     {"a", "a"}};
    for (const auto& [input, expected] : cases) {
        // trim_line_ending edits its argument in place and the cases are const, so each input is
        // copied first.
        std::string text = input;
        trim_line_ending(text);
        EXPECT_EQ(text, expected) << input;
    }
}

} // namespace
} // namespace core_wrap_table_pipe_table_test
} // namespace tovrin

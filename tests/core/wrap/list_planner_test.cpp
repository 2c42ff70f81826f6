// The list planner: markers normalised, task boxes, continuation lines inside
// and outside the allowed window, further paragraphs, quotes inside items,
// nested regions and fences, and every shape that leaves the list as read.
// Each case is planned, executed and rendered.
#include "core/wrap/list_planner.h"
#include "support/planned_text.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_list_planner_test {
namespace {

constexpr WrapMode kNone{WrapKind::None, 0};
constexpr WrapMode kColumn72{WrapKind::Column, 72};
WrapMode column(std::uint64_t width) {
    return WrapMode{WrapKind::Column, width};
}

// The rendered list, or nothing when it is written as read.
std::optional<std::string> rendered(std::string_view text, WrapMode mode,
                                    const ListFollower& follower = {}) {
    WrapPlan plan = plan_list_block(text, follower);
    return testing::planned_text(plan, text, mode);
}

struct Case {
    const char* name;
    std::string_view input;
    WrapMode mode;
    std::optional<std::string_view> output; // nothing: written as read
    ListFollower follower{};                // what follows the block
};

ListFollower after_blank_line(std::size_t indent) {
    return ListFollower{indent, false, std::nullopt};
}

TEST(ListPlannerTest, RendersItemsOrLeavesTheListAsRead) {
    const std::vector<Case> cases{
        {"bullets become dashes", "* one\n  two\n* three\n", kColumn72, "- one two\n- three\n"},
        // Different bullets make different lists, which one bullet would join.
        {"sibling bullets differ", "* a\n* b\n- c\n", kColumn72, std::nullopt},
        {"plus after dash", "- a\n+ b\n", kColumn72, std::nullopt},
        {"sibling left of the text differs", " * a\n- b\n", kColumn72, std::nullopt},
        {"nested bullets differ", "- a\n  * b\n  - c\n", kColumn72, std::nullopt},
        // Each nested list is a document of its own and gets the usual marker.
        {"nested lists under two items may differ", "- a\n  * b\n- c\n  + d\n", kColumn72,
         "- a\n  - b\n- c\n  - d\n"},
        {"bullet and number side by side", "- a\n1. b\n", kColumn72, "- a\n1. b\n"},
        // An indented item left of the text before it is an item, not a nested block.
        {"indented first item continued short of its text", " * d\n  (e).\n", kColumn72,
         " - d (e).\n"},
        {"sibling indented by one space", "* a\n * b\n", kColumn72, "- a\n - b\n"},
        {"ordered markers kept", "1) a\n   b\n10) c\n", kColumn72, "1) a b\n10) c\n"},
        {"wide ordered marker indents four", "10) aaa bbb ccc\n", column(12),
         "10) aaa bbb\n    ccc\n"},
        {"letter and roman markers kept", "b. x\n(iv) y\n", kColumn72, "b. x\n(iv) y\n"},
        {"task box joins its continuation", "- [x] done and\n      more\n", kColumn72,
         "- [x] done and more\n"},
        {"task continuation short of the box", "- [x] done and\n  more\n", kColumn72, std::nullopt},
        // The blank after an empty box is what makes it a box; written, the
        // line would lose it and the box become the text "[ ]".
        {"empty task box", "- [ ] \n- b\n", kColumn72, std::nullopt},
        {"empty task box before a TAB", "* [x]\t\n* b\n", kColumn72, std::nullopt},
        {"task box continued behind six spaces", "* [ ] aaa bbb ccc\n", column(14),
         "- [ ] aaa bbb\n      ccc\n"},
        {"spaces after the marker shrink", "-   a\n    b\n", kColumn72, "- a b\n"},
        // Lines left of the item's text only go on with its paragraph (lazy
        // lines): they are written inside the item.
        {"lazy continuation", "- a\nb\n", kColumn72, "- a b\n"},
        {"lazy lines of a further paragraph", "1. a\n\n   b\nc\n d\n", kColumn72,
         "1. a\n\n   b c d\n"},
        {"lazy line after an empty item", "-\n b\n", kColumn72, std::nullopt},
        {"lazy line after a quote in the item", "- a\n  > q\nb\n", kColumn72, std::nullopt},
        {"lazy line opening a block", "- a\n# b\n", kColumn72, std::nullopt},
        {"continuation four beyond the prefix", "- a\n      b\n", kColumn72, std::nullopt},
        {"continuation within the window", "- a\n     b\n", kColumn72, "- a b\n"},
        {"second paragraph of an item", "- a\n\n  bbb ccc\n", column(7), "- a\n\n  bbb\n  ccc\n"},
        {"blank line between items", "- a\n\n- b\n", kColumn72, "- a\n\n- b\n"},
        {"unindented text after a blank line", "- a\n\nb\n", kColumn72, std::nullopt},
        {"trailing blank lines kept", "- a\n\n \n", kColumn72, "- a\n\n \n"},
        {"leading blank line copied", "\n- a\n", kColumn72, "\n- a\n"},
        {"empty item", "-\n- b\n", kColumn72, "-\n- b\n"},
        {"no marker at all", "text\n", kColumn72, std::nullopt},
        {"line breaks kept under none", "* a\n  b\n", kNone, "- a b\n"},
        {"crlf", "* a\r\n  b\r\n* c\r\n", kColumn72, "- a b\r\n- c\r\n"},
        {"quote inside an item", "- a\n  > q\n  > r\n", kColumn72, "- a\n  > q r\n"},
        {"quote one space too deep", "- a\n   > q\n", kColumn72, std::nullopt},
        {"text after a quote in the item", "- a\n  > q\n  more\n", kColumn72, std::nullopt},
        {"paragraph after a quote in the item", "- a\n  > q\n\n  more\n", kColumn72, std::nullopt},
        {"item after a quote", "- a\n  > q\n\n- b\n", kColumn72, "- a\n  > q\n\n- b\n"},
        {"item text opening a heading", "- # h\n  more\n", kColumn72, std::nullopt},
        // A line at the item's text that opens a block is not item text.
        {"rule in an item", "- a\n  ***\n", kColumn72, std::nullopt},
        {"heading in an item", "- a\n  # h\n", kColumn72, std::nullopt},
        {"html in an item", "- a\n  <div>\n", kColumn72, std::nullopt},
        {"dash rule after item text", "- a\n  b\n  ---\n", kColumn72, std::nullopt},
        {"rule in a numbered item", "1. a\n   ***\n", kColumn72, std::nullopt},
        {"setext underline under a further paragraph", "- a\n\n  b\n  ===\n", kColumn72,
         std::nullopt},
        {"heading one space past the text", "- a\n   # h\n", kColumn72, std::nullopt},
        {"further paragraph opening a quote", "- a\n\n  > q\n", kColumn72, std::nullopt},
        {"empty task box", "+ [ ]\n+ b\n", kColumn72, "- [ ]\n- b\n"},
        {"box needs whitespace after it", "- [x]y z\n", kColumn72, "- [x]y z\n"},
        {"nested list as a document", "- a\n  - b\n  - c\n- d\n", kColumn72,
         "- a\n  - b\n  - c\n- d\n"},
        {"fence ends only at an indented fence", "- code:\n  ~~~\n  x\n ~~~\n  ~~~\n", kColumn72,
         std::nullopt},
        {"fenced region with a blank line", "- code:\n  ```\n  x\n\n  ```\n- next\n", kColumn72,
         "- code:\n  ```\n  x\n\n  ```\n- next\n"},
        {"unclosed fence runs to the end", "- a\n  ~~~~\n  ~~~\n", kColumn72,
         "- a\n  ~~~~\n  ~~~\n"},
        // Lines after a blank line inside a fence are code, even a marker line.
        {"marker line after a blank line in a fence",
         "3. Update.\n   ```text\n   a\n\n   - aaa bbb ccc ddd\n   ```\n4. eee fff\n", column(12),
         "3. Update.\n   ```text\n   a\n\n   - aaa bbb ccc ddd\n   ```\n4. eee fff\n"},
        // An unclosed fence keeps the rest of the list as read.
        {"unclosed fence before a later item",
         "3. Update.\n   ```text\n\n   - aaa bbb ccc ddd\n4. eee fff ggg\n", column(12),
         std::nullopt},
        {"nested block less indented than its start", "- a\n    - b\n   c\n", kColumn72,
         std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rendered(c.input, c.mode), c.output) << c.name;
    }
}

// An item written with one space after its marker starts its content further
// left. Whatever belongs to the item moves along; a line that the new column
// would take into the item, or out of it, leaves the item (or the list) as
// read. Every output is planned again and must come back unchanged.
TEST(ListPlannerTest, ItemsKeepTheLinesThatBelongToThem) {
    const std::vector<Case> cases{
        // Paragraphs and nested blocks move with the content column.
        {"further paragraph moves left", "1.  a\n\n    b\n", kColumn72, "1. a\n\n   b\n"},
        {"nested list moves left", "-    a\n      - b\n", kColumn72, "- a\n   - b\n"},
        {"fence moves left", "-   a\n\n    ```\n    x\n     y\n    ```\n-   b\n", kColumn72,
         "- a\n\n  ```\n  x\n   y\n  ```\n- b\n"},
        {"tab after the marker", "-\tfoo\n\n    bar\n", kColumn72, "- foo\n\n  bar\n"},
        // Four columns past the content column a line is code, not a block
        // of the item; left of it, it is no part of the item.
        {"nested marker four columns in", "- a\n\n      * b\n", kColumn72, std::nullopt},
        {"nested table left of the content", "-   a\n  | x |\n", kColumn72, std::nullopt},
        {"further paragraph left of the content", "-\tfoo\n\n  bar\n", kColumn72, std::nullopt},
        {"item text five columns after the marker", "-      code\n", kColumn72, std::nullopt},
        // A task box is content: later paragraphs stand at the marker's
        // content column, and six spaces in is code.
        {"task item with a further paragraph", "- [ ] a\n\n  b\n", kColumn72, "- [ ] a\n\n  b\n"},
        {"code under a task item", "- [ ] a\n\n      b\n      c\n", kColumn72, std::nullopt},
        {"quote under a task item", "- [x] a\n  > q\n", kColumn72, "- [x] a\n  > q\n"},
        {"quote at the box's width", "- [x] a\n      > q\n", kColumn72, std::nullopt},
        // A quote left of the content column as read is no part of the item.
        {"quote left of a wide item", "-   a\n  > q\n", kColumn72, std::nullopt},
        // Siblings stay left of the content column written before them.
        {"sibling right of the new column", "+  a\n  +  b\n", kColumn72, "- a\n- b\n"},
        {"sibling left of the new column", "1.  a\n 2.  b\n", kColumn72, "1. a\n 2. b\n"},
        {"marker four spaces in", "-    a\n    - b\n", kColumn72, std::nullopt},
        {"tab before a sibling", " * a\n\t* b\n", kColumn72, std::nullopt},
        // What follows the block: the last item keeps its column when the
        // line after it would otherwise join it.
        {"following line joins the moved item", "-    foo\n", kColumn72, "-    foo\n",
         after_blank_line(2)},
        {"following code joins the moved item", " -    one\n", kColumn72, " -    one\n",
         after_blank_line(5)},
        {"only the last item keeps its column", "-   a\n-   b\n", kColumn72, "- a\n-   b\n",
         after_blank_line(2)},
        {"following line left of both columns", "-    foo\n", kColumn72, "- foo\n",
         after_blank_line(1)},
        {"following line after a lazy line", "  1.  A paragraph\n", kColumn72,
         "  1.  A paragraph\n", ListFollower{10, true, 0}},
        {"following line inside the item", "- a\n", kColumn72, "- a\n", after_blank_line(2)},
        {"following line left of a nested list", "- a\n  - b\n", kColumn72, "- a\n  - b\n",
         after_blank_line(2)},
        {"following line where a nested list may move", "- a\n  -   b\n", kColumn72, std::nullopt,
         after_blank_line(4)},
        {"moved sibling cannot keep its column", "+  a\n  +  b\n", kColumn72, std::nullopt,
         after_blank_line(2)},
        // A hard break before a line that continues the item lazily.
        {"hard break before a lazy line", "- a  \n", kColumn72, std::nullopt,
         ListFollower{std::nullopt, true, 0}},
        // A line right under the list that it leaves out (TAB-indented),
        // lazy text of its last item, which a narrower item would take in.
        {"lazy line at the narrowed content column", "  *  a\n", kColumn72, "  -  a\n",
         ListFollower{std::nullopt, true, 4}},
        {"lazy line left of the narrowed content column", "  *  a\n", kColumn72, "  - a\n",
         ListFollower{std::nullopt, true, 3}},
        {"hard break at the end of the list", "- a  \n", kColumn72, "- a\n"},
        // A line a reader may take for text ("|b" with no table under it)
        // keeps the break before it.
        {"hard break before a nested block start", "- a  \n  |b\n", kColumn72, std::nullopt},
        // "- --" is a thematic break once re-filled so.
        {"hyphens after a bullet", "* -- End option parsing\n* two\n", kColumn72, std::nullopt},
        {"hyphens alone after a bullet", "+ --\n", kColumn72, std::nullopt},
        {"hyphens after a number", "1. -- x\n", column(4), "1. --\n   x\n"},
        {"hyphens after a task box", "- [ ] --\n", kColumn72, "- [ ] --\n"},
        // Markers only pandoc reads: to the others, four columns after a
        // blank line is code.
        {"further paragraph of a roman item", "(ii) foo\n\n     b\n     c\n", kColumn72,
         std::nullopt},
        {"further paragraph of a letter item", "a. foo\n\n   b\n   c\n", kColumn72,
         "a. foo\n\n   b c\n"},
        {"numbered examples", "(@) a\n    b\n(@good) c\n", kColumn72, "(@) a b\n(@good) c\n"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> out = rendered(c.input, c.mode, c.follower);
        EXPECT_EQ(out, c.output) << c.name;
        if (out) {
            EXPECT_EQ(rendered(*out, c.mode, c.follower).value_or(*out), *out) << c.name;
        }
    }
}

// A continuation line that would open a block once re-filled is never
// written at a line start; the words are moved or the list stays as read.
TEST(ListPlannerTest, ContinuationLinesNeverStartABlock) {
    const std::string_view text = "- aaa bbb # c\n";
    std::size_t planned = 0;
    for (std::uint64_t width = 4; width < 16; ++width) {
        const std::optional<std::string> out = rendered(text, column(width));
        if (out) {
            ++planned;
            EXPECT_EQ(out->find("\n  #"), std::string::npos) << width << ": " << *out;
        }
    }
    EXPECT_GT(planned, 0U);
    EXPECT_EQ(rendered(text, column(9)), "- aaa\n  bbb # c\n");
}

// Letters, roman numerals, "(x)" and example markers open items for pandoc
// only. Where CommonMark reads the list they are text: item text that starts
// with one, and a line right under text that does, go on with the paragraph;
// a list that opens with one is text to CommonMark and stays as read when a
// marker CommonMark reads stands in it.
TEST(ListPlannerTest, PandocOnlyMarkersAreTextWhereCommonMarkReads) {
    struct ReaderCase {
        const char* name;
        std::string_view input;
        std::optional<std::string_view> commonmark;
        std::optional<std::string_view> pandoc;
    };
    const std::vector<ReaderCase> cases{
        {"item text opening with a letter marker", "* a) x\n* b) y\n", "- a) x\n- b) y\n",
         std::nullopt},
        {"item text opening with a roman numeral", "- iv. x\n", "- iv. x\n", std::nullopt},
        {"item text opening with an example marker", "- (@) x\n", "- (@) x\n", std::nullopt},
        {"letter line under item text", "1. a\n   b. c\n2. d\n", "1. a b. c\n2. d\n",
         "1. a\n   b. c\n2. d\n"},
        {"parenthesised line under item text, left of its column", "10. a\n  (c) d\n",
         "10. a (c) d\n", "10. a\n  (c) d\n"},
        {"letter list after a blank line is a nested block", "1. a\n\n   b. c\n      d\n",
         "1. a\n\n   b. c d\n", "1. a\n\n   b. c d\n"},
        {"letter list alone", "a. x\n   y\nb. z\n", "a. x y\nb. z\n", "a. x y\nb. z\n"},
        {"letter list holding an empty bullet", "(x) (x)\n *  \n", std::nullopt, "(x) (x)\n -\n"},
        {"letter list holding a number", "a. x\n   1. y\n", std::nullopt, "a. x\n   1. y\n"},
    };
    for (const ReaderCase& c : cases) {
        for (const ListReader reader : {ListReader::CommonMark, ListReader::Pandoc}) {
            WrapPlan plan = plan_list_block(c.input, {}, reader);
            const std::optional<std::string> out = testing::planned_text(plan, c.input, kColumn72);
            EXPECT_EQ(out, reader == ListReader::CommonMark ? c.commonmark : c.pandoc)
                << c.name << (reader == ListReader::CommonMark ? " (CommonMark)" : " (pandoc)");
        }
    }
}

TEST(ListPlannerTest, NestedRegionShape) {
    const std::string_view text = "* a\n  - b\n\n  - c\n* d\n";
    // The nested list goes on past the blank line to its second item: both
    // are one region, written as one document.
    const WrapPlan plan = plan_list_block(text);
    ASSERT_EQ(plan.form, WrapPlanForm::SegmentSequence);
    std::vector<PlanSegmentKind> kinds;
    for (const PlanSegment& segment : plan.segments) {
        kinds.push_back(segment.kind);
    }
    const std::vector<PlanSegmentKind> expected{
        PlanSegmentKind::Paragraph, PlanSegmentKind::NestedDocument, PlanSegmentKind::Paragraph};
    EXPECT_EQ(kinds, expected);
    ASSERT_NE(plan.segments[1].nested_document, nullptr);
    const NestedDocumentSegment& nested = *plan.segments[1].nested_document;
    EXPECT_EQ(nested.source->text, "- b\n\n- c\n");
    EXPECT_EQ(nested.line_prefix.kind, NestedLinePrefixKind::Indent);
    EXPECT_EQ(nested.line_prefix.width, 2U);
    EXPECT_EQ(nested.indent, 2U);
    EXPECT_EQ(plan.segments[0].first_prefix.text(text), "- ");
    EXPECT_EQ(plan.segments[0].continuation_prefix.text(text), "  ");
}

TEST(ListPlannerTest, QuoteInsideAnItemIsANestedPlanOverItsSlice) {
    const std::string_view text = "- a\n  > q\n  > r\n- b\n";
    const WrapPlan plan = plan_list_block(text);
    ASSERT_EQ(plan.form, WrapPlanForm::SegmentSequence);
    ASSERT_EQ(plan.segments.size(), 3U);
    EXPECT_EQ(plan.segments[1].kind, PlanSegmentKind::NestedPlan);
    EXPECT_EQ(plan.segments[1].text.text(text), "  > q\n  > r\n");
    ASSERT_NE(plan.segments[1].plan, nullptr);
    EXPECT_EQ(plan.segments[1].plan->form, WrapPlanForm::Fallback);
    EXPECT_EQ(rendered(text, kColumn72), "- a\n  > q r\n- b\n");
}

// Deep nesting is cut out in one region without recursion: the planner
// stays linear and never overflows the stack.
TEST(ListPlannerTest, DeeplyNestedListIsOneRegion) {
    constexpr std::size_t kLevels = 300;
    std::string text;
    for (std::size_t level = 0; level < kLevels; ++level) {
        text += std::string(level * 2, ' ') + "- a\n";
    }
    const WrapPlan plan = plan_list_block(text);
    ASSERT_EQ(plan.form, WrapPlanForm::SegmentSequence);
    ASSERT_EQ(plan.segments.size(), 2U);
    EXPECT_EQ(plan.segments[1].kind, PlanSegmentKind::NestedDocument);
    EXPECT_EQ(plan.segments[1].nested_document->source->text.size(),
              text.size() - 4 - 2 * (kLevels - 1));
    EXPECT_EQ(rendered(text, kColumn72), text);
}

} // namespace
} // namespace core_wrap_list_planner_test
} // namespace tovrin

// The definition-list planner: terms copied without trailing whitespace,
// definitions re-filled behind ":" or "~" and indented continuation, the
// lines that end a definition, and lines that only look like definitions.
#include "core/document_kind.h"
#include "core/options.h"
#include "core/pipeline.h"
#include "core/wrap/definition_planner.h"
#include "support/planned_text.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_definition_planner_test {
namespace {

constexpr WrapMode kColumn72{WrapKind::Column, 72};
WrapMode column(std::uint64_t width) {
    return WrapMode{WrapKind::Column, width};
}

std::optional<std::string> rendered(std::string_view text, WrapMode mode) {
    WrapPlan plan = plan_definition_list(text);
    return testing::planned_text(plan, text, mode);
}

struct Case {
    const char* name;
    std::string_view input;
    WrapMode mode;
    std::string_view output;
};

TEST(DefinitionPlannerTest, RendersTermsAndDefinitions) {
    const std::vector<Case> cases{
        {"definition with continuation", "Term\n: A definition\n    that continues\n", kColumn72,
         "Term\n: A definition that continues\n"},
        {"re-filled behind two spaces", "Term\n: aaa bbb ccc\n", column(9),
         "Term\n: aaa bbb\n  ccc\n"},
        {"tilde marker", "Term\n~ x\n", kColumn72, "Term\n~ x\n"},
        {"spaces after the marker dropped", "Term\n:   x\n    y\n", kColumn72, "Term\n: x y\n"},
        {"indented marker", "Term\n  : aaa bbb ccc\n", column(11), "Term\n  : aaa bbb\n    ccc\n"},
        // A line behind two spaces (as the definition's lines are written)
        // continues it lazily; one behind fewer, or a term, does not.
        {"two-space line continues it", "Term\n: a\n  b  \n", kColumn72, "Term\n: a b\n"},
        {"one-space line ends it", "Term\n: a\n b\n", kColumn72, "Term\n: a\n b\n"},
        {"term after a definition", "T\n: a\n  U\n: b\n", kColumn72, "T\n: a\n  U\n: b\n"},
        {"lazy line opening a list", "T\n: a\n  - b\n", kColumn72, "T\n: a\n  - b\n"},
        {"lazy marker alone before blanks goes on with it", "T\n: a\n  1. \n", kColumn72,
         "T\n: a 1.\n"},
        {"two definitions", "Term\n: a\n: b\n", kColumn72, "Term\n: a\n: b\n"},
        {"term trailing blanks", "Term \t\n: a\n", kColumn72, "Term\n: a\n"},
        {"marker without whitespace", "Term \n:x  \n", kColumn72, "Term\n:x\n"},
        {"four spaces before the marker", "Term\n    : x  \n", kColumn72, "Term\n    : x\n"},
        {"blank line ends it", "Term\n: a\n\n    b\n", kColumn72, "Term\n: a\n\n    b\n"},
        {"crlf", "Term \r\n: a\r\n    b\r\n", kColumn72, "Term\r\n: a b\r\n"},
        {"no final break gets the newline", "Term\n: a", kColumn72, "Term\n: a\n"},
        {"marker alone", "Term\n:\n", kColumn72, "Term\n:\n"},
        {"definition opening a heading", "Term\n: # h  \n    more\n", column(20),
         "Term\n: # h  \n    more\n"},
        {"tab continuation", "Term\n: a\n\t\t\t\tb\n", kColumn72, "Term\n: a b\n"},
        // An empty list item, with or without blanks after its marker.
        {"definition opening with a lone list marker", "d\n~  2.\n", column(40), "d\n~  2.\n"},
        {"definition opening with a lone marker and a blank", "d\n~  2. \n", column(40),
         "d\n~  2. \n"},
        // To a reader without definition lists the whole list is one
        // paragraph: a hard break (two spaces) into the next line stays, on a
        // term and on a definition's last line, which is then copied.
        {"term breaking into its definition", "Term   \n: a\n", kColumn72, "Term   \n: a\n"},
        {"definition breaking into a lazy line", "T\n: a  \n  b\n", kColumn72, "T\n: a \\\n  b\n"},
        {"definition breaking into the next one", "T\n: aaa bbb  \n: c\n", column(5),
         "T\n: aaa bbb  \n: c\n"},
        {"definition breaking into a term", "T\n: a  \n    b  \nU\n: c\n", kColumn72,
         "T\n: a  \n    b  \nU\n: c\n"},
        {"break before a blank line dropped", "T\n: a  \n\nU  \n: b  \n", kColumn72,
         "T\n: a\n\nU  \n: b\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rendered(c.input, c.mode), std::optional<std::string>(std::string(c.output)))
            << c.name;
    }
}

TEST(DefinitionPlannerTest, PlanShape) {
    const std::string_view text = "Term \t\n: a\n    b\n";
    const WrapPlan plan = plan_definition_list(text);
    ASSERT_EQ(plan.form, WrapPlanForm::SegmentSequence);
    ASSERT_EQ(plan.segments.size(), 3U);
    EXPECT_EQ(plan.segments[0].kind, PlanSegmentKind::VerbatimText);
    EXPECT_EQ(plan.segments[0].text.text(text), "Term");
    EXPECT_FALSE(plan.segments[0].text.is_owned());
    EXPECT_EQ(plan.segments[1].text.text(text), "\n");
    const PlanSegment& definition = plan.segments[2];
    EXPECT_EQ(definition.kind, PlanSegmentKind::Paragraph);
    EXPECT_EQ(definition.first_prefix.text(text), ": ");
    EXPECT_EQ(definition.continuation_prefix.text(text), "  ");
    EXPECT_EQ(definition.line_ending, "\n");
}

// A continuation line is cut at most at the column where the definition's
// text began, and never inside a character.
TEST(DefinitionPlannerTest, ContinuationCutStaysOnACharacter) {
    // "\u00a0" (two bytes) stands where the cut would fall.
    const std::string_view text = "T\n:   x\n  \xc2\xa0 y\n";
    EXPECT_EQ(rendered(text, kColumn72), "T\n: x y\n");
}

// An empty definition written with whitespace after its marker is a
// definition only through that whitespace, which would be trimmed from the
// line's end: the list is kept as read (whitespace included), and so formats
// the same again. A marker alone on its line is planned as before.
TEST(DefinitionPlannerTest, EmptyDefinitionKeepsTheListAsRead) {
    for (const std::string_view text :
         {"Term\n: \n", ">a\n: \n", "Term\n:\t\n: b\n", "Term\n:   \n    Definition\n"}) {
        EXPECT_EQ(plan_definition_list(text).form, WrapPlanForm::NoPlan) << text;
        for (const char* path : {"doc.md", "doc.qmd"}) {
            const DocumentKind kind = document_kind_for_path(path);
            const auto once = format_document(path, std::string(text), kind, FormatOptions{},
                                              default_config(), RunOptions{});
            ASSERT_TRUE(once.has_value()) << text;
            EXPECT_EQ(once->output, text) << path;
        }
    }
    EXPECT_EQ(rendered("Term\n:\n", kColumn72), "Term\n:\n");
}

} // namespace
} // namespace core_wrap_definition_planner_test
} // namespace tovrin

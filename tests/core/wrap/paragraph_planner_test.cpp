// The paragraph planner: the plan shape of plain paragraphs, and footnote
// definitions written through the executor under the footnote setting and
// the wrap modes, including the definitions that are copied as read.
#include "core/markdown/embedded_markdown.h"
#include "core/wrap/executor.h"
#include "core/wrap/paragraph_planner.h"
#include "core/wrap_mode.h"
#include "support/wrap_result_text.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_paragraph_planner_test {
namespace {

using testing::wrap_result_text;

constexpr WrapMode kNone{WrapKind::None, 0};
constexpr WrapMode kParagraph{WrapKind::Paragraph, 0};
WrapMode column(std::uint64_t width) {
    return WrapMode{WrapKind::Column, width};
}

// The block as written, or nothing when it is written as read.
std::optional<std::string> written(std::string_view text, WrapMode mode,
                                   bool format_footnotes = true) {
    WrapPlan plan = plan_paragraph(text);
    FormatOptions options;
    options.wrap = mode;
    options.format_footnotes = format_footnotes;
    options.preserve_footnotes = !format_footnotes;
    const std::optional<WrapResult> result =
        wrap_markdown_paragraph(plan, text, options, {}, 0, &format_embedded_markdown);
    if (!result) {
        return std::nullopt;
    }
    return wrap_result_text(*result, text);
}

TEST(PlanParagraph, PlainParagraphIsOneUnprefixedPlainSegment) {
    struct Case {
        std::string_view text;
        std::string_view body;
        std::string_view ending;
        bool single_line;
    };
    const std::vector<Case> cases{
        {"one two\n", "one two", "\n", true},
        {"one\ntwo\n", "one\ntwo", "\n", false},
        {"one\r\ntwo\r\n", "one\r\ntwo", "\r\n", false},
        {"one\rtwo", "one\rtwo", "", false},
        {"last line", "last line", "", true},
        // Indented by four spaces, a label is no footnote definition.
        {"    [^1]: indented\n", "    [^1]: indented", "\n", true},
        {"[x]: /url\n", "[x]: /url", "\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const WrapPlan plan = plan_paragraph(c.text);
        ASSERT_EQ(plan.form, WrapPlanForm::SegmentSequence);
        ASSERT_EQ(plan.segments.size(), 1U);
        const PlanSegment& segment = plan.segments[0];
        EXPECT_EQ(segment.kind, PlanSegmentKind::Paragraph);
        EXPECT_EQ(segment.text.text(c.text), c.body);
        EXPECT_EQ(segment.first_prefix.text(c.text), "");
        EXPECT_EQ(segment.continuation_prefix.text(c.text), "");
        EXPECT_EQ(segment.line_ending, c.ending);
        EXPECT_TRUE(segment.plain_paragraph);
        EXPECT_FALSE(segment.force_line_ending);
        EXPECT_FALSE(segment.keep_line_breaks);
        EXPECT_FALSE(plan.trim_final_newline);
        EXPECT_EQ(plan.paragraph_single_line, c.single_line);
    }
}

TEST(PlanParagraph, FootnoteDefinitionIsAChoiceOnTheFootnoteSetting) {
    const std::string_view text = "[^1]: A short note.\n";
    const WrapPlan plan = plan_paragraph(text);
    ASSERT_EQ(plan.form, WrapPlanForm::Choice);
    EXPECT_EQ(plan.selector, ChoiceSelector::FootnotesFormatted);
    const WrapPlan& formatted = plan.alternatives->first;
    ASSERT_EQ(formatted.form, WrapPlanForm::SegmentSequence);
    ASSERT_EQ(formatted.segments.size(), 1U);
    EXPECT_EQ(formatted.segments[0].first_prefix.text(text), "[^1]: ");
    EXPECT_EQ(formatted.segments[0].continuation_prefix.text(text), "  ");
    const WrapPlan& as_read = plan.alternatives->second;
    ASSERT_EQ(as_read.segments.size(), 1U);
    EXPECT_EQ(as_read.segments[0].kind, PlanSegmentKind::VerbatimText);
    EXPECT_EQ(as_read.segments[0].text.text(text), text);
}

TEST(PlanParagraph, MultiBlockDefinitionNestsItsBodyBelowTheLabel) {
    struct Case {
        std::string_view text;
        std::string_view label;
        std::string_view nested;
        std::uint64_t indent;
    };
    const std::vector<Case> cases{
        {"[^1]: First.\n\n    Second.\n", "[^1]:", "First.\n\nSecond.\n", 4},
        // A label alone on its line leaves the empty first text out.
        {"[^1]:\n    First.\n\n    Second.\n", "[^1]:", "First.\n\nSecond.\n", 4},
        // A list item indented by four spaces makes the body a document.
        {"[^n]: Text\n    - item\n", "[^n]:", "Text\n- item\n", 4},
        {" [^n]: Text\n\n     more\n", " [^n]:", "Text\n\nmore\n", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const WrapPlan plan = plan_paragraph(c.text);
        ASSERT_EQ(plan.form, WrapPlanForm::Choice);
        const WrapPlan& formatted = plan.alternatives->first;
        ASSERT_EQ(formatted.form, WrapPlanForm::SegmentSequence);
        ASSERT_EQ(formatted.segments.size(), 3U);
        EXPECT_EQ(formatted.segments[0].kind, PlanSegmentKind::VerbatimText);
        EXPECT_EQ(formatted.segments[0].text.text(c.text), c.label);
        EXPECT_EQ(formatted.segments[1].kind, PlanSegmentKind::LineEnding);
        EXPECT_EQ(formatted.segments[1].line_ending, "\n");
        ASSERT_EQ(formatted.segments[2].kind, PlanSegmentKind::NestedDocument);
        const NestedDocumentSegment& nested = *formatted.segments[2].nested_document;
        EXPECT_EQ(nested.source->text, c.nested);
        EXPECT_EQ(nested.line_prefix.kind, NestedLinePrefixKind::IndentWithEnding);
        EXPECT_EQ(nested.line_prefix.text, std::string(c.indent, ' '));
        EXPECT_EQ(nested.indent, c.indent);
        EXPECT_FALSE(formatted.trim_final_newline);
    }
}

TEST(PlanParagraph, FootnoteDefinitionsAsWritten) {
    struct Case {
        std::string_view text;
        WrapMode mode;
        bool format_footnotes;
        std::optional<std::string> expected; // nothing: written as read
    };
    const std::vector<Case> cases{
        {"[^1]: A short note.\n", column(72), true, "[^1]: A short note.\n"},
        // Filled greedily, "-" would open the second line as a list item; a
        // word moves down with it instead.
        {"[^1]: aaaa bbbb - c\n", column(15), true, "[^1]: aaaa\n  bbbb - c\n"},
        {"[^1]: one\n  two\n", kParagraph, false, "[^1]: one\n  two\n"},
        {"[^1]: one\n  two\n", kParagraph, true, "[^1]: one two\n"},
        {"[^1]: one two three four five six\n", column(20), true,
         "[^1]: one two three\n  four five six\n"},
        {"  [^a]: text\n    more\n", kParagraph, true, "  [^a]: text more\n"},
        {"[^1]: one\r\n  two\r\n", kParagraph, true, "[^1]: one two\r\n"},
        // The last line had no break: none is added.
        {"[^1]: one\n  two", kParagraph, true, "[^1]: one two"},
        {"[^1]: First.\n\n    Second.", kParagraph, true, "[^1]:\n    First.\n\n    Second."},
        // Nested bodies are written as read below the label until nested
        // documents are formatted.
        {"[^1]: First.\n\n    Second.\n", kNone, true, "[^1]:\n    First.\n\n    Second.\n"},
        // Definitions the planner cannot follow are copied in every mode.
        {"[^1]: lazy\ncontinuation\n", kParagraph, true, std::nullopt},
        {"[^1]: one\n\n  two\n", kParagraph, true, std::nullopt},
        {"[^1]: one\n\n  two\n", kNone, true, std::nullopt},
        {"[^1] no colon\n  ]: here\n", kParagraph, true, std::nullopt},
        {"[^1]: one\n\n    two\n   three\n", kParagraph, true, std::nullopt},
        // A continuation line that opens a block is no text of the note:
        // indented less than the body, it stands after the note; indented as
        // the body (column 4 of a note indented by two), it is a block of it.
        {"[^1]: note\n  - item\n", kParagraph, true, std::nullopt},
        {"[^1]: note\n  > quote\n", column(72), true, std::nullopt},
        {"[^1]: note\n  # heading\n", kNone, true, std::nullopt},
        {"[^1]: note\n   <div>\n", kParagraph, true, std::nullopt},
        {"[^1]: note\n  ***\n", kParagraph, true, std::nullopt},
        {"[^1]: note\n  ```\n  code\n  ```\n", kParagraph, true, std::nullopt},
        {"[^1]: note\n  more\n      - item\n", kParagraph, true, std::nullopt},
        {"  [^1]: note\n    - item\n", kParagraph, true, std::nullopt},
        // Indented as code past the body, a marker is text.
        {"[^1]: note\n        - item\n", kParagraph, true, "[^1]: note - item\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(written(c.text, c.mode, c.format_footnotes), c.expected);
    }
}

// A plain paragraph keeps every hard break in every mode, and adds none; its
// output formats to itself. A paragraph it cannot write so stays as read (the
// writer keeps a break's two spaces before a line).
TEST(PlanParagraph, PlainParagraphKeepsItsHardBreaks) {
    struct Case {
        std::string_view text;
        WrapMode mode;
        std::optional<std::string> expected; // nothing: written as read
    };
    const WrapMode sentence{WrapKind::Sentence, 0};
    const std::vector<Case> cases{
        {"Install with:  \n`pip install x`\n", kNone, "Install with: \\\n`pip install x`\n"},
        {"Install with:\\\n`pip install x`\n", column(40), "Install with:\\\n`pip install x`\n"},
        // A line of only a code span between fence-like backticks would read
        // as a fence on a line of its own.
        {"Install with:  \n```pip install x```\n", kParagraph, std::nullopt},
        {"Install with:  \n```pip install x```\n", sentence, std::nullopt},
        {"Install with:  \n```pip install x```\n", column(40), std::nullopt},
        {"one two  \nthree\nfour\n", column(72), "one two \\\nthree four\n"},
        {"one two  \nthree\nfour\n", kNone, "one two \\\nthree\nfour\n"},
        // Trailing blanks that end the paragraph break nothing; a backslash
        // they follow then ends it, as it does when the output is read again.
        {"one\ntwo  \n", column(72), "one two\n"},
        {"one\nx\\  \n", column(72), "one x\\\n"},
        {"one\nx\\  \n", sentence, "one x\\\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const std::optional<std::string> once = written(c.text, c.mode);
        EXPECT_EQ(once, c.expected);
        if (once) {
            EXPECT_EQ(written(*once, c.mode), once);
        }
    }
}

} // namespace
} // namespace core_wrap_paragraph_planner_test
} // namespace tovrin

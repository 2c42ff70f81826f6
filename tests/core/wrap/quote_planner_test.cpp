// The block-quote planner: quote depths, the nested-block test, the plan
// shapes of one-level, deep, mixed and structured quotes, the quotes as
// written through the executor under the wrap modes, and quotes holding
// headings and list items formatted as parts of whole documents.
#include "core/options.h"
#include "core/pipeline.h"
#include "core/wrap/quote_planner.h"
#include "core/wrap_mode.h"
#include "support/planned_text.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_quote_planner_test {
namespace {

constexpr WrapMode kNone{WrapKind::None, 0};
constexpr WrapMode kParagraph{WrapKind::Paragraph, 0};
WrapMode column(std::uint64_t width) {
    return WrapMode{WrapKind::Column, width};
}

// The quote as written, or nothing when it is written as read.
std::optional<std::string> written(std::string_view text, WrapMode mode) {
    WrapPlan plan = plan_block_quote(text);
    return testing::planned_text(plan, text, mode);
}

TEST(QuoteDepth, CountsLevelsOfTwoOrMore) {
    struct Case {
        std::string_view line;
        std::optional<std::uint64_t> indent;
        std::uint64_t depth;
        std::string_view rest;
    };
    const std::vector<Case> cases{
        {"> > a", 0, 2, "a"},
        {">> a", 0, 2, "a"},
        {"  >>> x y", 2, 3, "x y"},
        {">  > a", 0, 2, "a"},
        {">>", 0, 2, ""},
        {"> >  two spaces", 0, 2, " two spaces"},
        {"> a", std::nullopt, 0, ""},
        {"a >> b", std::nullopt, 0, ""},
        {"    >> a", std::nullopt, 0, ""},
        {"   ", std::nullopt, 0, ""},
        {"", std::nullopt, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line));
        const std::optional<QuoteDepth> depth = quote_depth(c.line);
        ASSERT_EQ(depth.has_value(), c.indent.has_value());
        if (depth) {
            EXPECT_EQ(depth->indent, *c.indent);
            EXPECT_EQ(depth->depth, c.depth);
            EXPECT_EQ(depth->rest, c.rest);
        }
    }
}

TEST(QuoteHasNestedBlock, FindsBlankQuoteLinesAndNestedStarts) {
    struct Case {
        std::string_view text;
        bool nested;
    };
    const std::vector<Case> cases{
        {"> one\n> two\n", false},
        {"> one\n>\n> two\n", true},
        {"> one\n>   \n> two\n", true},
        {"> - a\n> - b\n", true},
        {"> ```\n> code\n> ```\n", true},
        {"> | a | b |\n", true},
        {"   > 1. first\n", true},
        {"    > - indented too far\n", false},
        {"- not a quote\n", false},
        {"> > deeper\n", false},
        // A line that opens any block is no paragraph text, at any depth,
        // and so is a blank behind deeper markers.
        {"> # Foo\n> bar\n", true},
        {"> one\n> ---\n", true},
        {"> <div>\n", true},
        {"> > # Foo\n> > bar\n", true},
        {">> 1. First.\n", true},
        {"> > a\n> >\n> > b\n", true},
        {"> > a\n> > b\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(quote_has_nested_block(c.text), c.nested);
    }
}

TEST(PlanBlockQuote, OneLevelQuoteIsOneParagraphBehindItsPrefix) {
    const std::string_view text = "  > one\n  > two\n";
    const WrapPlan plan = plan_block_quote(text);
    ASSERT_EQ(plan.form, WrapPlanForm::Fallback);
    const WrapPlan& refilled = plan.alternatives->first;
    ASSERT_EQ(refilled.form, WrapPlanForm::SegmentSequence);
    ASSERT_EQ(refilled.segments.size(), 1U);
    const PlanSegment& segment = refilled.segments[0];
    EXPECT_EQ(segment.kind, PlanSegmentKind::Paragraph);
    EXPECT_EQ(segment.text.text(text), "one\ntwo");
    EXPECT_EQ(segment.first_prefix.text(text), "  > ");
    EXPECT_EQ(segment.continuation_prefix.text(text), "  > ");
    EXPECT_FALSE(segment.keep_line_breaks);
    EXPECT_EQ(plan.alternatives->second.form, WrapPlanForm::NoPlan);
}

TEST(PlanBlockQuote, StructuredQuoteIsANestedDocument) {
    struct Case {
        std::string_view text;
        std::string_view nested;
        std::string_view indent;
    };
    const std::vector<Case> cases{
        {"> one\n>\n> two\n", "one\n\ntwo\n", ""},
        {"> - a\n> - b\n", "- a\n- b\n", ""},
        {"  >one\r\n  >\r\n  >  two\r\n", "one\r\n\r\n two\r\n", "  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const WrapPlan plan = plan_block_quote(c.text);
        ASSERT_EQ(plan.form, WrapPlanForm::Fallback);
        EXPECT_EQ(plan.alternatives->first.form, WrapPlanForm::NoPlan);
        const WrapPlan& document = plan.alternatives->second;
        ASSERT_EQ(document.form, WrapPlanForm::SegmentSequence);
        ASSERT_EQ(document.segments.size(), 1U);
        const PlanSegment& segment = document.segments[0];
        ASSERT_EQ(segment.kind, PlanSegmentKind::NestedDocument);
        EXPECT_EQ(segment.nested_document->source->text, c.nested);
        EXPECT_EQ(segment.nested_document->line_prefix.kind, NestedLinePrefixKind::QuotePrefix);
        EXPECT_EQ(segment.nested_document->line_prefix.text, c.indent);
        EXPECT_EQ(segment.nested_document->indent, c.indent.size() + 2);
    }
}

TEST(PlanBlockQuote, MixedDepthsAreNormalisedOnlyWithoutWrapping) {
    const std::string_view text = ">> one\n>>> two\n";
    const WrapPlan plan = plan_block_quote(text);
    ASSERT_EQ(plan.form, WrapPlanForm::Fallback);
    const WrapPlan& mixed = plan.alternatives->first;
    ASSERT_EQ(mixed.form, WrapPlanForm::Choice);
    EXPECT_EQ(mixed.selector, ChoiceSelector::WrapModeNone);
    EXPECT_EQ(mixed.alternatives->second.form, WrapPlanForm::NoPlan);
    const WrapPlan& lines = mixed.alternatives->first;
    ASSERT_EQ(lines.segments.size(), 2U);
    EXPECT_EQ(lines.segments[0].first_prefix.text(text), "> > ");
    EXPECT_EQ(lines.segments[1].first_prefix.text(text), "> > > ");
    EXPECT_TRUE(lines.segments[1].keep_line_breaks);
}

TEST(PlanBlockQuote, QuotesAsWritten) {
    struct Case {
        std::string_view text;
        WrapMode mode;
        std::optional<std::string> expected; // nothing: written as read
    };
    const std::vector<Case> cases{
        {"> one\n> two\n", kParagraph, "> one two\n"},
        // Filled greedily, "-" would open the second line as a list item; a
        // word moves down with it instead.
        {"> aaaa bbbb - c\n", column(11), "> aaaa\n> bbbb - c\n"},
        {"  > one\n  > two\n", kParagraph, "  > one two\n"},
        {">one\n>two\n", kParagraph, "> one two\n"},
        {"> one\r\n> two\r\n", kParagraph, "> one two\r\n"},
        {"> one two three four\n", column(12), "> one two\n> three four\n"},
        // One level keeps no line breaks, even under the mode none.
        {"> one\n> two\n", kNone, "> one two\n"},
        // Lazy continuation, uneven indentation, mixed one-level and deeper
        // lines, and an indented code block are left alone.
        {"> one\ntwo\n", kParagraph, std::nullopt},
        {"> one\n  > two\n", kParagraph, std::nullopt},
        {"> one\n> > two\n", kParagraph, std::nullopt},
        {"> one\n> > two\n", kNone, std::nullopt},
        {"    > one\n    >\n", kParagraph, std::nullopt},
        // A line that opens a block, first or later, is never joined to the
        // paragraph: the quote becomes a nested document, whose paragraphs
        // are filled on their own.
        {"> one\n> # Heading\n", kParagraph, "> one\n> # Heading\n"},
        {"> # Foo\n> bar\n> baz\n", kNone, "> # Foo\n> bar\n> baz\n"},
        {"># Foo\n>bar\n> baz\n", kParagraph, "> # Foo\n> bar baz\n"},
        {"> one\n> ---\n", kParagraph, "> ## one\n"},
        {"> > one\n> > # Heading\n", kParagraph, "> > one\n> > # Heading\n"},
        {">> one\n>> # Heading\n", kNone, "> > one\n> > # Heading\n"},
        // Not normalised as text on its own line, where the TAB that makes
        // the item code would collapse; nor written behind "> " markers, one
        // column further on, where the TAB would span other columns.
        {">>* \t* x\n", kNone, std::nullopt},
        {">* \tx\n", kParagraph, std::nullopt},
        // Behind "> " the nested text starts two columns on: a TAB among a
        // line's opening blanks and markers would reach another tab stop.
        {"> * \ta\n", kNone, std::nullopt},
        {"> > * \ta\n", kNone, std::nullopt},
        {"> # h\n> * a\tb\n", kNone, "> # h\n> - a b\n"},
        // A quote of one empty line without a line break stays a quote.
        {">", kParagraph, ">"},
        // Equal depths: one paragraph behind spaced markers.
        {"> > one\n> > two\n", kNone, "> > one\n> > two\n"},
        {"> > one\n> > two\n", kParagraph, "> > one two\n"},
        {">> one\n>> two\n", kNone, "> > one\n> > two\n"},
        {">> one\n>> two\n", kParagraph, "> > one two\n"},
        // Mixed depths: normalised line by line only under the mode none.
        {">> one\n>>> two\n", kNone, "> > one\n> > > two\n"},
        {">> one\n>>> two\n", kParagraph, std::nullopt},
        {"> > one\n> >\n> > two\n", kNone, "> > one\n> >\n> > two\n"},
        {" >> one\n>> two\n", kNone, " > > one\n> > two\n"},
        // A nested document is written as read behind its markers until
        // nested documents are formatted.
        {"> one\n>\n> two\n", kParagraph, "> one\n>\n> two\n"},
        {"> - a\n> - b\n", kParagraph, "> - a\n> - b\n"},
        // A lazy line of the item is written inside it.
        {"> - one\n> two\n", kParagraph, "> - one two\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(written(c.text, c.mode), c.expected);
    }
}

// Quotes formatted as parts of whole documents, where the nested documents
// are laid out too: what a quote holds besides paragraph text (a heading, a
// list item, a rule) keeps its own line in every mode, the paragraphs around
// it are filled, and formatting the output again changes nothing.
TEST(PlanBlockQuote, QuotesInDocumentsKeepTheirBlocks) {
    const WrapMode sentence{WrapKind::Sentence, 0};
    struct Case {
        std::string_view input;
        WrapMode mode;
        std::string_view output;
    };
    const std::vector<Case> cases{
        {"> # Foo\n> bar\n> baz\n", kNone, "> # Foo\n> bar\n> baz\n"},
        {"> # Foo\n> bar\n> baz\n", kParagraph, "> # Foo\n> bar baz\n"},
        {"> # Foo\n> bar\n> baz\n", column(40), "> # Foo\n> bar baz\n"},
        {"># Foo\n>bar\n> baz\n", kNone, "> # Foo\n> bar\n> baz\n"},
        {"># Foo\n>bar\n> baz\n", sentence, "> # Foo\n> bar baz\n"},
        // The lazy line is a paragraph of its own to the block parser.
        {"> # Foo\n> bar\nbaz\n", kNone, "> # Foo\n> bar\nbaz\n"},
        {"> # Foo\n> bar\nbaz\n", kParagraph, "> # Foo\n> bar\nbaz\n"},
        {"> > 1. First. Second.\n", sentence, "> > 1. First.\n> >    Second.\n"},
        {"> > # Foo\n> > bar\n> > baz\n", kParagraph, "> > # Foo\n> > bar baz\n"},
        {"> > # Foo\n> > bar\n> > baz\n", kNone, "> > # Foo\n> > bar\n> > baz\n"},
        {"> text\n> ***\n> more\n", kParagraph, "> text\n> ***\n> more\n"},
        {"> Title\n> ---\n> text\n", kParagraph, "> ## Title\n> text\n"},
        {"> > a\n> >\n> > b\n", kParagraph, "> > a\n> >\n> > b\n"},
        {">", kParagraph, ">\n"},
        {"> a\n>", kNone, "> a\n>\n"},
        // The filled lines of the last paragraph take the break written
        // after the quote, whatever the other lines end with.
        {":\n> # h\r> x y", column(3), ":\n> # h\r> x\r> y\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input));
        FormatOptions options;
        options.wrap = c.mode;
        const auto once = format_document("doc.md", std::string(c.input), DocumentKind::Markdown,
                                          options, default_config(), RunOptions{});
        ASSERT_TRUE(once.has_value()) << once.error().message;
        EXPECT_EQ(once->output, c.output);
        const auto twice = format_document("doc.md", once->output, DocumentKind::Markdown, options,
                                           default_config(), RunOptions{});
        ASSERT_TRUE(twice.has_value()) << twice.error().message;
        EXPECT_EQ(twice->output, once->output);
    }
}

TEST(PlanBlockQuote, DepthIsBoundedAndCountedWithoutRecursion) {
    const auto quote = [](std::size_t levels, std::string_view words) {
        const std::string markers(levels, '>');
        return markers + " one\n" + markers + " " + std::string(words) + "\n";
    };
    const auto spaced = [](std::size_t levels) {
        std::string prefix;
        for (std::size_t level = 0; level < levels; ++level) {
            prefix += "> ";
        }
        return prefix;
    };
    // At the bound the quote is still re-filled; one level deeper, and far
    // deeper, it is written as read in every mode, also where filling would
    // repeat the long prefix before every word.
    const std::string at_bound = quote(kMaxPlannedQuoteDepth, "two");
    EXPECT_EQ(written(at_bound, kParagraph), spaced(kMaxPlannedQuoteDepth) + "one two\n");
    for (const std::size_t levels : {kMaxPlannedQuoteDepth + 1, std::size_t{20000}}) {
        SCOPED_TRACE(levels);
        const std::string deep = quote(levels, "two three four five six seven");
        EXPECT_EQ(written(deep, kNone), std::nullopt);
        EXPECT_EQ(written(deep, column(72)), std::nullopt);
        const std::string mixed = quote(levels, "") + std::string(levels + 1, '>') + " x\n";
        EXPECT_EQ(written(mixed, kNone), std::nullopt);
    }
}

// An alert's marker line is never joined to the text after it, in any mode;
// that text is filled as the quote's own paragraph where it would read the
// same on its own, and the quote is written as read where it would not.
TEST(PlanBlockQuote, AlertMarkerLinesStayAsRead) {
    const WrapMode sentence{WrapKind::Sentence, 0};
    struct Case {
        std::string_view input;
        WrapMode mode;
        std::optional<std::string_view> output;
    };
    const std::vector<Case> cases{
        {"> [!NOTE]\n> one two\n> three\n", kParagraph, "> [!NOTE]\n> one two three\n"},
        {"> [!NOTE]\n> one two\n> three\n", column(12), "> [!NOTE]\n> one two\n> three\n"},
        {"> [!note]\n> One. Two.\n", sentence, "> [!note]\n> One.\n> Two.\n"},
        {"> [!NOTE]\n> one\n> two\n", kNone, "> [!NOTE]\n> one two\n"},
        {">[!TIP]+ A title\n>one\n>two\n", kParagraph, ">[!TIP]+ A title\n> one two\n"},
        {"> [!NOTE]\n>\n>\n> one\n> two\n", kParagraph, "> [!NOTE]\n>\n>\n> one two\n"},
        {"> [!NOTE]\n>\n> [!TIP]\n> one\n> two\n", kParagraph,
         "> [!NOTE]\n>\n> [!TIP]\n> one two\n"},
        {"> > [!NOTE]\n> > one\n> > two\n", kParagraph, "> > [!NOTE]\n> > one two\n"},
        // Marker lines only: nothing to fill, written as read (with the
        // blanks that end them, which pandoc may read).
        {"> [!NOTE]\n", kParagraph, std::nullopt},
        {"> [!NOTE]\n>", kParagraph, std::nullopt},
        {"> [!NOTE] e.g.  \n", kParagraph, std::nullopt},
        // Text that would read otherwise as a paragraph of its own: code, a
        // list, a link definition, an underline that makes a heading of the
        // marker and the line, a line of another depth (lazy text there).
        {"> [!NOTE]\n>     one\n> two\n", kParagraph, std::nullopt},
        {"> [!NOTE]\n> 2. one\n> two\n", kParagraph, std::nullopt},
        {"> [!NOTE]\n> - one\n", kParagraph, std::nullopt},
        {"> [!NOTE]\n> [a]: /b\n> two\n", kParagraph, std::nullopt},
        {"> [!NOTE]\n> one\n> two\n> ---\n", kParagraph, std::nullopt},
        {"> [!NOTE]\n> one\n> ===\n", kParagraph, std::nullopt},
        {"> > [!NOTE]\n> one\n> two\n", kParagraph, std::nullopt},
        // Callout names of a note tool's own.
        {"> [!my-note]\n> one\n> two\n", kParagraph, "> [!my-note]\n> one two\n"},
        {"> [!Tip_2]\n> one\n> two\n", kParagraph, "> [!Tip_2]\n> one two\n"},
        // Not a marker: a quote like any other.
        {"> [!] one\n> two\n", kParagraph, "> [!] one two\n"},
        {"> [!1] one\n> two\n", kParagraph, "> [!1] one two\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input));
        const std::optional<std::string> out = written(c.input, c.mode);
        ASSERT_EQ(out.has_value(), c.output.has_value()) << out.value_or("(as read)");
        if (out) {
            EXPECT_EQ(*out, *c.output);
            EXPECT_EQ(written(*out, c.mode), out);
        }
    }
}

// A quote of many alerts, each marker line over text or blank lines, is
// planned in one pass over its lines: the marker lines are counted in a
// loop, and the rest of the quote is planned once.
TEST(PlanBlockQuote, ManyAlertsArePlannedInOnePass) {
    std::string blanks;
    std::string texts;
    for (std::size_t index = 0; index < 50000; ++index) {
        blanks += "> [!NOTE]\n>\n";
        texts += "> [!NOTE]\n> text\n";
    }
    EXPECT_EQ(written(blanks, column(72)), std::nullopt); // as read
    // The text after the first marker line is one paragraph: later marker
    // lines are text inside it, as they are to every reader.
    const std::optional<std::string> out = written(texts, kParagraph);
    ASSERT_TRUE(out.has_value());
    EXPECT_TRUE(out->starts_with("> [!NOTE]\n> text [!NOTE] text [!NOTE] text"));
}

TEST(PlanBlockQuote, EmptyQuoteHasNoPlan) {
    const WrapPlan plan = plan_block_quote("");
    ASSERT_EQ(plan.form, WrapPlanForm::Fallback);
    EXPECT_EQ(plan.alternatives->first.form, WrapPlanForm::NoPlan);
    EXPECT_EQ(plan.alternatives->second.form, WrapPlanForm::NoPlan);
}

} // namespace
} // namespace core_wrap_quote_planner_test
} // namespace tovrin

/*
 * Checks how wrap plans are built, extended and nested. The plan_push functions and
 * plan_append_draft add segments to plans of the form SegmentSequence and refuse other forms,
 * while choice and fallback plans own two alternative plans. build_segment turns line pieces into
 * one paragraph segment or, when the text is blank, into the prefix's marker and a line ending.
 * Segment texts are fragments that may point into the source, so reading one back takes the same
 * source it was made from.
 */
#include "core/document/wrap_plan.h"
#include "support/internal_error_matchers.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_plan_test {
namespace {

TEST(NewParagraphPlan, HoldsOneParagraphWithFragmentsOfTheSourceText) {
    const std::string source = "> alpha\n> beta\n";
    const std::string_view view = source;
    // substr(2, 5) is "alpha" and substr(0, 2) is "> ", both views into source. The continuation
    // prefix has the same characters as the first one but comes from a separate literal, so
    // ownership depends on where a view points and not on what it says.
    const WrapPlan plan = new_paragraph_plan(view, view.substr(2, 5), view.substr(0, 2), "> ", "\n",
                                             true, true, false);
    ASSERT_EQ(plan.form, WrapPlanForm::SegmentSequence);
    EXPECT_FALSE(plan.trim_final_newline);
    EXPECT_FALSE(plan.paragraph_single_line.has_value());
    ASSERT_EQ(plan.segments.size(), 1u);
    const PlanSegment& segment = plan.segments[0];
    EXPECT_EQ(segment.kind, PlanSegmentKind::Paragraph);
    // Slices of the source are spans of it; other text is an owned copy.
    EXPECT_FALSE(segment.text.is_owned());
    EXPECT_EQ(segment.text.text(view), "alpha");
    EXPECT_FALSE(segment.first_prefix.is_owned());
    EXPECT_EQ(segment.first_prefix.text(view), "> ");
    EXPECT_TRUE(segment.continuation_prefix.is_owned());
    EXPECT_EQ(segment.continuation_prefix.text(view), "> ");
    EXPECT_EQ(segment.line_ending, "\n");
    EXPECT_TRUE(segment.force_line_ending);
    EXPECT_TRUE(segment.keep_line_breaks);
    EXPECT_FALSE(segment.plain_paragraph);
    // Building the plan does not work out the protected spans; the status records that this is
    // still to be done.
    EXPECT_EQ(segment.protected_spans.status, ProtectedSpansStatus::NotFilled);
}

TEST(NewParagraphPlan, AcceptsOnlyTheFourLineEndings) {
    // The empty string is a valid ending too: it stands for a paragraph with no line break after
    // it.
    for (const std::string_view ending : {"", "\n", "\r\n", "\r"}) {
        const WrapPlan plan = new_paragraph_plan("x", "x", "", "", ending, false, false, true);
        EXPECT_EQ(plan.segments.at(0).line_ending, ending);
    }
    // "\n\r" and "\n\n" are made of valid characters only, so the ending has to be compared as a
    // whole and not character by character.
    for (const std::string_view ending : {"\n\r", " ", "\n\n"}) {
        EXPECT_INTERNAL_ERROR(new_paragraph_plan("x", "x", "", "", ending, false, false, true),
                              "internal error: entered unreachable code: line ending");
    }
}

TEST(PlanAppend, AppendsSegmentsInOrder) {
    const std::string_view source = "text";
    WrapPlan plan = new_segment_sequence();
    plan_push_line_ending(plan, "\r\n");
    plan_push_verbatim_text(plan, text_fragment_of(source, source));
    // The draft holds a paragraph and an empty line ending, so appending it adds two segments, at
    // positions 2 and 3, behind the two already pushed.
    WrapPlan draft = new_paragraph_plan(source, source, "", "", "\n", false, false, false);
    plan_push_line_ending(draft, "");
    plan_append_draft(plan, std::move(draft));
    plan_append_draft(plan, new_segment_sequence()); // an empty draft changes nothing
    // The nested plan may itself be a plan of the form NoPlan. It is held behind a pointer,
    // together with a fragment of the outer source, here "ext".
    plan_push_nested_plan(plan, WrapPlan{}, text_fragment_of(source, source.substr(1)));
    NestedLinePrefix prefix;
    prefix.kind = NestedLinePrefixKind::QuotePrefix;
    prefix.text = "  ";
    // The nested document brings its own Source through a shared pointer, because its text "# x\n"
    // is not part of the outer source.
    plan_push_nested_document(plan, std::make_shared<const Source>(source_from_text("# x\n")),
                              prefix, 4);

    // Two pushes, two segments from the draft, none from the empty draft, then the nested plan and
    // the nested document make six.
    ASSERT_EQ(plan.segments.size(), 6u);
    const PlanSegmentKind kinds[] = {PlanSegmentKind::LineEnding, PlanSegmentKind::VerbatimText,
                                     PlanSegmentKind::Paragraph,  PlanSegmentKind::LineEnding,
                                     PlanSegmentKind::NestedPlan, PlanSegmentKind::NestedDocument};
    for (std::size_t i = 0; i < plan.segments.size(); ++i) {
        EXPECT_EQ(plan.segments[i].kind, kinds[i]) << i;
    }
    EXPECT_EQ(plan.segments[0].line_ending, "\r\n");
    EXPECT_EQ(plan.segments[1].text.text(source), "text");
    EXPECT_EQ(plan.segments[3].line_ending, "");
    ASSERT_NE(plan.segments[4].plan, nullptr);
    EXPECT_EQ(plan.segments[4].plan->form, WrapPlanForm::NoPlan);
    EXPECT_EQ(plan.segments[4].text.text(source), "ext");
    EXPECT_EQ(plan.segments[5].nested_document->indent, 4u);
    EXPECT_EQ(plan.segments[5].nested_document->line_prefix.kind,
              NestedLinePrefixKind::QuotePrefix);
    EXPECT_EQ(plan.segments[5].nested_document->source->text, "# x\n");
}

TEST(PlanAppend, RefusesPlansThatAreNotSegmentSequences) {
    const std::string_view only_sequences =
        "internal error: entered unreachable code: only segment sequences are appended";
    // A default WrapPlan has the form NoPlan, and a push must refuse it instead of quietly turning
    // it into a sequence.
    WrapPlan none;
    EXPECT_INTERNAL_ERROR(plan_push_line_ending(none, "\n"), only_sequences);
    EXPECT_INTERNAL_ERROR(plan_push_verbatim_text(none, TextFragment::owned("x")), only_sequences);
    EXPECT_INTERNAL_ERROR(plan_push_nested_plan(none, WrapPlan{}, TextFragment::owned("x")),
                          only_sequences);
    // The null source plays no part here: the error expected is still the one about the form of
    // the plan.
    EXPECT_INTERNAL_ERROR(plan_push_nested_document(none, nullptr, NestedLinePrefix{}, 0),
                          only_sequences);
    EXPECT_INTERNAL_ERROR(plan_append_draft(none, new_segment_sequence()), only_sequences);

    WrapPlan sequence = new_segment_sequence();
    // The target is a proper sequence from here on, so the refusal comes from the draft, whose
    // contents are two alternatives and not a run of segments.
    EXPECT_INTERNAL_ERROR(plan_append_draft(sequence, new_fallback_plan(WrapPlan{}, WrapPlan{})),
                          only_sequences);
    EXPECT_INTERNAL_ERROR(plan_append_draft(sequence, new_choice_plan(ChoiceSelector::WrapModeNone,
                                                                      WrapPlan{}, WrapPlan{})),
                          only_sequences);
}

TEST(PlanAppend, RefusesADraftCarryingBlockFlagsBeforeLookingAtForms) {
    // Both flags belong to a plan as a whole and not to its segments, so a draft is refused as
    // soon as either is set, even if it is an empty sequence.
    const std::string_view assertion =
        "assertion failed: !draft.trim_final_newline && draft.paragraph_single_line.is_none()";
    WrapPlan sequence = new_segment_sequence();
    WrapPlan trimmed = new_segment_sequence();
    trimmed.trim_final_newline = true;
    EXPECT_INTERNAL_ERROR(plan_append_draft(sequence, std::move(trimmed)), assertion);
    WrapPlan single = new_segment_sequence();
    // Holding false is enough to be refused: the test asks whether the optional has a value, not
    // what the value is.
    single.paragraph_single_line = false;
    EXPECT_INTERNAL_ERROR(plan_append_draft(sequence, std::move(single)), assertion);
    // The flag test comes first, even when the plan is no sequence at all.
    WrapPlan none;
    // Both plans have the form NoPlan, so the form check would fail as well, and only the message
    // tells which check ran first.
    WrapPlan flagged;
    flagged.trim_final_newline = true;
    EXPECT_INTERNAL_ERROR(plan_append_draft(none, std::move(flagged)), assertion);
}

TEST(ChoiceAndFallback, OwnBothAlternatives) {
    const WrapPlan choice =
        new_choice_plan(ChoiceSelector::FootnotesFormatted,
                        new_paragraph_plan("a", "a", "", "", "", false, false, false), WrapPlan{});
    ASSERT_EQ(choice.form, WrapPlanForm::Choice);
    EXPECT_EQ(choice.selector, ChoiceSelector::FootnotesFormatted);
    ASSERT_NE(choice.alternatives, nullptr);
    // The alternatives keep the order of the arguments. The fallback below passes NoPlan first and
    // a sequence second, the reverse of this, so the order cannot come from the forms.
    EXPECT_EQ(choice.alternatives->first.form, WrapPlanForm::SegmentSequence);
    EXPECT_EQ(choice.alternatives->second.form, WrapPlanForm::NoPlan);

    const WrapPlan fallback = new_fallback_plan(WrapPlan{}, new_segment_sequence());
    ASSERT_EQ(fallback.form, WrapPlanForm::Fallback);
    EXPECT_EQ(fallback.alternatives->first.form, WrapPlanForm::NoPlan);
    EXPECT_EQ(fallback.alternatives->second.form, WrapPlanForm::SegmentSequence);
}

TEST(BuildSegment, JoinsThePiecesAndDropsOneFinalLineBreak) {
    // joined is the text expected once the final break is dropped, and line_ending is the break
    // the segment carries apart from its text.
    struct Case {
        std::vector<LinePiece> pieces;
        std::string_view joined;
        std::string_view line_ending;
    };
    // For "alpha\r" followed by "beta" the joined text does not end in a break, so nothing is
    // dropped and the ending falls back to the "\r" of the first line. "last" on its own has no
    // break anywhere, which leaves the ending empty.
    const Case cases[] = {
        {{{"alpha", "\n"}, {"beta", "\n"}}, "alpha\nbeta", "\n"},
        {{{"alpha", "\r\n"}, {"beta", "\r\n"}}, "alpha\r\nbeta", "\r\n"},
        {{{"alpha", "\r"}, {"beta", ""}}, "alpha\rbeta", "\r"},
        {{{"alpha", "\n"}, {"", "\n"}}, "alpha\n", "\n"}, // "\n\n" loses only the last
        {{{"last", ""}}, "last", ""},
        // Mixed breaks: the last line's, which is what the source has
        // before the text that follows; without one, the first line's.
        {{{"mixed", "\r\n"}, {"end", "\r"}}, "mixed\r\nend", "\r"},
        {{{"mixed", "\r"}, {"end", "\n"}}, "mixed\rend", "\n"},
    };
    for (const Case& c : cases) {
        // The pieces do not lie in this source, so the texts read back below can only come from
        // owned copies.
        const std::string_view source = "unrelated";
        const WrapPlan plan = build_segment(source, c.pieces, "> ", ">  ", true);
        ASSERT_EQ(plan.form, WrapPlanForm::SegmentSequence) << c.joined;
        ASSERT_EQ(plan.segments.size(), 1u) << c.joined;
        const PlanSegment& segment = plan.segments[0];
        EXPECT_EQ(segment.kind, PlanSegmentKind::Paragraph);
        EXPECT_EQ(segment.text.text(source), c.joined);
        EXPECT_EQ(segment.first_prefix.text(source), "> ");
        EXPECT_EQ(segment.continuation_prefix.text(source), ">  ");
        EXPECT_EQ(segment.line_ending, c.line_ending);
        EXPECT_TRUE(segment.force_line_ending);
        EXPECT_TRUE(segment.keep_line_breaks);
        EXPECT_FALSE(segment.plain_paragraph);
    }
}

TEST(BuildSegment, TurnsABlankParagraphIntoItsMarkerAndALineEnding) {
    // marker is the first prefix without its trailing whitespace: " >\t" gives " >" and "> > "
    // gives "> >", so spaces in front of or between the quote signs stay.
    struct Case {
        std::vector<LinePiece> pieces;
        std::string_view first_prefix;
        std::string_view marker; // empty: no verbatim segment
        std::string_view line_ending;
    };
    // An empty list of pieces counts as blank too, and having no break to take over it gets an
    // empty line ending. A prefix of nothing but spaces trims to an empty marker.
    const Case cases[] = {
        {{{"   ", "\n"}}, "> ", ">", "\n"},
        {{{" \t", "\r\n"}, {"\xC2\xA0", "\r\n"}},
         " >\t",
         " >",
         "\r\n"}, // no-break space is blank too
        {{{"", "\n"}}, "  ", "", "\n"},
        {{}, "> > ", "> >", ""},
    };
    for (const Case& c : cases) {
        const std::string_view source = "source";
        const WrapPlan plan = build_segment(source, c.pieces, c.first_prefix, "", false);
        ASSERT_EQ(plan.form, WrapPlanForm::SegmentSequence);
        // An empty marker yields the line ending alone. Otherwise the marker comes first, so the
        // line ending is the last segment in both cases.
        const std::size_t expected_segments = c.marker.empty() ? 1 : 2;
        ASSERT_EQ(plan.segments.size(), expected_segments) << c.first_prefix;
        if (!c.marker.empty()) {
            EXPECT_EQ(plan.segments[0].kind, PlanSegmentKind::VerbatimText);
            EXPECT_EQ(plan.segments[0].text.text(source), c.marker);
        }
        EXPECT_EQ(plan.segments.back().kind, PlanSegmentKind::LineEnding);
        EXPECT_EQ(plan.segments.back().line_ending, c.line_ending);
    }
}

TEST(BuildSegment, MarkerIsASpanWhenThePrefixLiesInTheSourceText) {
    const std::string source = "> \n";
    const std::string_view view = source;
    // The piece is the empty line behind the prefix: substr(2, 0) is an empty view and substr(2,
    // 1) is the "\n". Both prefixes are views into the source as well.
    const std::vector<LinePiece> pieces = {{view.substr(2, 0), view.substr(2, 1)}};
    const WrapPlan plan = build_segment(view, pieces, view.substr(0, 2), view.substr(0, 2), false);
    ASSERT_EQ(plan.segments.size(), 2u);
    // Trimming "> " to ">" only shortens the view, so the marker still lies in the source and
    // needs no copy.
    EXPECT_FALSE(plan.segments[0].text.is_owned());
    EXPECT_EQ(plan.segments[0].text.text(view), ">");
}

} // namespace
} // namespace core_wrap_plan_test
} // namespace tovrin

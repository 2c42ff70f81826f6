// Building wrap plans: the one-paragraph plan, the segment appenders the
// block planners use, and the paragraph gathered line by line.
#include "core/document/wrap_plan.h"

#include "core/document/blocks.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/unicode.h"
#include "core/utf8.h"

#include <iterator>
#include <optional>

namespace tovrin {

// Defined here, where the nested Markdown result is a complete type.
WrapPiece::WrapPiece() = default;
WrapPiece::~WrapPiece() = default;
WrapPiece::WrapPiece(WrapPiece&&) noexcept = default;
WrapPiece& WrapPiece::operator=(WrapPiece&&) noexcept = default;
NestedDocumentPiece::NestedDocumentPiece() = default;
NestedDocumentPiece::~NestedDocumentPiece() = default;
NestedDocumentPiece::NestedDocumentPiece(NestedDocumentPiece&&) noexcept = default;
NestedDocumentPiece& NestedDocumentPiece::operator=(NestedDocumentPiece&&) noexcept = default;

namespace {

constexpr std::string_view kOnlySequences =
    "internal error: entered unreachable code: only segment sequences are appended";

void require_sequence(const WrapPlan& plan) {
    internal_check(plan.form == WrapPlanForm::SegmentSequence, kOnlySequences);
}

bool is_line_ending(std::string_view text) {
    return text.empty() || text == "\n" || text == "\r\n" || text == "\r";
}

PlanSegment paragraph_segment_of(std::string_view source_text, TextFragment text,
                                 std::string_view first_prefix,
                                 std::string_view continuation_prefix, std::string_view line_ending,
                                 bool force_line_ending, bool keep_line_breaks,
                                 bool plain_paragraph) {
    internal_check(is_line_ending(line_ending),
                   "internal error: entered unreachable code: line ending");
    PlanSegment segment;
    segment.kind = PlanSegmentKind::Paragraph;
    segment.text = std::move(text);
    segment.first_prefix = text_fragment_of(source_text, first_prefix);
    segment.continuation_prefix = text_fragment_of(source_text, continuation_prefix);
    segment.line_ending = static_line_break(line_ending);
    segment.force_line_ending = force_line_ending;
    segment.keep_line_breaks = keep_line_breaks;
    segment.plain_paragraph = plain_paragraph;
    return segment;
}

WrapPlan paragraph_plan_of(std::string_view source_text, TextFragment text,
                           std::string_view first_prefix, std::string_view continuation_prefix,
                           std::string_view line_ending, bool force_line_ending,
                           bool keep_line_breaks, bool plain_paragraph) {
    WrapPlan plan = new_segment_sequence();
    plan.segments.push_back(
        paragraph_segment_of(source_text, std::move(text), first_prefix, continuation_prefix,
                             line_ending, force_line_ending, keep_line_breaks, plain_paragraph));
    return plan;
}

} // namespace

WrapPlan new_paragraph_plan(std::string_view source_text, std::string_view text,
                            std::string_view first_prefix, std::string_view continuation_prefix,
                            std::string_view line_ending, bool force_line_ending,
                            bool keep_line_breaks, bool plain_paragraph) {
    return paragraph_plan_of(source_text, text_fragment_of(source_text, text), first_prefix,
                             continuation_prefix, line_ending, force_line_ending, keep_line_breaks,
                             plain_paragraph);
}

WrapPlan new_segment_sequence() {
    WrapPlan plan;
    plan.form = WrapPlanForm::SegmentSequence;
    return plan;
}

WrapPlan new_choice_plan(ChoiceSelector selector, WrapPlan first, WrapPlan second) {
    WrapPlan plan;
    plan.form = WrapPlanForm::Choice;
    plan.selector = selector;
    plan.alternatives = std::make_unique<WrapPlanAlternatives>();
    plan.alternatives->first = std::move(first);
    plan.alternatives->second = std::move(second);
    return plan;
}

WrapPlan new_fallback_plan(WrapPlan first, WrapPlan second) {
    WrapPlan plan;
    plan.form = WrapPlanForm::Fallback;
    plan.alternatives = std::make_unique<WrapPlanAlternatives>();
    plan.alternatives->first = std::move(first);
    plan.alternatives->second = std::move(second);
    return plan;
}

void plan_push_line_ending(WrapPlan& plan, std::string_view text) {
    require_sequence(plan);
    PlanSegment segment;
    segment.kind = PlanSegmentKind::LineEnding;
    segment.line_ending = static_line_break(text);
    plan.segments.push_back(std::move(segment));
}

void plan_push_verbatim_text(WrapPlan& plan, TextFragment text) {
    require_sequence(plan);
    PlanSegment segment;
    segment.kind = PlanSegmentKind::VerbatimText;
    segment.text = std::move(text);
    plan.segments.push_back(std::move(segment));
}

void plan_push_nested_plan(WrapPlan& plan, WrapPlan nested, TextFragment text) {
    require_sequence(plan);
    PlanSegment segment;
    segment.kind = PlanSegmentKind::NestedPlan;
    segment.plan = std::make_unique<WrapPlan>(std::move(nested));
    segment.text = std::move(text);
    plan.segments.push_back(std::move(segment));
}

void plan_push_nested_document(WrapPlan& plan, std::shared_ptr<const Source> source,
                               NestedLinePrefix line_prefix, std::uint64_t indent,
                               std::uint64_t first_line, bool after_blank_line) {
    require_sequence(plan);
    PlanSegment segment;
    segment.kind = PlanSegmentKind::NestedDocument;
    segment.nested_document = std::make_unique<NestedDocumentSegment>(NestedDocumentSegment{
        std::move(line_prefix), std::move(source), indent, first_line, after_blank_line});
    plan.segments.push_back(std::move(segment));
}

void plan_append_draft(WrapPlan& plan, WrapPlan draft) {
    // The draft's own flags would be lost by the move, so a draft that carries
    // them is a planner fault; this is checked before the forms.
    internal_check(
        !draft.trim_final_newline && !draft.paragraph_single_line.has_value(),
        "assertion failed: !draft.trim_final_newline && draft.paragraph_single_line.is_none()");
    require_sequence(plan);
    require_sequence(draft);
    // The first draft gives the plan its segments whole; later ones are moved
    // over in one insertion, which grows the vector geometrically.
    if (plan.segments.empty()) {
        plan.segments = std::move(draft.segments);
        return;
    }
    plan.segments.insert(plan.segments.end(), std::make_move_iterator(draft.segments.begin()),
                         std::make_move_iterator(draft.segments.end()));
}

WrapPlan build_segment(std::string_view source_text, std::span<const LinePiece> pieces,
                       std::string_view first_prefix, std::string_view continuation_prefix,
                       bool keep_line_breaks) {
    WrapPlan plan = new_segment_sequence();
    plan_push_segment(plan, source_text, pieces, first_prefix, continuation_prefix,
                      keep_line_breaks);
    return plan;
}

void plan_push_segment(WrapPlan& plan, std::string_view source_text,
                       std::span<const LinePiece> pieces, std::string_view first_prefix,
                       std::string_view continuation_prefix, bool keep_line_breaks) {
    require_sequence(plan);
    std::string joined;
    // A paragraph of one line is its line's text, a slice of the source when
    // the line lies in it: no copy is made (a long list is mostly such items).
    std::optional<std::string_view> single;
    if (pieces.size() == 1 && !ends_with_line_break(pieces.front().text)) {
        single = pieces.front().text;
    } else {
        for (const LinePiece& piece : pieces) {
            joined.append(piece.text);
            joined.append(piece.line_ending);
        }
        if (joined.ends_with("\r\n")) {
            joined.resize(joined.size() - 2);
        } else if (joined.ends_with('\n') || joined.ends_with('\r')) {
            joined.pop_back();
        }
    }
    // The last line's break is the one the source has before what follows
    // the paragraph; in a text of mixed breaks the first line's could join
    // with what follows ("\r" before a blank line's "\n" makes one break,
    // and the paragraph runs on into the next). A last line without one
    // (the end of the text) takes the first line's.
    std::string_view line_ending;
    if (!pieces.empty()) {
        line_ending = pieces.back().line_ending.empty() ? pieces.front().line_ending
                                                        : pieces.back().line_ending;
    }
    const std::string_view paragraph = single ? *single : std::string_view(joined);
    if (!is_only_unicode_white_space(paragraph)) {
        TextFragment text = single ? text_fragment_of(source_text, *single)
                                   : text_fragment_taking(source_text, std::move(joined));
        plan.segments.push_back(paragraph_segment_of(source_text, std::move(text), first_prefix,
                                                     continuation_prefix, line_ending, true,
                                                     keep_line_breaks, false));
        return;
    }
    // A blank paragraph keeps only its marker: a blank line inside a quote
    // comes out as ">" and a line break.
    const std::string_view marker = trim_unicode_white_space_end(first_prefix);
    if (!marker.empty()) {
        plan_push_verbatim_text(plan, text_fragment_of(source_text, marker));
    }
    plan_push_line_ending(plan, line_ending);
}

void mark_last_paragraph_as_read_alone(WrapPlan& plan) {
    require_sequence(plan);
    if (!plan.segments.empty() && plan.segments.back().kind == PlanSegmentKind::Paragraph) {
        plan.segments.back().lines_as_read_alone = true;
    }
}

bool plan_gate_each_paragraph(WrapPlan& plan) {
    if (plan.form != WrapPlanForm::SegmentSequence) {
        return false;
    }
    for (PlanSegment& segment : plan.segments) {
        switch (segment.kind) {
        case PlanSegmentKind::LineEnding:
        case PlanSegmentKind::VerbatimText:
        case PlanSegmentKind::NestedDocument:
            break;
        case PlanSegmentKind::Paragraph:
            if (!segment.lines_as_read_alone) {
                return false;
            }
            segment.gate_text = true;
            break;
        case PlanSegmentKind::NestedPlan:
            return false;
        }
    }
    return true;
}

} // namespace tovrin

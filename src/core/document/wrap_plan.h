// Wrap plans and their rendered form. A planner turns a prose block into a
// WrapPlan without knowing the wrap mode; the executor runs the plan for the
// block's options and produces a WrapResult, a list of WrapPieces that the
// renderer writes out. The records here are plain data; each flat record has a
// kind and the fields named beside each kind are the ones that kind reads.
#pragma once

#include "core/source.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

struct EmbeddedMarkdownResult;

// The hard line break that ends a filled line.
enum class HardBreakKind : std::uint8_t {
    Backslash = 0,      // a backslash directly after the text
    SpaceBackslash = 1, // a space and a backslash
    None = 2,
};

// One output line of a filled paragraph: fragments[first_fragment..end_fragment).
struct WrappedLine {
    std::uint64_t first_fragment = 0;
    std::uint64_t end_fragment = 0; // exclusive
    HardBreakKind hard_break = HardBreakKind::None;
    // Accepted while the block-start guard was on; not the first line and
    // without a hard break, so the single-line check need not test it again.
    bool guard_accepted = false;
};

// The prefix of every output line of a nested Markdown document.
enum class NestedLinePrefixKind : std::uint8_t {
    Indent,           // `width` spaces before every non-empty line (list items)
    QuotePrefix,      // `text`, ">", and a space before a non-empty line (block quotes)
    IndentWithEnding, // `text` before every non-empty line; `line_ending` after
                      // a last line without one (footnote definitions)
};

struct NestedLinePrefix {
    NestedLinePrefixKind kind = NestedLinePrefixKind::Indent;
    std::uint64_t width = 0; // Indent
    std::string text;        // QuotePrefix, IndentWithEnding
    std::string line_ending; // IndentWithEnding
};

// How the inside of an inline construct is treated when its paragraph is
// re-flowed.
enum class ProtectedSpanKind : std::uint8_t {
    Code = 0,     // template tag, code span, inline math: copied, never split
    Verbatim = 1, // stray backtick run, reference link, attribute block, LaTeX, autolink
    Link = 2,     // inline link or image, bracketed text
    Markup = 3,   // strikethrough, raw HTML, HTML tag, emphasis
};

// One inline construct; its span is relative to the scanned text.
struct ProtectedSpan {
    Span span;
    ProtectedSpanKind kind = ProtectedSpanKind::Code;
};

enum class ProtectedSpansStatus : std::uint8_t {
    Computed = 0,       // the list holds the spans (it may be empty)
    NoInlineMarkup = 1, // nothing to protect
    CannotWrap = 2,     // the paragraph stays as read
    NotFilled = 255,    // a paragraph segment's cache before its first use
};

struct ProtectedSpans {
    std::vector<ProtectedSpan> spans; // sorted by start, not overlapping
    bool links_normalisable = true;
    ProtectedSpansStatus status = ProtectedSpansStatus::NotFilled;
};

// What the template-markup gate recorded of one block while scanning it.
enum class TemplateScanRangeKind : std::uint8_t {
    CodeSpan,    // the content of a code span
    TemplateTag, // a complete template tag
};

struct TemplateScanRange {
    Span span; // relative to the block text
    TemplateScanRangeKind kind = TemplateScanRangeKind::CodeSpan;
};

// The cached outcome of the gate's scan: untrackable, or the tracked ranges in
// text order. Its cache slot is an optional, empty until the first scan.
struct TemplateScan {
    bool untrackable = false;
    std::vector<TemplateScanRange> ranges;
};

struct WrapPlan;

enum class PlanSegmentKind : std::uint8_t {
    Paragraph,      // re-filled under the wrap mode
    LineEnding,     // one line break; empty means the document newline
    VerbatimText,   // `text` unchanged
    NestedPlan,     // `plan` run on `text`
    NestedDocument, // `source` formatted as Markdown of its own
};

// What a NestedDocument segment formats. It is kept apart from the segment:
// most segments are paragraphs, and a long list holds one for every item.
struct NestedDocumentSegment {
    NestedLinePrefix line_prefix;
    // The nested text with its outer indentation or markers removed.
    std::shared_ptr<const Source> source;
    std::uint64_t indent = 0; // columns right of the block
    // The line of the plan's text (from 0) where the nested text starts, so
    // that its chunks can name their line in the file.
    std::uint64_t first_line = 0;
    bool after_blank_line = false; // the line above it is blank
};

struct PlanSegment {
    PlanSegmentKind kind = PlanSegmentKind::VerbatimText;
    bool force_line_ending = false; // Paragraph
    bool keep_line_breaks = false;  // Paragraph
    bool plain_paragraph = false;   // Paragraph
    // Paragraph: a paragraph that cannot be wrapped keeps its lines as read
    // behind its prefixes, instead of keeping the whole block as read.
    bool lines_as_read_alone = false;
    // Paragraph: both gates are asked of the paragraph's own text (its
    // block, a list, was let through for its other paragraphs).
    bool gate_text = false;
    // Paragraph: the paragraph text; VerbatimText: the text; NestedPlan: the
    // slice of the block text that `plan` was built from.
    TextFragment text;
    TextFragment first_prefix;        // Paragraph
    TextFragment continuation_prefix; // Paragraph
    // Paragraph: "", "\n", "\r\n" or "\r" ending each line; LineEnding: the break.
    // Static text (static_line_break): a long list holds one for every item.
    std::string_view line_ending;
    ProtectedSpans protected_spans; // Paragraph: filled on first use by the executor
    std::unique_ptr<WrapPlan> plan; // NestedPlan
    std::unique_ptr<NestedDocumentSegment> nested_document; // NestedDocument
};

enum class WrapPlanForm : std::uint8_t {
    SegmentSequence, // the segments in order
    Choice,          // first alternative when the selector holds, else the second
    Fallback,        // first alternative; the second when the first gives nothing
    NoPlan,          // the block is written as read
};

enum class ChoiceSelector : std::uint8_t {
    FootnotesFormatted, // footnote definitions are formatted
    WrapModeNone,       // the effective wrap mode is none
};

struct WrapPlanAlternatives;

struct WrapPlan {
    WrapPlanForm form = WrapPlanForm::NoPlan;
    std::vector<PlanSegment> segments;         // SegmentSequence
    bool trim_final_newline = false;           // SegmentSequence
    std::optional<bool> paragraph_single_line; // SegmentSequence, plain paragraphs only
    ChoiceSelector selector = ChoiceSelector::FootnotesFormatted; // Choice
    std::unique_ptr<WrapPlanAlternatives> alternatives;           // Choice, Fallback
};

// The two alternatives of a Choice or Fallback, owned together.
struct WrapPlanAlternatives {
    WrapPlan first;
    WrapPlan second;
};

struct WrapPiece;

// What a NestedDocumentResult writes: kept apart from the piece, since most
// pieces are paragraphs and a long list holds one for every item. Its special
// members live beside the nested Markdown result, as the piece's do.
struct NestedDocumentPiece {
    NestedDocumentPiece();
    ~NestedDocumentPiece();
    NestedDocumentPiece(NestedDocumentPiece&&) noexcept;
    NestedDocumentPiece& operator=(NestedDocumentPiece&&) noexcept;

    NestedLinePrefix line_prefix; // before every line of the document
    std::unique_ptr<EmbeddedMarkdownResult> document;
    std::uint64_t first_line = 0; // as NestedDocumentSegment::first_line
};

// One block's plan executed for the block's options.
struct WrapResult {
    std::vector<WrapPiece> pieces;
    bool trim_final_newline = false; // the renderer drops one final line break
};

enum class WrapPieceKind : std::uint8_t {
    TextPiece,            // `text` unchanged
    WrappedLines,         // one filled paragraph
    UnwrappedParagraph,   // one paragraph with its own line breaks
    NestedPlanResult,     // `nested` rendered over `text`
    NestedDocumentResult, // `document` with `line_prefix` before its lines
};

// One written item of a rendered block. It owns the nested document of a
// NestedDocumentResult through pointers, because that result may itself hold
// a whole Document; its special members live beside the definition of that
// result so that this header need not know it.
struct WrapPiece {
    WrapPiece();
    ~WrapPiece();
    WrapPiece(WrapPiece&&) noexcept;
    WrapPiece& operator=(WrapPiece&&) noexcept;

    WrapPieceKind kind = WrapPieceKind::TextPiece;
    // TextPiece: the text; WrappedLines, UnwrappedParagraph: the prepared
    // text; NestedPlanResult: the text the nested plan was made for.
    TextFragment text;
    std::vector<TextFragment> fragments; // WrappedLines: relative to `text` or owned
    // WrappedLines, UnwrappedParagraph: offsets into `text` never broken or trimmed.
    std::vector<ByteRange> no_split;
    std::vector<WrappedLine> lines; // WrappedLines
    // Static texts (static_line_break), as a paragraph segment's line ending.
    std::string_view line_ending;         // WrappedLines: between lines; Unwrapped: after the text
    std::string_view final_line_ending;   // WrappedLines: after the last line
    TextFragment first_prefix;            // WrappedLines, UnwrappedParagraph
    TextFragment continuation_prefix;     // WrappedLines, UnwrappedParagraph
    bool ending_after_every_line = false; // WrappedLines
    bool escape_first_line = false;       // WrappedLines, UnwrappedParagraph
    // NestedPlanResult; apart from the piece, since most pieces are paragraphs.
    std::unique_ptr<WrapResult> nested;
    std::unique_ptr<NestedDocumentPiece> nested_document; // NestedDocumentResult
};

// One source line of a paragraph gathered line by line: its text and the line
// ending that followed it ("" for a last line without one).
struct LinePiece {
    std::string_view text;
    std::string_view line_ending;
};

// A SegmentSequence holding exactly one Paragraph. text and the prefixes
// become fragments of source_text (a slice of it is its span, anything else
// an owned copy). line_ending must be "", "\n", "\r\n" or "\r".
WrapPlan new_paragraph_plan(std::string_view source_text, std::string_view text,
                            std::string_view first_prefix, std::string_view continuation_prefix,
                            std::string_view line_ending, bool force_line_ending,
                            bool keep_line_breaks, bool plain_paragraph);

// An empty SegmentSequence, to which planners append segments.
WrapPlan new_segment_sequence();

// A Choice between two alternatives, the first taken when selector holds.
WrapPlan new_choice_plan(ChoiceSelector selector, WrapPlan first, WrapPlan second);

// A Fallback: the first alternative, the second when the first gives nothing.
WrapPlan new_fallback_plan(WrapPlan first, WrapPlan second);

// Appending to a SegmentSequence; any other form of plan (or of draft) is an
// internal error.
void plan_push_line_ending(WrapPlan& plan, std::string_view text);
void plan_push_verbatim_text(WrapPlan& plan, TextFragment text);
void plan_push_nested_plan(WrapPlan& plan, WrapPlan nested, TextFragment text);
void plan_push_nested_document(WrapPlan& plan, std::shared_ptr<const Source> source,
                               NestedLinePrefix line_prefix, std::uint64_t indent,
                               std::uint64_t first_line = 0, bool after_blank_line = false);

// Moves every segment of draft to the end of plan. draft must not carry
// trim_final_newline or paragraph_single_line.
void plan_append_draft(WrapPlan& plan, WrapPlan draft);

// The plan of one paragraph gathered line by line: the pieces joined with
// their line endings, one final line break removed; a paragraph of
// White_Space only becomes its trimmed first prefix and a line ending.
WrapPlan build_segment(std::string_view source_text, std::span<const LinePiece> pieces,
                       std::string_view first_prefix, std::string_view continuation_prefix,
                       bool keep_line_breaks);

// As build_segment, appending what it gives to a SegmentSequence in place:
// no draft plan is made and moved for every paragraph of a long block.
void plan_push_segment(WrapPlan& plan, std::string_view source_text,
                       std::span<const LinePiece> pieces, std::string_view first_prefix,
                       std::string_view continuation_prefix, bool keep_line_breaks);

// Lets the plan's last segment, when it is a paragraph, keep its lines as read
// alone when it cannot be wrapped (see PlanSegment::lines_as_read_alone).
void mark_last_paragraph_as_read_alone(WrapPlan& plan);

// Sets every paragraph of a SegmentSequence to be gated on its own text
// (PlanSegment::gate_text); false, and the plan is to be written as read,
// when the plan holds anything else that the gate would have to judge: a
// nested plan, or a paragraph that may not keep its lines alone. Nested
// documents are gated block by block as documents of their own.
bool plan_gate_each_paragraph(WrapPlan& plan);

} // namespace tovrin

// The paragraph wrap executor: see executor.h.
//
// A plan is resolved form by form; a SegmentSequence gives one piece per
// segment. Paragraph segments are prepared (segment_prep.h) and laid out by
// the wrap mode: none and paragraph write the prepared text with its own line
// breaks; sentence, column and sentence-column cut the words into runs at the
// hard breaks and fill each run (or each sentence of it) into lines. The
// filler's block-start guard is on in all three reflowing modes, sentence
// included, so that a sentence such as "1. Next" or "- Yes" never lands at
// the start of a line where it would open a list; when it would, the block is
// written as it was read. After a sequence, every written line after a
// paragraph's first is checked once more, whatever the mode, so that kept or
// tidied line breaks cannot open a block either.
#include "core/wrap/executor.h"

#include "core/document/blocks.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/utf8.h"
#include "core/wrap/block_start.h"
#include "core/wrap/gates.h"
#include "core/wrap/inline/composite.h"
#include "core/wrap/inline/link_normalize.h"
#include "core/wrap/inline/links.h"
#include "core/wrap/inline/scanner.h"
#include "core/wrap/line_fill.h"
#include "core/wrap/paragraph_prep.h"
#include "core/wrap/protected_spans.h"
#include "core/wrap/segment_prep.h"
#include "core/wrap_mode.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tovrin {

namespace {

struct ExecutionContext {
    const FormatOptions& options;
    std::span<const DelimiterPair> pairs;
    std::uint64_t opening_cut = 0; // columns off a plain paragraph's first line
    ChildMarkdownFormatter format_child = nullptr;
};

bool is_line_break_text(std::string_view text) {
    return text == "\n" || text == "\r" || text == "\r\n";
}

// A line break as written: the three breaks stay, anything else (the empty
// ending of a last line) becomes the document newline, which may be empty.
// The view is of static text, so that a piece may keep it.
std::string_view normalised_line_ending(std::string_view ending, const FormatOptions& options) {
    return static_line_break(is_line_break_text(ending) ? ending
                                                        : std::string_view(options.newline));
}

std::uint64_t limit_after_prefix(std::uint64_t width, std::string_view prefix) {
    const std::uint64_t used = count_utf8_chars(prefix);
    return width > used ? width - used : 1;
}

// A word of punctuation alone ends no sentence: ". . ." (Quarto's pause, an
// ellipsis written apart) stays on one line.
bool ends_a_sentence_here(std::string_view word) {
    return ends_sentence(word) && word.find_first_not_of(".!?)]}\"'") != std::string_view::npos &&
           !ends_with_abbreviation(word, "e.g.") && !ends_with_abbreviation(word, "i.e.");
}

// The words of a group joined by single spaces: the line it would become.
std::string group_line(std::string_view text, std::span<const WrapWord> words) {
    std::string line;
    for (const WrapWord& word : words) {
        if (!line.empty()) {
            line.push_back(' ');
        }
        line.append(span_text(text, word.span));
    }
    return line;
}

// The sentences of a run as half-open ranges of word indices; words after the
// last sentence end form one more group. With join_block_starts, a sentence
// whose line would read as the start of a block or end the paragraph (": )",
// "1. ", "- ", a credit "(@name)" alone) stays on the line of the sentence
// before it: otherwise the whole paragraph would be kept as read, whatever
// its line breaks, and a paragraph wrapped at a column would never come back
// to one sentence per line.
std::vector<std::pair<std::size_t, std::size_t>>
sentence_groups(std::string_view text, std::span<const WrapWord> words, bool join_block_starts) {
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    std::size_t start = 0;
    const auto close_group = [&](std::size_t end) {
        if (join_block_starts && !groups.empty() &&
            continuation_starts_block(group_line(text, words.subspan(start, end - start)))) {
            groups.back().second = end;
        } else {
            groups.emplace_back(start, end);
        }
        start = end;
    };
    for (std::size_t index = 0; index < words.size(); ++index) {
        if (ends_a_sentence_here(span_text(text, words[index].span))) {
            close_group(index + 1);
        }
    }
    if (start < words.size()) {
        close_group(words.size());
    }
    return groups;
}

// Lays out the words of one prepared paragraph in a reflowing mode. False
// when some line could not be placed without starting a block. The
// paragraph's very first line is filled within opening_limit, the first line
// of every later run within first_limit.
bool lay_out_runs(LineFiller& filler, const PreparedParagraph& paragraph, const WrapMode& mode,
                  std::uint64_t opening_limit, std::uint64_t first_limit,
                  std::uint64_t continuation_limit) {
    const std::span<const WrapWord> words = paragraph.words;
    // Every word belongs to a run; words after the last recorded break (there
    // are none when preparation closes its last run) form one more.
    const std::span<const ParagraphBreak> recorded = paragraph.breaks;
    const bool extra_run = recorded.empty() || recorded.back().word_count < words.size();
    std::uint64_t run_start = 0;
    bool opening = true;
    for (std::size_t index = 0; index < recorded.size() + (extra_run ? 1 : 0); ++index) {
        const ParagraphBreak entry = index < recorded.size()
                                         ? recorded[index]
                                         : ParagraphBreak{words.size(), HardBreakKind::None};
        const std::uint64_t run_first_limit = opening ? opening_limit : first_limit;
        opening = false;
        const std::uint64_t run_end =
            std::clamp<std::uint64_t>(entry.word_count, run_start, words.size());
        const std::span<const WrapWord> run_words = words.subspan(run_start, run_end - run_start);
        run_start = run_end;
        const std::string_view suffix = hard_break_text(entry.kind);
        if (mode.kind == WrapKind::Column) {
            if (!fill_lines(filler, FillRun{paragraph.text, run_words}, run_first_limit,
                            continuation_limit, suffix)) {
                return false;
            }
            continue;
        }
        const auto groups =
            sentence_groups(paragraph.text, run_words, mode.kind == WrapKind::Sentence);
        for (std::size_t group = 0; group < groups.size(); ++group) {
            const FillRun sentence{
                paragraph.text,
                run_words.subspan(groups[group].first, groups[group].second - groups[group].first)};
            const std::string_view group_suffix =
                group + 1 == groups.size() ? suffix : std::string_view();
            const bool placed = mode.kind == WrapKind::Sentence
                                    ? push_line(filler, sentence, group_suffix)
                                    : fill_lines(filler, sentence,
                                                 group == 0 ? run_first_limit : continuation_limit,
                                                 continuation_limit, group_suffix);
            if (!placed) {
                return false;
            }
        }
    }
    return true;
}

// The nested text formatted as Markdown of its own, its wrap column narrowed
// by how far to the right its lines are written.
std::unique_ptr<EmbeddedMarkdownResult> format_nested_markdown(const NestedDocumentSegment& nested,
                                                               const ExecutionContext& context) {
    internal_check(nested.source != nullptr, "a nested document segment holds its source");
    internal_check(context.format_child != nullptr,
                   "a plan with a nested document is run with the Markdown formatter");
    FormatOptions options = context.options;
    options.wrap = wrap_mode_for_indent(context.options.wrap, nested.indent);
    return std::make_unique<EmbeddedMarkdownResult>(
        context.format_child(nested.source, options, context.pairs, nested.after_blank_line));
}

std::optional<WrapResult> execute_plan(WrapPlan& plan, std::string_view text,
                                       const ExecutionContext& context);

// The filled lines of one paragraph before they are copied into its piece,
// and a written line being tested.
struct FillScratch {
    std::vector<WrappedLine> lines;
    std::vector<TextFragment> fragments;
    std::string line; // one written line joined from its fragments
    bool in_use = false;
};

// The thread's scratch vectors while nobody else holds them, a fresh set
// otherwise; kept between paragraphs so that their capacity is reused.
class FillLease {
public:
    FillLease() {
        thread_local FillScratch shared;
        if (!shared.in_use) {
            shared.in_use = true;
            held_ = &shared;
        } else {
            own_.emplace();
            held_ = &*own_;
        }
    }
    ~FillLease() {
        if (!own_) {
            held_->in_use = false;
        }
    }
    FillLease(const FillLease&) = delete;
    FillLease& operator=(const FillLease&) = delete;

    FillScratch& scratch() { return *held_; }

private:
    FillScratch* held_ = nullptr;
    std::optional<FillScratch> own_;
};

// The text of one filled line as the renderer writes it, without prefixes.
void wrapped_line_text(const WrapPiece& piece, const WrappedLine& line, std::string_view prepared,
                       std::string& out) {
    out.clear();
    for (std::uint64_t index = line.first_fragment; index < line.end_fragment; ++index) {
        if (index != line.first_fragment) {
            out += ' ';
        }
        out += piece.fragments[index].text(prepared);
    }
    out += hard_break_text(line.hard_break);
}

// The first line of text up to its first line break.
std::string_view first_source_line_content(std::string_view text) {
    LineIterator lines{text, 0};
    const std::optional<SourceLine> first = next_source_line(lines);
    return first ? first->content : std::string_view();
}

// The first line a paragraph piece writes, without its prefix; scratch holds
// it when it has to be joined from fragments.
std::string_view first_written_line(const WrapPiece& piece, std::string_view prepared,
                                    std::string& scratch) {
    if (piece.kind != WrapPieceKind::WrappedLines) {
        return first_source_line_content(prepared);
    }
    if (piece.lines.empty()) {
        return {};
    }
    wrapped_line_text(piece, piece.lines.front(), prepared, scratch);
    return first_source_line_content(scratch);
}

// Whether the first written line of a paragraph would open a block: a block
// marker, or a tag that the line leaves open, which the block reader takes
// for the start of an HTML block ("<a; b" joined with a later "<c>" makes
// one: the tag then has a ">" on its line).
bool opens_html_block_tag(std::string_view line) {
    return line.starts_with('<') && html_block_tag(line).has_value();
}

bool first_line_opens_block(std::string_view line) {
    return starts_block_marker(line) || opens_html_block_tag(line);
}

// The text with a backslash before it.
std::string escaped_first(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size() + 1);
    escaped += '\\';
    escaped += text;
    return escaped;
}

// Whether a backslash written before the text, to keep its first line from
// opening a block, would change what the text says; such a paragraph is left
// as read instead. A backslash escapes only ASCII punctuation: before a
// letter or a digit it is text itself. A numbered marker there ("A.", "2.",
// "(1)", "(@)") comes from a first line that held only the marker, which
// pandoc reads as a list item holding the line below, escaped or not. An
// inline construct at the start would turn into plain text (an escaped "<a>"
// is no tag) and read differently on the next run. And "--" and "---" are
// dashes to pandoc's smart punctuation, which an escaped first hyphen breaks
// up.
//
// With the canonical rewrite on, the escape can also let the next run read
// emphasis pairs that a raw "<" hid from this one ("<e. _>_" is left as
// written, "\<e. _>_" gets asterisks): the text would change again. So can
// links that the raw "<" kept as written ("<i [ v>]()" becomes "\<i [v>]()").
bool escape_changes_text(std::string_view text, bool canonical,
                         std::span<const DelimiterPair> pairs) {
    if (text.empty()) {
        return false;
    }
    if (text.front() == '<' && text.find('[') != std::string_view::npos) {
        // Links are judged stretch by stretch between hard breaks: a raw "<"
        // after the first break keeps the whole text from normalising, not
        // the first stretch, which the escape alone decides.
        const std::string_view first_stretch = text.substr(0, find_line_break(text, 0));
        for (const std::string_view part : {text, first_stretch}) {
            if (!has_raw_angle_bracket(part)) {
                continue;
            }
            const std::string escaped = escaped_first(part);
            if (!has_raw_angle_bracket(escaped) && normalize_links(escaped) != escaped) {
                return true;
            }
        }
    }
    if (canonical && text.find('_') != std::string_view::npos) {
        const std::string escaped = escaped_first(text);
        if (canonical_emphasis_text(escaped, pairs) != escaped) {
            return true;
        }
    }
    const char first = text.front();
    const bool punctuation =
        first > ' ' && first <= '~' && !is_ascii_letter(first) && !is_ascii_digit(first);
    if (!punctuation || text.starts_with("--")) {
        return true;
    }
    if (first != '-' && first != '+' && first != '*' && parse_list_marker(text)) {
        return true;
    }
    InlineScanner scanner(text);
    if (inline_construct_at(scanner, 0)) {
        return true;
    }
    return (text.front() == '[' || text.starts_with("![")) &&
           link_span_at(scanner, 0, true).has_value();
}

// Whether a nested paragraph's first written line opens a block that the
// segment's first source line did not: joining "1." with the next line, or
// cutting "--- x" after "---", would put a list or a rule inside the list item
// or quote. A plain paragraph escapes such a line instead. scratch holds the
// written line when it has to be joined from fragments.
bool nested_first_line_opens_block(const PlanSegment& segment, std::string_view segment_text,
                                   const WrapPiece& piece, std::string_view block_text,
                                   std::string& scratch) {
    if (segment.plain_paragraph) {
        return false;
    }
    const std::string_view written =
        first_written_line(piece, piece.text.text(block_text), scratch);
    const std::string_view source = first_source_line_content(segment_text);
    // A line written as it was read opens nothing it did not (most list
    // items are one line that fits).
    if (written == source) {
        return false;
    }
    // Each test on its own: a source line that holds a tag the reader
    // would open a block with (a later link after "<img/>") does not make
    // a written "<img/>" alone on its line any safer.
    return (starts_block_marker(written) && !starts_block_marker(source)) ||
           (opens_html_block_tag(written) && !opens_html_block_tag(source));
}

// Whether the blanks other than single spaces that a filled paragraph keeps
// (see is_kept_blank) still lie inside constructs when its lines are read
// again. Filling breaks lines between words, and a line break inside an
// emphasis pair that the scan found lets the next run pair its delimiters
// otherwise; a bracket after them may then be no construct, and the next
// run would collapse its blanks.
//
// Emphasis and links over lines are joined on the next run, and their
// blanks collapsed; on one line, the construct must be one that the next
// run writes as it stands.
bool kept_blanks_survive_filling(std::string_view filled, std::span<const DelimiterPair> pairs) {
    const ProtectedSpans rescan = find_protected_spans(filled, pairs);
    if (rescan.status == ProtectedSpansStatus::CannotWrap) {
        return false;
    }
    std::vector<std::size_t> kept;
    bool indentation = true; // only blanks since the line's start: a split
                             // link's pieces are indented, no kept blank
    for (std::size_t p = 0; p < filled.size(); ++p) {
        const char c = filled[p];
        if (c == '\n') {
            indentation = true;
            continue;
        }
        indentation = indentation && (c == ' ' || c == '\t');
        if (!indentation && is_kept_blank(filled, p)) {
            kept.push_back(p);
        }
    }
    const std::optional<std::vector<std::size_t>> holders = spans_holding(rescan, kept);
    if (!holders) {
        return false;
    }
    // A link or emphasis written over lines has its blanks collapsed when it
    // is joined on the next run (a long link split at its destination, say).
    for (const std::size_t index : *holders) {
        const ProtectedSpan& holder = rescan.spans[index];
        if ((holder.kind == ProtectedSpanKind::Link || holder.kind == ProtectedSpanKind::Markup) &&
            contains_line_break(span_text(filled, holder.span))) {
            return false;
        }
    }
    return constructs_written_as_they_stand(filled, rescan, *holders);
}

// Whether the filled paragraph, prepared again as the next run prepares it,
// is cut into the same words. Filling joins the lines that a construct over
// lines kept apart, and pairs that a line break kept apart may then form:
// a "*" run that stood unpaired took the word after it in (no line may end
// after it) and pairs now, so the next run would lay the words out apart.
bool words_survive_filling(std::string_view filled, const PreparedParagraph& paragraph,
                           const FormatOptions& options, std::span<const DelimiterPair> pairs) {
    PlanSegment again;
    again.kind = PlanSegmentKind::Paragraph;
    const std::optional<PreparedSegment> next =
        prepare_paragraph_segment(again, filled, filled, options, pairs);
    if (!next || next->paragraph.words.size() != paragraph.words.size()) {
        return false;
    }
    const std::string_view before = paragraph.text;
    const std::string_view after = next->paragraph.text;
    for (std::size_t index = 0; index < paragraph.words.size(); ++index) {
        if (span_text(before, paragraph.words[index].span) !=
            span_text(after, next->paragraph.words[index].span)) {
            return false;
        }
    }
    return true;
}

// The lines of a filled piece, each ended by a line feed.
std::string filled_text(const WrapPiece& piece, std::string_view prepared, std::string& scratch) {
    std::string filled;
    for (const WrappedLine& line : piece.lines) {
        wrapped_line_text(piece, line, prepared, scratch);
        filled += scratch;
        filled += '\n';
    }
    return filled;
}

// Both gates asked of one paragraph of a block that is gated paragraph by
// paragraph (see PlanSegment::gate_text).
bool gates_hold_for_paragraph(std::string_view text, std::span<const DelimiterPair> pairs) {
    std::optional<TemplateScan> template_cache;
    return block_must_stay_verbatim(text, pairs) ||
           has_unsafe_template_markup(template_cache, text, BlockVariant::Paragraph, pairs);
}

// Lays out a Paragraph segment into piece, a fresh one. False when the
// paragraph cannot be wrapped, which fails the whole plan.
bool execute_paragraph(PlanSegment& segment, std::string_view block_text,
                       const ExecutionContext& context, WrapPiece& piece) {
    const FormatOptions& options = context.options;
    const std::string_view segment_text = segment.text.text(block_text);
    if (segment.gate_text && gates_hold_for_paragraph(segment_text, context.pairs)) {
        return false;
    }
    std::optional<PreparedSegment> prepared =
        prepare_paragraph_segment(segment, segment_text, block_text, options, context.pairs);
    if (!prepared) {
        return false;
    }
    // The prepared buffers go back to the thread on every way out.
    struct GiveBack {
        PreparedParagraph& paragraph;
        ~GiveBack() { recycle_prepared_paragraph(paragraph); }
    } give_back{prepared->paragraph};
    // The piece takes the code span ranges: the filler reads them there.
    piece.no_split = std::move(prepared->paragraph.no_split);
    const PreparedParagraph& paragraph = prepared->paragraph;
    piece.text = prepared->text;
    piece.first_prefix = segment.first_prefix;
    piece.continuation_prefix = segment.continuation_prefix;
    const WrapMode& mode = options.wrap;

    if (mode.kind == WrapKind::None || mode.kind == WrapKind::Paragraph) {
        piece.kind = WrapPieceKind::UnwrappedParagraph;
        piece.line_ending = segment.force_line_ending
                                ? normalised_line_ending(segment.line_ending, options)
                                : segment.line_ending;
        piece.escape_first_line = mode.kind == WrapKind::Paragraph && segment.plain_paragraph &&
                                  first_line_opens_block(first_source_line_content(paragraph.text));
        if (piece.escape_first_line &&
            escape_changes_text(paragraph.text, options.canonical, context.pairs)) {
            return false;
        }
        FillLease lease;
        if (nested_first_line_opens_block(segment, segment_text, piece, block_text,
                                          lease.scratch().line)) {
            return false;
        }
        return true;
    }

    const std::string_view first_prefix = segment.first_prefix.text(block_text);
    const std::string_view continuation_prefix = segment.continuation_prefix.text(block_text);
    std::uint64_t first_limit = 0;
    std::uint64_t continuation_limit = 0;
    if (mode.kind != WrapKind::Sentence) {
        const std::uint64_t width = wrap_column_of(mode);
        first_limit = limit_after_prefix(width, first_prefix);
        continuation_limit = limit_after_prefix(width, continuation_prefix);
    }
    piece.kind = WrapPieceKind::WrappedLines;
    // Lines are filled into vectors kept for the next paragraph, and the
    // piece gets copies of exactly their size.
    FillLease lease;
    FillScratch& scratch = lease.scratch();
    bool split_long_links = paragraph.links_normalisable;
    const auto fill = [&](std::uint64_t opening_limit) {
        scratch.lines.clear();
        scratch.fragments.clear();
        LineFiller filler(scratch.lines, scratch.fragments, paragraph.text, piece.no_split,
                          first_prefix, continuation_prefix, /*guard=*/true);
        filler.split_long_links = split_long_links;
        // An unbreakable piece followed by a word that would start a block
        // ("-", "1.", a lone tag) takes that word onto its own over-wide
        // line, in a paragraph of its own as in a list or quote.
        filler.lift_block_starts = true;
        const bool filled =
            lay_out_runs(filler, paragraph, mode, opening_limit, first_limit, continuation_limit);
        piece.lines.assign(scratch.lines.begin(), scratch.lines.end());
        piece.fragments.assign(scratch.fragments.begin(), scratch.fragments.end());
        scratch.fragments.clear(); // owned fragments are not kept alive by the scratch
        return filled;
    };
    const std::uint64_t cut = segment.plain_paragraph ? context.opening_cut : 0;
    const std::uint64_t opening_limit = first_limit > cut ? first_limit - cut : 1;
    if (!fill(opening_limit)) {
        return false;
    }
    // A plain paragraph whose first line starts like a block gets an escape
    // before that line (see check_written_lines). The escape takes a column,
    // so the paragraph is filled once more with its first line one narrower;
    // otherwise the escaped line overflows and wraps differently next time.
    //
    // The links are judged on the text as written, as the next run judges
    // them: when the only raw "<" that kept them as read is the one the
    // escape covers, the next run splits a long link, so this run splits it
    // too. The
    // escape must then still be written, or the next run would read the raw
    // "<" again.
    if (segment.plain_paragraph && mode.kind != WrapKind::Sentence && opening_limit > 1 &&
        first_line_opens_block(
            first_written_line(piece, piece.text.text(block_text), scratch.line))) {
        const bool escape_frees_links =
            !split_long_links &&
            find_protected_spans(escaped_first(paragraph.text), context.pairs).links_normalisable;
        split_long_links = split_long_links || escape_frees_links;
        if (!fill(opening_limit - 1)) {
            return false;
        }
        if (escape_frees_links && !first_line_opens_block(first_written_line(
                                      piece, piece.text.text(block_text), scratch.line))) {
            return false;
        }
    }
    const bool kept_blanks = paragraph.kept_blank;
    if (kept_blanks || paragraph.line_break_in_construct) {
        const std::string filled = filled_text(piece, piece.text.text(block_text), scratch.line);
        if ((kept_blanks && !kept_blanks_survive_filling(filled, context.pairs)) ||
            (paragraph.line_break_in_construct &&
             !words_survive_filling(std::string_view(filled).substr(0, filled.size() - 1),
                                    paragraph, options, context.pairs))) {
            return false;
        }
    }
    // The written line is tested in the scratch string this paragraph holds
    // already: a second lease would find it in use and make a fresh one.
    if (nested_first_line_opens_block(segment, segment_text, piece, block_text, scratch.line)) {
        return false;
    }
    piece.line_ending = normalised_line_ending(segment.line_ending, options);
    piece.final_line_ending = segment.plain_paragraph ? segment.line_ending : std::string_view();
    piece.ending_after_every_line = segment.force_line_ending;
    piece.escape_first_line = false;
    return true;
}

// Whether a paragraph (of a list item) that cannot be wrapped may keep its
// own lines while the rest of its block is formatted. Its text and its line
// breaks stay as read; only the prefixes before its lines are the ones
// written for its neighbours, and a paragraph's continuation line reads the
// same at any indentation inside its container. Template tags are the
// exception: a tag the paragraph leaves open may close in a later item,
// whose text must then stay as read too, so the whole block does.
bool may_write_paragraph_as_read(const PlanSegment& segment, std::string_view block_text,
                                 const ExecutionContext& context) {
    return segment.lines_as_read_alone &&
           template_tags_complete(segment.text.text(block_text), context.pairs);
}

// The paragraph's text as read behind the prefixes of its segment, every
// byte protected (blanks at a line's end inside a code span are code).
void push_paragraph_as_read(const PlanSegment& segment, std::string_view block_text,
                            const FormatOptions& options, std::vector<WrapPiece>& pieces) {
    WrapPiece& piece = pieces.emplace_back();
    piece.kind = WrapPieceKind::UnwrappedParagraph;
    piece.text = segment.text;
    const std::string_view text = segment.text.text(block_text);
    if (!text.empty()) {
        piece.no_split.push_back(ByteRange{0, text.size()});
    }
    piece.first_prefix = segment.first_prefix;
    piece.continuation_prefix = segment.continuation_prefix;
    piece.line_ending = segment.force_line_ending
                            ? normalised_line_ending(segment.line_ending, options)
                            : segment.line_ending;
}

// Appends the piece that one segment gives, if any, to pieces; false when
// the segment fails the whole plan. Pieces are made where they stay: a piece
// is large, and moving each one twice on its way cost as much as the other
// work on a short paragraph.
bool execute_segment(PlanSegment& segment, std::string_view block_text,
                     const ExecutionContext& context, std::vector<WrapPiece>& pieces) {
    switch (segment.kind) {
    case PlanSegmentKind::LineEnding: {
        const std::string_view ending =
            normalised_line_ending(segment.line_ending, context.options);
        if (!ending.empty()) {
            WrapPiece& piece = pieces.emplace_back();
            piece.kind = WrapPieceKind::TextPiece;
            piece.text = TextFragment::owned(ending);
        }
        return true;
    }
    case PlanSegmentKind::VerbatimText: {
        WrapPiece& piece = pieces.emplace_back();
        piece.kind = WrapPieceKind::TextPiece;
        piece.text = segment.text;
        return true;
    }
    case PlanSegmentKind::NestedPlan: {
        internal_check(segment.plan != nullptr, "a nested plan segment holds its plan");
        std::optional<WrapResult> nested =
            execute_plan(*segment.plan, segment.text.text(block_text), context);
        if (!nested) {
            return false;
        }
        WrapPiece& piece = pieces.emplace_back();
        piece.kind = WrapPieceKind::NestedPlanResult;
        piece.nested = std::make_unique<WrapResult>(std::move(*nested));
        piece.text = segment.text;
        return true;
    }
    case PlanSegmentKind::NestedDocument: {
        internal_check(segment.nested_document != nullptr &&
                           segment.nested_document->source != nullptr,
                       "a nested document segment holds its source");
        const NestedDocumentSegment& nested = *segment.nested_document;
        WrapPiece& piece = pieces.emplace_back();
        piece.kind = WrapPieceKind::NestedDocumentResult;
        piece.nested_document = std::make_unique<NestedDocumentPiece>();
        NestedDocumentPiece& written = *piece.nested_document;
        written.line_prefix = nested.line_prefix;
        written.first_line = nested.first_line;
        if (nested.line_prefix.kind == NestedLinePrefixKind::IndentWithEnding) {
            written.line_prefix.line_ending =
                normalised_line_ending(nested.line_prefix.line_ending, context.options);
        }
        written.document = format_nested_markdown(nested, context);
        return true;
    }
    case PlanSegmentKind::Paragraph:
        if (!execute_paragraph(segment, block_text, context, pieces.emplace_back())) {
            pieces.pop_back();
            if (!may_write_paragraph_as_read(segment, block_text, context)) {
                return false;
            }
            push_paragraph_as_read(segment, block_text, context.options, pieces);
        }
        return true;
    }
    internal_error("internal error: entered unreachable code: plan segment kind");
}

// Whether a written line, put after an earlier line of the same paragraph,
// would end the paragraph or open a block: a blank line does, and so does any
// line that the block-start tests for continuation lines claim.
bool breaks_paragraph(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos ||
           continuation_starts_block(line);
}

// Whether some sub-line of text after its first breaks the paragraph.
bool later_sub_line_breaks(std::string_view text) {
    LineIterator lines{text, 0};
    next_source_line(lines);
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        if (breaks_paragraph(line->content)) {
            return true;
        }
    }
    return false;
}

// The check on the written lines of a sequence's paragraph pieces. The first
// line of a plain paragraph gets its escape decided here. Every later line of
// a paragraph (and, in a single-line paragraph, every line after the first
// line met) must not break the paragraph; a filled line that the filler's
// guard already accepted and that holds no line break is not tested again.
bool check_written_lines(WrapResult& result, std::string_view block_text,
                         std::optional<bool> paragraph_single_line, bool canonical,
                         std::span<const DelimiterPair> pairs) {
    bool first_line_met = false;
    FillLease lease;
    std::string& scratch = lease.scratch().line;
    for (WrapPiece& piece : result.pieces) {
        if (piece.kind == WrapPieceKind::UnwrappedParagraph) {
            if (later_sub_line_breaks(piece.text.text(block_text))) {
                return false;
            }
            continue;
        }
        if (piece.kind != WrapPieceKind::WrappedLines) {
            continue;
        }
        const std::string_view prepared = piece.text.text(block_text);
        for (std::size_t index = 0; index < piece.lines.size(); ++index) {
            const WrappedLine& line = piece.lines[index];
            std::string_view text;
            if (line.end_fragment - line.first_fragment == 1 &&
                line.hard_break == HardBreakKind::None) {
                text = piece.fragments[line.first_fragment].text(prepared);
            } else {
                wrapped_line_text(piece, line, prepared, scratch);
                text = scratch;
            }
            if (!first_line_met) {
                first_line_met = true;
                if (paragraph_single_line.has_value()) {
                    LineIterator lines{text, 0};
                    const std::optional<SourceLine> first = next_source_line(lines);
                    piece.escape_first_line = first && first_line_opens_block(first->content);
                    if (piece.escape_first_line &&
                        escape_changes_text(prepared, canonical, pairs)) {
                        return false;
                    }
                }
                if (later_sub_line_breaks(text)) {
                    return false;
                }
                continue;
            }
            const bool tested_by_filler = line.guard_accepted && !holds_line_break(text);
            if (tested_by_filler) {
                continue;
            }
            const bool whole_line_is_later = index > 0 || paragraph_single_line.value_or(false);
            if (whole_line_is_later) {
                LineIterator lines{text, 0};
                const std::optional<SourceLine> first = next_source_line(lines);
                if (!first || breaks_paragraph(first->content)) {
                    return false;
                }
            }
            if (later_sub_line_breaks(text)) {
                return false;
            }
        }
    }
    return true;
}

std::optional<WrapResult> execute_sequence(WrapPlan& plan, std::string_view block_text,
                                           const ExecutionContext& context) {
    WrapResult result;
    // Most segments give a piece: one allocation, and no piece moved twice.
    result.pieces.reserve(plan.segments.size());
    for (PlanSegment& segment : plan.segments) {
        if (!execute_segment(segment, block_text, context, result.pieces)) {
            return std::nullopt;
        }
    }
    if (!check_written_lines(result, block_text, plan.paragraph_single_line,
                             context.options.canonical, context.pairs)) {
        return std::nullopt;
    }
    result.trim_final_newline = plan.trim_final_newline;
    return result;
}

std::optional<WrapResult> execute_plan(WrapPlan& plan, std::string_view text,
                                       const ExecutionContext& context) {
    switch (plan.form) {
    case WrapPlanForm::NoPlan:
        return std::nullopt;
    case WrapPlanForm::Choice: {
        internal_check(plan.alternatives != nullptr, "a choice holds its alternatives");
        const bool holds = plan.selector == ChoiceSelector::FootnotesFormatted
                               ? context.options.format_footnotes
                               : context.options.wrap.kind == WrapKind::None;
        return execute_plan(holds ? plan.alternatives->first : plan.alternatives->second, text,
                            context);
    }
    case WrapPlanForm::Fallback: {
        internal_check(plan.alternatives != nullptr, "a fallback holds its alternatives");
        if (plan.alternatives->first.form != WrapPlanForm::NoPlan) {
            std::optional<WrapResult> first = execute_plan(plan.alternatives->first, text, context);
            if (first) {
                return first;
            }
        }
        return execute_plan(plan.alternatives->second, text, context);
    }
    case WrapPlanForm::SegmentSequence:
        return execute_sequence(plan, text, context);
    }
    internal_error("internal error: entered unreachable code: wrap plan form");
}

} // namespace

std::optional<WrapResult> wrap_markdown_paragraph(WrapPlan& plan, std::string_view block_text,
                                                  const FormatOptions& options,
                                                  std::span<const DelimiterPair> pairs,
                                                  std::uint64_t opening_cut,
                                                  ChildMarkdownFormatter format_child) {
    const ExecutionContext context{options, pairs, opening_cut, format_child};
    return execute_plan(plan, block_text, context);
}

bool ends_sentence(std::string_view word) {
    std::size_t end = word.size();
    while (end > 0) {
        const char c = word[end - 1];
        if (c != ')' && c != ']' && c != '}' && c != '"' && c != '\'') {
            break;
        }
        --end;
    }
    if (end == 0) {
        return false;
    }
    const char last = word[end - 1];
    return last == '.' || last == '!' || last == '?';
}

bool ends_with_abbreviation(std::string_view word, std::string_view abbreviation) {
    if (word.size() < 4 || abbreviation.size() != 4 || !is_char_boundary(word, word.size() - 4)) {
        return false;
    }
    return equals_ignoring_ascii_case(word.substr(word.size() - 4), abbreviation);
}

} // namespace tovrin

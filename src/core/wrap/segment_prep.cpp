// Paragraph segment preparation: see segment_prep.h.
//
// A segment is prepared whole unless it holds hard line breaks (or, when its
// line breaks are kept, any line break). Then it is cut into chunks, each
// chunk is prepared with the protected spans that fall inside it, and the
// prepared chunks are joined again, each followed by its hard-break marker and
// the line ending it had, while the words cover only the chunk texts. The
// break list records, per chunk, how many words end there and which hard
// break follows them, so that the executor can lay out each chunk as a run.
#include "core/wrap/segment_prep.h"

#include "core/ascii.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/wrap/abbreviations.h"
#include "core/wrap/inline/scanner.h"
#include "core/wrap/protected_spans.h"

#include <algorithm>
#include <functional>

namespace tovrin {

namespace {

// Whether a line's hard break is its final backslash (the backslash is then
// not part of the break's content) rather than its trailing spaces.
bool made_by_backslash(std::string_view line, const LineHardBreak& hard_break) {
    const std::string_view unblanked = trim_spaces_and_tabs_end(line);
    return ends_with_odd_backslash_run(unblanked) &&
           hard_break.content.data() + hard_break.content.size() <
               unblanked.data() + unblanked.size();
}

// Whether a line ends in one of pandoc's abbreviations (before trailing
// blanks) and has a line after it: joined, the break would be read as a
// non-breaking space.
bool ends_in_abbreviation(const SourceLine& line) {
    return !line.terminator.empty() &&
           ends_with_pandoc_abbreviation(trim_spaces_and_tabs_end(line.content));
}

// Whether some line's content ends in two spaces or in a backslash (perhaps
// before trailing blanks), or, with `abbreviations`, in one of pandoc's
// abbreviations: only then can joined lines hold a break to keep.
bool has_hard_break_candidate(std::string_view text, bool abbreviations) {
    LineIterator lines{text, 0};
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        if (line->content.ends_with("  ") ||
            trim_spaces_and_tabs_end(line->content).ends_with('\\') ||
            (abbreviations && ends_in_abbreviation(*line))) {
            return true;
        }
    }
    return false;
}

// Whether a code span or inline math that is not itself a protected code
// span (one inside a link's text, emphasis or an HTML element) runs over a
// line that ends in blanks. They are the code's content, but only a code
// span standing alone is kept from the trimming of line ends; the paragraph
// is written as read, where they are kept.
bool nested_code_ends_line_in_blank(std::string_view text, const ProtectedSpans& spans) {
    // Most paragraphs have no line that ends in a blank at all.
    if (!blank_ends_line_within(text, 0, text.size())) {
        return false;
    }
    InlineScanner scanner(text);
    std::size_t next = 0; // the first protected span that may still match
    for (const ByteRange& code : code_and_math_spans(scanner)) {
        while (next < spans.spans.size() && spans.spans[next].span.end_offset() <= code.start) {
            ++next;
        }
        if (next < spans.spans.size() && spans.spans[next].kind == ProtectedSpanKind::Code &&
            spans.spans[next].span.begin_offset() == code.start &&
            spans.spans[next].span.end_offset() == code.end) {
            continue;
        }
        if (blank_ends_line_within(text, code.start, code.end)) {
            return true;
        }
    }
    return false;
}

// The offset in `text` just after `part`, which must be a slice of it (an
// empty view that points elsewhere would give a wild offset).
std::uint64_t end_offset_in(std::string_view text, std::string_view part) {
    const std::less_equal<const char*> not_after;
    internal_check(not_after(text.data(), part.data()) &&
                       not_after(part.data() + part.size(), text.data() + text.size()),
                   "a line part lies inside its paragraph");
    return static_cast<std::uint64_t>(part.data() - text.data()) + part.size();
}

ProtectedSpan shifted_span(const ProtectedSpan& span, std::uint64_t from, std::uint64_t to) {
    return ProtectedSpan{
        new_span(span.span.begin_offset() - from + to, span.span.end_offset() - from + to),
        span.kind};
}

struct ChunkSpans {
    std::vector<ProtectedSpan> spans;
    bool cannot_wrap = false;
};

// The segment's spans that fall in [start, end), in chunk offsets. A span that
// crosses an end of the chunk is scanned again over its part inside it.
// `first` is the index of the first span that may end after start; it only
// moves forward, since chunks come in text order.
ChunkSpans chunk_spans(std::string_view text, std::span<const ProtectedSpan> spans,
                       std::size_t& first, std::uint64_t start, std::uint64_t end) {
    ChunkSpans result;
    while (first < spans.size() && spans[first].span.end_offset() <= start) {
        ++first;
    }
    for (std::size_t index = first; index < spans.size(); ++index) {
        const ProtectedSpan& span = spans[index];
        const std::uint64_t span_start = span.span.begin_offset();
        const std::uint64_t span_end = span.span.end_offset();
        if (span_start >= end) {
            break;
        }
        if (span_end <= start) {
            continue;
        }
        if (span_start >= start && span_end <= end) {
            result.spans.push_back(shifted_span(span, start, 0));
            continue;
        }
        const std::uint64_t part_start = std::max(span_start, start);
        const std::uint64_t part_end = std::min(span_end, end);
        const ProtectedSpans rescan =
            find_protected_spans(text.substr(part_start, part_end - part_start), {});
        if (rescan.status == ProtectedSpansStatus::CannotWrap) {
            result.cannot_wrap = true;
            return result;
        }
        for (const ProtectedSpan& inner : rescan.spans) {
            result.spans.push_back(shifted_span(inner, 0, part_start - start));
        }
    }
    return result;
}

// Whether the line breaks and the blanks other than single spaces (see
// is_kept_blank) that a text whose lines were joined still holds lie inside
// constructs that the text's own scan finds, so that the next run keeps them
// too. When words were cut, only those inside words count: filling lays out
// the words again, and a break between two becomes a space.
// Joining lines can pair "*" or "_" runs that a line break kept apart, and a
// pair that starts before a construct hides it from the next run, which then
// joins the break, or collapses the blanks, that the construct held.
//
// With `every_blank`, every space and TAB inside words counts too: the
// canonical rewrite of "_" emphasis as "*" can end a construct that held a
// space, and the next run would then break the line there. A blank after
// one of pandoc's abbreviations (with `abbreviations`) is kept in its word
// by the cutting itself.
bool kept_breaks_stay_inside_spans(const PreparedParagraph& prepared, bool made_words,
                                   std::span<const DelimiterPair> pairs, bool every_blank = false,
                                   bool abbreviations = false) {
    const std::string_view text = prepared.text;
    if (!every_blank && !holds_line_break(text) && !prepared.kept_blank) {
        return true;
    }
    const auto counts = [every_blank, abbreviations, text](std::size_t p) {
        const char c = text[p];
        if (!every_blank) {
            return is_line_break_byte(c) || is_kept_blank(text, p);
        }
        return is_space_tab_or_line_break(c) && !(abbreviations && is_space_or_tab(c) &&
                                                  ends_with_pandoc_abbreviation(text.substr(0, p)));
    };
    std::vector<std::size_t> kept;
    if (made_words) {
        for (const WrapWord& word : prepared.words) {
            for (std::size_t p = word.span.begin_offset(); p < word.span.end_offset(); ++p) {
                if (counts(p)) {
                    kept.push_back(p);
                }
            }
        }
    } else {
        for (std::size_t p = 0; p < text.size(); ++p) {
            if (counts(p)) {
                kept.push_back(p);
            }
        }
    }
    if (kept.empty()) {
        return true;
    }
    const ProtectedSpans rescan = find_protected_spans(text, pairs);
    if (rescan.status == ProtectedSpansStatus::CannotWrap) {
        return false;
    }
    if (!spans_holding(rescan, kept)) {
        return false;
    }
    // The next run keeps the blanks only where it writes their construct as
    // it stands: emphasis that a line break kept from pairing, joined, would
    // have them collapsed.
    std::erase_if(kept, [text](std::size_t p) { return !is_kept_blank(text, p); });
    const std::optional<std::vector<std::size_t>> holders = spans_holding(rescan, kept);
    return holders && constructs_written_as_they_stand(text, rescan, *holders);
}

void append_prepared_chunk(PreparedParagraph& joined, const PreparedParagraph& chunk) {
    const std::uint64_t shift = joined.text.size();
    joined.links_normalisable = joined.links_normalisable && chunk.links_normalisable;
    joined.line_break_in_construct =
        joined.line_break_in_construct || chunk.line_break_in_construct;
    joined.text += chunk.text;
    for (const ByteRange& range : chunk.no_split) {
        joined.no_split.push_back(ByteRange{range.start + shift, range.end + shift});
    }
    for (const WrapWord& word : chunk.words) {
        joined.words.push_back(
            WrapWord{new_span(word.span.begin_offset() + shift, word.span.end_offset() + shift),
                     word.width});
    }
}

} // namespace

WrapBehaviour segment_wrap_behaviour(const PlanSegment& segment, const WrapMode& mode) {
    if (mode.kind != WrapKind::None) {
        return WrapBehaviour::JoinLines;
    }
    if (segment.plain_paragraph) {
        return WrapBehaviour::CopyLines;
    }
    return segment.keep_line_breaks ? WrapBehaviour::KeepLineBreaks : WrapBehaviour::JoinLines;
}

std::vector<ParagraphChunk> cut_paragraph_chunks(std::string_view text,
                                                 std::span<const ProtectedSpan> spans,
                                                 WrapBehaviour behaviour, bool abbreviations) {
    std::vector<ParagraphChunk> chunks;
    if (behaviour == WrapBehaviour::CopyLines ||
        (behaviour == WrapBehaviour::JoinLines && !has_hard_break_candidate(text, abbreviations))) {
        return chunks;
    }
    std::uint64_t chunk_start = 0;
    std::size_t span_index = 0;
    LineIterator lines{text, 0};
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        const std::uint64_t content_end = line->start + line->content.size();
        const std::uint64_t line_end = line->start + line->line.size();
        // A line end inside a code span (a span may run over lines) breaks
        // nothing. One inside raw HTML, math or a LaTeX command is kept as it
        // stands, so an abbreviation before it needs no break of its own.
        while (span_index < spans.size() && spans[span_index].span.end_offset() <= content_end) {
            ++span_index;
        }
        bool in_verbatim = false;
        if (span_index < spans.size()) {
            const ProtectedSpan& span = spans[span_index];
            const bool inside =
                span.span.begin_offset() < content_end && content_end < span.span.end_offset();
            if (inside && span.kind == ProtectedSpanKind::Code) {
                continue;
            }
            in_verbatim = inside && span.kind == ProtectedSpanKind::Verbatim;
        }
        LineHardBreak hard_break = detect_hard_break(line->content);
        // Trailing spaces on the paragraph's last line are trailing blanks,
        // not a hard break: written as one, they would show a backslash.
        // (A break made by a backslash, perhaps before trailing blanks, stays.)
        // The line is read as it is left without them, so that a backslash
        // they followed reads the same as when the output is read again.
        if (line_end == text.size() && hard_break.kind == HardBreakKind::SpaceBackslash &&
            !made_by_backslash(line->content, hard_break)) {
            hard_break = detect_hard_break(trim_spaces_and_tabs_end(line->content));
        }
        if (hard_break.kind != HardBreakKind::None) {
            chunks.push_back(ParagraphChunk{chunk_start, end_offset_in(text, hard_break.content),
                                            hard_break.kind, line->terminator});
            chunk_start = line_end;
        } else if (!line->terminator.empty() &&
                   (behaviour == WrapBehaviour::KeepLineBreaks ||
                    (abbreviations && !in_verbatim && ends_in_abbreviation(*line)))) {
            chunks.push_back(ParagraphChunk{
                chunk_start, end_offset_in(text, trim_spaces_and_tabs_end(line->content)),
                HardBreakKind::None, line->terminator});
            chunk_start = line_end;
        }
    }
    if (!chunks.empty() && chunk_start < text.size()) {
        chunks.push_back(ParagraphChunk{chunk_start, text.size(), HardBreakKind::None, {}});
    }
    return chunks;
}

std::optional<PreparedSegment> prepare_paragraph_segment(PlanSegment& segment,
                                                         std::string_view segment_text,
                                                         std::string_view block_text,
                                                         const FormatOptions& options,
                                                         std::span<const DelimiterPair> pairs) {
    const WrapBehaviour behaviour = segment_wrap_behaviour(segment, options.wrap);
    if (segment.protected_spans.status == ProtectedSpansStatus::NotFilled) {
        segment.protected_spans = find_protected_spans(segment_text, pairs);
    }
    const ProtectedSpans& protected_spans = segment.protected_spans;
    if (protected_spans.status == ProtectedSpansStatus::CannotWrap ||
        nested_code_ends_line_in_blank(segment_text, protected_spans) ||
        (options.pandoc_abbreviations && abbreviation_blank_ends_line(segment_text))) {
        return std::nullopt;
    }
    const bool make_words = options.wrap.kind == WrapKind::Sentence ||
                            options.wrap.kind == WrapKind::Column ||
                            options.wrap.kind == WrapKind::SentenceColumn;
    const ProtectedSpansView segment_view = protected_spans_view(protected_spans);

    std::optional<PreparedParagraph> prepared;
    const bool abbreviations = options.pandoc_abbreviations;
    const std::vector<ParagraphChunk> chunks =
        cut_paragraph_chunks(segment_text, protected_spans.spans, behaviour, abbreviations);
    if (chunks.empty()) {
        prepared = prepare_paragraph_text(segment_view, segment_text, behaviour, options.canonical,
                                          pairs, make_words, false, abbreviations);
        if (prepared) {
            prepared->kept_blank = holds_kept_blank(prepared->text);
        }
        if (!prepared || (behaviour == WrapBehaviour::JoinLines &&
                          !kept_breaks_stay_inside_spans(*prepared, make_words, pairs))) {
            return std::nullopt;
        }
    } else {
        prepared.emplace();
        std::size_t first_span = 0;
        for (const ParagraphChunk& chunk : chunks) {
            const std::string_view chunk_text =
                segment_text.substr(chunk.start, chunk.end - chunk.start);
            ChunkSpans spans = chunk_spans(segment_text, protected_spans.spans, first_span,
                                           chunk.start, chunk.end);
            if (spans.cannot_wrap) {
                return std::nullopt;
            }
            ProtectedSpansView view;
            view.spans = spans.spans;
            view.no_inline_markup = segment_view.no_inline_markup ||
                                    (spans.spans.empty() && has_no_inline_markup(chunk_text));
            view.links_normalisable =
                protected_spans.links_normalisable || !has_raw_angle_bracket(chunk_text);
            // Emphasis may run across a hard break, so the canonical rewrite
            // reads the joined text below, not a chunk alone.
            std::optional<PreparedParagraph> part =
                prepare_paragraph_text(view, chunk_text, behaviour, false, pairs, make_words,
                                       behaviour == WrapBehaviour::JoinLines, abbreviations);
            if (!part) {
                return std::nullopt;
            }
            // A hard break with no word before it in its chunk (a line of
            // only a backslash after another hard break, or first) has no
            // line to end when filled: leave the paragraph as read.
            if (make_words && chunk.hard_break != HardBreakKind::None && part->words.empty()) {
                return std::nullopt;
            }
            append_prepared_chunk(*prepared, *part);
            recycle_prepared_paragraph(*part);
            if (make_words) {
                prepared->breaks.push_back(
                    ParagraphBreak{prepared->words.size(), chunk.hard_break});
            }
            prepared->text += hard_break_text(chunk.hard_break);
            prepared->text += chunk.line_ending;
        }
        prepared->kept_blank = holds_kept_blank(prepared->text);
        // The rewrite keeps every offset, so the words still hold; but the
        // words were cut before it, and the next run cuts the rewritten text.
        if (options.canonical && prepared->text.find('_') != std::string::npos) {
            std::string canonical = canonical_emphasis_text(prepared->text, pairs);
            if (canonical != prepared->text) {
                prepared->text = std::move(canonical);
                if (make_words && !words_cut_alike(*prepared, abbreviations)) {
                    return std::nullopt;
                }
            }
        }
    }

    // A canonical rewrite of "_" runs may change what the next run's scan
    // protects; the words cut before it must still hold.
    if (options.canonical && make_words && segment_text.find('_') != std::string_view::npos &&
        !kept_breaks_stay_inside_spans(*prepared, true, pairs, true, abbreviations)) {
        return std::nullopt;
    }

    PreparedSegment result;
    result.text = prepared->text == segment_text ? segment.text
                                                 : text_fragment_of(block_text, prepared->text);
    result.paragraph = std::move(*prepared);
    return result;
}

} // namespace tovrin

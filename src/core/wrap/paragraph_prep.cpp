// Paragraph preparation: see paragraph_prep.h.
//
// Two passes. The first walks the input and writes the prepared text:
// protected constructs are copied, tidied or normalised whole, and every
// stretch of blanks (with a hard-break backslash and a line break, if any) is
// rewritten by the behaviour. The second walks the prepared text and cuts it
// into words, each extended piece by piece over whole inline constructs, so
// that no line break can fall inside one, and over the next word after a "*"
// or "_" run that pandoc would read as an opener at a line end. Four
// constructs must be whole where they start (inline math, a LaTeX command, a
// code span, a link); when one is not, the paragraph cannot be prepared and is
// left as it was read.
#include "core/wrap/paragraph_prep.h"

#include "core/ascii.h"
#include "core/byte_search.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/utf8.h"
#include "core/word_bits.h"
#include "core/wrap/abbreviations.h"
#include "core/wrap/heading_text.h"
#include "core/wrap/inline/braces.h"
#include "core/wrap/inline/composite.h"
#include "core/wrap/inline/emphasis.h"
#include "core/wrap/inline/html.h"
#include "core/wrap/inline/link_normalize.h"
#include "core/wrap/inline/links.h"
#include "core/wrap/inline/scanner.h"
#include "core/wrap/inline/strikethrough.h"
#include "core/wrap/inline/trim.h"
#include "core/wrap/protected_spans.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tovrin {

namespace {

// An inline link or image that the first pass found in its normal form and
// copied as it was read: its bytes in the prepared text, from its start to
// its ")", are those read, and so are the brackets found in them.
struct LinkAsRead {
    std::size_t start = 0; // in the prepared text
    LinkBrackets brackets; // in the prepared text
};

// The buffers of the last prepared paragraph given back on this thread (see
// recycle_prepared_paragraph): nearly every paragraph fits in them, so
// preparing one allocates nothing for its text, words and breaks.
struct SpareParagraphBuffers {
    std::string text;
    std::vector<WrapWord> words;
    std::vector<ParagraphBreak> breaks;
    std::vector<LinkAsRead> links_as_read;
};

SpareParagraphBuffers& spare_paragraph_buffers() {
    thread_local SpareParagraphBuffers spare;
    return spare;
}

// Buffers larger than this go back to the allocator: one huge paragraph
// does not hold its memory for the rest of the thread's work.
constexpr std::size_t kKeptParagraphBytes = std::size_t{1} << 16;

// Keeps `used` as the spare of its kind when it is the larger one and not
// too large; emptied either way.
template <typename Buffer>
void keep_larger_buffer(Buffer& spare, Buffer& used, std::size_t element_size) {
    if (used.capacity() > spare.capacity() &&
        used.capacity() * element_size <= kKeptParagraphBytes) {
        spare = std::move(used);
        spare.clear();
    }
    used = Buffer();
}

// Where the line break read at the backslash at p ends, before the line's
// terminator: an unescaped backslash that ends its line, or that only a TAB
// or one space follows (see detect_hard_break). Trailing spaces make their own
// break, the backslash before them being text.
std::optional<std::size_t> backslash_break_end(std::string_view text, std::size_t p) {
    if (text[p] != '\\') {
        return std::nullopt;
    }
    // What follows is tested before the run is counted: only the last
    // backslash of a run can pass it, so a long run is counted once and
    // asking at each of its backslashes stays linear.
    std::size_t end = p + 1;
    while (end < text.size() && is_space_or_tab(text[end])) {
        ++end;
    }
    if (end < text.size() && !is_line_break_byte(text[end])) {
        return std::nullopt;
    }
    if (!ends_with_odd_backslash_run(text.substr(0, p + 1))) {
        return std::nullopt;
    }
    std::size_t spaces = 0;
    while (end - spaces > p + 1 && text[end - spaces - 1] == ' ') {
        ++spaces;
    }
    if (spaces >= 2) {
        return std::nullopt;
    }
    return end;
}

// A backslash that only the trailing blanks just dropped followed now ends
// the paragraph, where the next run reads it as a hard break and writes the
// blanks before it as that break is written ("a  \\" as "a \\"): they are
// written so here.
void write_uncovered_final_backslash(std::string& out) {
    if (!ends_with_odd_backslash_run(out)) {
        return;
    }
    const std::size_t backslash = out.size() - 1;
    std::size_t content_end = backslash;
    while (content_end > 0 && (out[content_end - 1] == ' ' || out[content_end - 1] == '\t')) {
        --content_end;
    }
    if (content_end == backslash) {
        return;
    }
    const bool space = out[backslash - 1] == ' ';
    out.resize(content_end);
    out += hard_break_text(space ? HardBreakKind::SpaceBackslash : HardBreakKind::Backslash);
}

// Writes one stretch of the input that scan_line_end classified as `kind`
// (blanks, perhaps a hard-break backslash, perhaps one line break) under the
// behaviour; `reaches_end` tells that nothing of the input follows it.
void write_line_end(std::string& out, std::string_view stretch, bool reaches_end,
                    WrapBehaviour behaviour, HardBreakKind kind) {
    const std::string_view line_break = final_line_break(stretch);
    const std::string_view before_break = stretch.substr(0, stretch.size() - line_break.size());
    // Two trailing spaces at the very end of a paragraph break no line: they
    // are trailing blanks, dropped like any others.
    if (reaches_end && kind == HardBreakKind::SpaceBackslash &&
        before_break.find('\\') == std::string_view::npos) {
        kind = HardBreakKind::None;
    }
    if (behaviour != WrapBehaviour::CopyLines) {
        if (kind == HardBreakKind::None) {
            if (behaviour == WrapBehaviour::KeepLineBreaks && !line_break.empty()) {
                out += line_break;
            } else if (!reaches_end && !out.empty() && out.back() != ' ' && out.back() != '\n' &&
                       out.back() != '\r') {
                out += ' ';
            }
            return;
        }
        // A line of a lone backslash after a joined line break: the space
        // that joined the lines is the space before the backslash.
        if (kind == HardBreakKind::SpaceBackslash && !out.empty() && out.back() == ' ') {
            out += '\\';
        } else {
            out += hard_break_text(kind);
        }
        out += line_break;
        return;
    }
    if (kind == HardBreakKind::None) {
        if (line_break.empty() && !reaches_end) {
            out += stretch;
            return;
        }
        out += trim_spaces_and_tabs_end(before_break);
        if (reaches_end && !before_break.empty()) {
            write_uncovered_final_backslash(out);
        }
        out += line_break;
        return;
    }
    std::string_view blanks = trim_spaces_and_tabs_end(before_break);
    if (!blanks.empty() && blanks.back() == '\\') {
        blanks.remove_suffix(1);
    }
    out += trim_spaces_and_tabs_end(blanks);
    out += hard_break_text(kind);
    out += line_break;
}

// Whether a Verbatim span is a reference link ("[text][label]" or
// "[text][]"): the other Verbatim spans open with "!" (an image), a
// backtick, "{", a backslash or "<".
bool is_reference_link_text(std::string_view text) {
    return text.starts_with('[');
}

// Whether a line of the text ends in a hard break (two spaces or a
// backslash before its line break), which joining the lines would lose.
bool breaks_hard_inside(std::string_view text) {
    LineIterator lines{text, 0};
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        if (!line->terminator.empty() &&
            (line->content.ends_with('\\') || line->content.ends_with("  "))) {
            return true;
        }
    }
    return false;
}

// Whether a byte after a blank may belong to the stretch that
// scan_line_end_from reads from the blank: another blank, the backslash of a
// hard break, or a line break.
bool may_extend_blank_stretch(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\\' || is_line_break_byte(c);
}

// Whether Writer::copy_plain passes each of the eight bytes at `bytes`
// (and so may read the ninth): none is a control byte (TAB, line breaks and
// form feed among them) or a backslash, and no space among them is followed
// by a byte that may extend a blank stretch (a space, a control byte or a
// backslash). Each test marks every byte it matches and may mark more, which
// only sends the bytes to the byte-wise loop.
bool passes_eight_plain_bytes(const char* bytes) {
    const auto controls = [](std::uint64_t word) {
        return (word - kEveryByteOne * 0x20) & ~word & kEveryByteHighBit;
    };
    const auto extending = [&controls](std::uint64_t word) {
        return controls(word) | word_holds_byte(word, ' ') | word_holds_byte(word, '\\');
    };
    const std::uint64_t word = word_at(bytes);
    const std::uint64_t next = word_at(bytes + 1);
    const std::uint64_t spaces = word_holds_byte(word, ' ');
    return (controls(word) | word_holds_byte(word, '\\') | (spaces & extending(next))) == 0;
}

// A Markup span that runs across lines, rebuilt line by line.
std::string rebuild_markup_lines(std::string_view span, bool join_markup_lines) {
    std::string rebuilt;
    rebuilt.reserve(span.size());
    LineIterator lines{span, 0};
    if (join_markup_lines) {
        while (const std::optional<SourceLine> line = next_source_line(lines)) {
            const std::string collapsed =
                collapse_inline_whitespace(trim_unicode_white_space(line->content));
            if (collapsed.empty()) {
                continue;
            }
            if (!rebuilt.empty()) {
                rebuilt += ' ';
            }
            rebuilt += collapsed;
        }
        return rebuilt;
    }
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        if (line->terminator.empty()) {
            rebuilt += line->content;
            break;
        }
        const LineHardBreak hard = detect_hard_break(line->content);
        if (hard.kind == HardBreakKind::None) {
            rebuilt += trim_spaces_and_tabs_end(line->content);
        } else {
            rebuilt += hard.content;
            rebuilt += hard_break_text(hard.kind);
        }
        rebuilt += line->terminator;
    }
    return rebuilt;
}

// A search forward from a position for the first byte of a kind.
struct ForwardSearch {
    bool known = false;
    std::size_t from = 0;
    std::size_t found = 0;
};

// The first pass: the prepared text and its no-split ranges.
struct Writer {
    const ProtectedSpansView& spans;
    std::string_view input;
    WrapBehaviour behaviour;
    bool join_markup_lines;
    InlineScanner scanner;
    std::string out;
    std::vector<ByteRange> no_split;
    // Positions of the output, in order, where a line break that directly
    // followed a "*" or "_" was joined into a space (see WordWalk).
    std::vector<std::size_t> joined_after_run;
    // The links written as read, in order (see LinkAsRead), when asked for.
    std::vector<LinkAsRead>* links_as_read = nullptr;
    // The start of the input line that holds `scanned`, the furthest
    // position asked about so far: positions only grow, so each byte is
    // looked at once however many blanks a long line holds.
    std::size_t line_start = 0;
    std::size_t scanned = 0;
    // Set when the paragraph must be written as read (see write_span).
    bool as_read = false;
    bool line_break_in_construct = false; // see PreparedParagraph
    // The last searches for a line break and for an ASCII blank after a
    // span's end (see first_after): spans come in text order, so each
    // search goes on from where the last one stopped.
    ForwardSearch break_search;
    ForwardSearch blank_search;

    // Writes into `buffer`, emptied, whose capacity is reused.
    Writer(const ProtectedSpansView& spans_, std::string_view input_, WrapBehaviour behaviour_,
           bool join_markup_lines_, std::string buffer = {})
        : spans(spans_), input(input_), behaviour(behaviour_),
          join_markup_lines(join_markup_lines_), scanner(input_), out(std::move(buffer)) {
        out.clear();
        out.reserve(input.size());
    }

    // Writes the span that starts at its start and answers where to go on.
    std::size_t write_span(const ProtectedSpan& span) {
        const std::size_t start = span.span.begin_offset();
        const std::size_t end = span.span.end_offset();
        const std::string_view text = range_text(input, start, end);
        switch (span.kind) {
        case ProtectedSpanKind::Code:
            no_split.push_back(ByteRange{out.size(), out.size() + text.size()});
            out += text;
            return end;
        case ProtectedSpanKind::Verbatim:
            if (behaviour == WrapBehaviour::JoinLines && is_reference_link_text(text) &&
                contains_line_break(text) && !breaks_hard_inside(text)) {
                // A reference link's text and label may run over lines;
                // joined, each line break is one space, as readers take it
                // (a label matches its definition with its white space
                // collapsed), and the filler may break the line there again.
                append_with_lines_joined(text);
                return end;
            }
            note_line_break_in_construct(text);
            out += text;
            return end;
        case ProtectedSpanKind::Link:
            return write_link(text, start, end);
        case ProtectedSpanKind::Markup: {
            // Written with no copy in between: a span kept as read is taken
            // straight from the input, and normalize_links gives back a text
            // without "[" unchanged.
            std::string rebuilt;
            std::string_view written = text;
            const bool paired = text.front() == '*' || text.front() == '_' || text.front() == '~';
            // A link opened inside the pair that goes on past a line break
            // is not seen by the pair's closer search, which ends with the
            // line; joined onto one line, it is seen, the pair is none and
            // the link is normalised. The paragraph stays as read.
            as_read = as_read || (behaviour == WrapBehaviour::JoinLines && paired &&
                                  link_over_lines_crossing_end(start, end));
            if (contains_line_break(text)) {
                rebuilt = rebuild_markup_lines(text, join_markup_lines);
                written = rebuilt;
                note_line_break_in_construct(rebuilt);
            } else if (const std::optional<std::size_t> close =
                           behaviour == WrapBehaviour::JoinLines && paired
                               ? bracket_crossing_end(start, end)
                               : std::nullopt) {
                // Blanks kept in bracketed text that closes after the pair
                // are kept only while the bracket stays on one line: a line
                // break inside it, after the pair, leaves no bracketed text
                // on the next run, and they are collapsed there. Where the
                // bracket goes on past a blank, nothing keeps the filler
                // from breaking there, so the paragraph stays as read.
                as_read = as_read || (first_blank_after(end) < *close &&
                                      collapse_whitespace_inside_emphasis(text) != text);
            } else if (behaviour == WrapBehaviour::JoinLines && paired) {
                // Emphasis pairs otherwise once lines are joined (a pair
                // never spans a line break), so blanks inside it may be
                // plain text on the next run, where they are collapsed:
                // they are collapsed here too. Tags keep theirs, which may
                // be part of an attribute's value. Most pairs have nothing
                // to collapse and are written as read, with no copy.
                if (needs_inline_whitespace_collapse(text)) {
                    rebuilt = collapse_whitespace_inside_emphasis(text);
                    written = rebuilt;
                }
                // Blanks kept in bracketed text that an inner pair crosses
                // are plain text once a line breaks the outer pair, and kept
                // again once lines are joined: no wrapping is sure to be
                // read back the same, so the paragraph stays as read.
                as_read = as_read || emphasis_keeps_crossed_bracket_blanks(text);
            }
            if (!spans.links_normalisable || written.find('[') == std::string_view::npos) {
                out += written;
            } else {
                // Inside a pair, its tags are passed over as they are at the
                // top level, where a line break inside the pair puts them.
                out += normalize_links(written, paired);
            }
            return end;
        }
        }
        return end;
    }

    // The text with each line break, and the blanks that open the line
    // after it, written as one space.
    void append_with_lines_joined(std::string_view text) {
        std::size_t i = 0;
        while (i < text.size()) {
            if (!is_line_break_byte(text[i])) {
                out += text[i++];
                continue;
            }
            while (i < text.size() &&
                   (is_line_break_byte(text[i]) || text[i] == ' ' || text[i] == '\t')) {
                ++i;
            }
            if (out.empty() || out.back() != ' ') {
                out += ' ';
            }
        }
    }

    void note_line_break_in_construct(std::string_view written) {
        line_break_in_construct =
            line_break_in_construct ||
            (behaviour == WrapBehaviour::JoinLines && contains_line_break(written));
    }

    // The first line break at or after from (the text's end when none is).
    std::size_t first_break_after(std::size_t from) {
        return first_after(from, break_search, is_line_break_byte);
    }

    // The first ASCII blank at or after from (the text's end when none is).
    std::size_t first_blank_after(std::size_t from) {
        return first_after(from, blank_search, is_ascii_whitespace);
    }

    // The answer of the last search holds for every later position up to
    // it, since no byte before it matched.
    std::size_t first_after(std::size_t from, ForwardSearch& search, bool (*matches)(char)) {
        if (!search.known || from < search.from || from > search.found) {
            std::size_t at = from;
            while (at < input.size() && !matches(input[at])) {
                ++at;
            }
            search = ForwardSearch{true, from, at};
        }
        return search.found;
    }

    // Whether a link opened inside [start, end) closes after end, past a
    // line break.
    bool link_over_lines_crossing_end(std::size_t start, std::size_t end) {
        // Searched up to end only, as bracket_crossing_end is.
        const std::string_view upto = input.substr(0, end);
        for (std::size_t q = upto.find('[', start); q < end; q = upto.find('[', q + 1)) {
            if (is_escaped(scanner, q)) {
                continue;
            }
            const std::optional<std::uint64_t> close =
                link_span_at(scanner, q > start && input[q - 1] == '!' ? q - 1 : q, false);
            if (close && *close > end && first_break_after(end) < *close) {
                return true;
            }
        }
        return false;
    }

    // Where a bracketed text or a brace group opened inside [start, end)
    // closes when it closes after end, as "[  t*]" does across the closer of
    // "*a [  t*]"; of nested ones, the outermost.
    // Read with a line break before the "[" or "{", the emphasis is no pair
    // and the group is one word with its blanks kept; so they are kept
    // inside the pair too.
    std::optional<std::size_t> bracket_crossing_end(std::size_t start, std::size_t end) {
        // Searched up to end only: the spans never overlap, so the searches
        // of a paragraph stay as long as its text.
        const std::string_view upto = input.substr(0, end);
        for (std::size_t q = find_either_byte(upto, '[', '{', start); q < end;
             q = find_either_byte(upto, '[', '{', q + 1)) {
            if (is_escaped(scanner, q)) {
                continue;
            }
            std::optional<std::uint64_t> close;
            if (input[q] == '{') {
                close = matching_brace_at(scanner, q);
            } else {
                close = link_span_at(scanner, q > start && input[q - 1] == '!' ? q - 1 : q, true);
            }
            if (close && *close > end) {
                return static_cast<std::size_t>(*close);
            }
        }
        return std::nullopt;
    }

    std::size_t write_link(std::string_view text, std::size_t start, std::size_t end) {
        if (!spans.links_normalisable) {
            // On one line its blanks are kept, as they are where the text
            // sits inside emphasis, or where links are normalised.
            if (behaviour == WrapBehaviour::CopyLines || !contains_line_break(text)) {
                out += text;
            } else {
                out += collapse_whitespace_inside_link(text);
            }
            return end;
        }
        if (behaviour == WrapBehaviour::CopyLines || !contains_line_break(text)) {
            const std::optional<NormalizedLink> link = normalize_link(scanner, start);
            if (!link) {
                out += text;
                return end;
            }
            if (link->kept_as_read() && links_as_read != nullptr) {
                const std::size_t at = out.size();
                links_as_read->push_back(
                    LinkAsRead{at, LinkBrackets{at + link->close - start,
                                                at + link->destination_end - start}});
            }
            out += link->text();
            if (link->end < end) {
                out += range_text(input, link->end, end);
            }
            return std::max<std::size_t>(link->end, end);
        }
        out += normalize_links(collapse_whitespace_inside_link(text));
        return end;
    }

    std::size_t line_start_of(std::size_t p) {
        const std::size_t last_break = find_last_line_break(input, scanned, p);
        if (last_break != std::string_view::npos) {
            line_start = last_break + 1;
        }
        scanned = std::max(scanned, p);
        return line_start;
    }

    // Copies plain text from p: up to a blank, a backslash that ends a line,
    // the next span's start, or the end. A single space between two words is
    // taken in with the byte after it: run() would write that space as read
    // (a word's byte comes before it) and copy the next word from that byte
    // on, so a line of prose is copied in one go rather than word by word.
    std::size_t copy_plain(std::size_t p, std::size_t next_span_start) {
        std::size_t stop = p + 1;
        const std::size_t limit = std::min(next_span_start, input.size());
        while (stop < limit) {
            // Eight bytes that the loop below would all pass (the byte after
            // them read too, for a space among them) are passed at once.
            if (stop + 9 <= limit && passes_eight_plain_bytes(input.data() + stop)) {
                stop += 8;
                continue;
            }
            const char c = input[stop];
            if (c == ' ' && stop + 1 < limit && !may_extend_blank_stretch(input[stop + 1])) {
                stop += 2;
                continue;
            }
            if (is_ascii_whitespace(c)) {
                break;
            }
            if (c == '\\' && backslash_break_end(input, stop)) {
                break;
            }
            ++stop;
        }
        // Never stop inside a character (a span start is always a boundary).
        while (stop < input.size() &&
               is_utf8_continuation(static_cast<unsigned char>(input[stop]))) {
            ++stop;
        }
        out += input.substr(p, stop - p);
        return stop;
    }

    void run() {
        std::size_t next_span = 0;
        std::size_t p = 0;
        while (p < input.size()) {
            while (next_span < spans.spans.size() &&
                   spans.spans[next_span].span.begin_offset() < p) {
                ++next_span; // starts inside what was written: passed over
            }
            if (next_span < spans.spans.size() && spans.spans[next_span].span.begin_offset() == p) {
                p = write_span(spans.spans[next_span]);
                ++next_span;
                continue;
            }
            // One space between two words, the most common stretch by far:
            // scan_line_end_from would find it ending right after the space
            // with no hard break, and write_line_end would copy it, or write
            // one space unless one (or a line break) was just written.
            if (input[p] == ' ' && p + 1 < input.size() &&
                !may_extend_blank_stretch(input[p + 1])) {
                if (behaviour == WrapBehaviour::CopyLines ||
                    (!out.empty() && out.back() != ' ' && out.back() != '\n' &&
                     out.back() != '\r')) {
                    out += ' ';
                }
                p += 1;
                continue;
            }
            const std::optional<LineEnd> line_end = scan_line_end_from(input, p, line_start_of(p));
            if (!line_end) {
                const std::size_t span_start = next_span < spans.spans.size()
                                                   ? spans.spans[next_span].span.begin_offset()
                                                   : input.size();
                p = copy_plain(p, span_start);
                continue;
            }
            const std::size_t next = line_end->next;
            const std::string_view stretch = input.substr(p, next - p);
            if (behaviour == WrapBehaviour::JoinLines && line_end->kind == HardBreakKind::None &&
                is_line_break_byte(stretch.front()) && !out.empty() &&
                (out.back() == '*' || out.back() == '_')) {
                joined_after_run.push_back(out.size());
            }
            write_line_end(out, stretch, next == input.size(), behaviour, line_end->kind);
            p = next;
        }
    }
};

// Where a "}}" search last ended, so that a text full of "{{<" without a
// closer is searched once.
struct CloserMemo {
    bool valid = false;
    std::size_t from = 0;
    std::size_t found = std::string_view::npos;
};

// The bytes at which a plain run of WordWalk::plain_run_end may end: ASCII
// white space and the first bytes of what it stops before.
constexpr ByteSet kPlainRunStops(" \t\n\f\r$`<[!{~");

bool may_end_plain_run(char c) {
    return kPlainRunStops.contains(c);
}

// The bytes of either set.
constexpr ByteSet byte_set_union(const ByteSet& a, const ByteSet& b) {
    ByteSet joined("");
    for (std::size_t i = 0; i < joined.members.size(); ++i) {
        joined.members[i] = a.members[i] || b.members[i];
    }
    return joined;
}

// The bytes at which WordWalk::plain_word_end stops: those a plain run may
// end at (ASCII white space among them) and those that may start inline markup.
constexpr ByteSet kPlainWordStops = byte_set_union(kPlainRunStops, kInlineMarkupStarts);

// The bytes at which the scan of WordWalk::closers() may do more than step
// to the next byte: those that start a construct it steps over, and the
// emphasis characters.
constexpr ByteSet kClosersScanStops("`$[!<*_");

// The second pass: the words of the prepared text.
struct WordWalk {
    std::string_view text;
    const std::vector<ByteRange>& no_split;
    const std::vector<std::size_t>& joined_after_run;
    // Links of the text whose brackets the first pass found (see
    // LinkAsRead), in text order.
    std::span<const LinkAsRead> links_as_read;
    InlineScanner scanner;
    std::size_t next_range = 0;
    CloserMemo template_closer;
    // The closing runs of plain emphasis pairs (see closers()), in order;
    // found on first need.
    std::optional<std::vector<std::size_t>> emphasis_closers;

    WordWalk(std::string_view text_, const std::vector<ByteRange>& no_split_,
             const std::vector<std::size_t>& joined_after_run_,
             std::span<const LinkAsRead> links_as_read_ = {})
        : text(text_), no_split(no_split_), joined_after_run(joined_after_run_),
          links_as_read(links_as_read_), scanner(text_, no_split_, 0) {}

    // link_span_at(scanner, q, true): where the link or image at q ends. A
    // link the first pass wrote as read is not searched for its brackets
    // again.
    std::optional<std::uint64_t> link_end(std::size_t q) {
        const auto known =
            std::lower_bound(links_as_read.begin(), links_as_read.end(), q,
                             [](const LinkAsRead& link, std::size_t p) { return link.start < p; });
        if (known != links_as_read.end() && known->start == q) {
            return normal_link_span_at(scanner, q, known->brackets, true);
        }
        return link_span_at(scanner, q, true);
    }

    bool at(std::size_t q, std::string_view what) const { return text.substr(q).starts_with(what); }

    // A "{{" at q followed by "<" or "%".
    bool template_opener_at(std::size_t q) const {
        return at(q, "{{") && q + 2 < text.size() && (text[q + 2] == '<' || text[q + 2] == '%');
    }

    std::size_t find_template_closer(std::size_t from) {
        if (template_closer.valid && from >= template_closer.from &&
            (template_closer.found == std::string_view::npos || from <= template_closer.found)) {
            return template_closer.found;
        }
        template_closer.valid = true;
        template_closer.from = from;
        template_closer.found = text.find("}}", from);
        return template_closer.found;
    }

    // The start of the first no-split range at or after q (the text's end
    // when none is left).
    std::size_t next_range_start(std::size_t q) {
        while (next_range < no_split.size() && no_split[next_range].start < q) {
            ++next_range;
        }
        return next_range < no_split.size() ? no_split[next_range].start : text.size();
    }

    // A footnote reference or a bracketed citation list at q, with its
    // trailing punctuation.
    std::optional<std::size_t> note_or_citation_at(std::size_t q) {
        if (q >= text.size() || text[q] != '[') {
            return std::nullopt;
        }
        const std::optional<std::uint64_t> close = matching_bracket_cached(scanner, q + 1);
        if (!close) {
            return std::nullopt;
        }
        const std::string_view inside = text.substr(q + 1, *close - q - 1);
        if (!inside.starts_with('^') && !is_citation_list(inside)) {
            return std::nullopt;
        }
        return trailing_punctuation_end(text, *close + 1);
    }

    std::size_t plain_run_end(std::size_t q) {
        const std::size_t range_start = next_range_start(q + 1);
        std::size_t stop = q + 1;
        while (stop < text.size() && stop < range_start) {
            const char c = text[stop];
            if (!may_end_plain_run(c)) {
                ++stop;
                continue;
            }
            if (is_ascii_whitespace(c) || c == '$' || c == '`' || c == '<' || c == '[' ||
                (c == '!' && at(stop, "![")) || (c == '{' && template_opener_at(stop))) {
                break;
            }
            // A strikethrough span is one piece wherever it starts, as it is at
            // the start of a word: broken inside ("(~~a" then "b~~)") it would
            // be a span over a line break, which is kept as read.
            if (c == '~' && strikethrough_span_at(text, stop)) {
                break;
            }
            ++stop;
        }
        while (stop < text.size() && is_utf8_continuation(static_cast<unsigned char>(text[stop]))) {
            ++stop;
        }
        if (const std::optional<std::size_t> note = note_or_citation_at(stop)) {
            return *note;
        }
        return stop;
    }

    // Where the word that starts at q (just after a blank, or at the text's
    // start) ends when it is plain text through and through: no byte of it
    // may start inline markup or end a plain run, and no no-split range
    // starts inside it. Then piece_end would find one plain run reaching
    // the blank (or the end) after it, and that run ends with neither "*"
    // nor "_", so no loose run either; the word is cut here with no piece
    // asked for. Otherwise q itself, and the word is cut piece by piece.
    std::size_t plain_word_end(std::size_t q) {
        std::size_t end = q;
        while (end < text.size() && !kPlainWordStops.contains(text[end])) {
            ++end;
        }
        if (end == q || (end < text.size() && !is_ascii_whitespace(text[end])) ||
            next_range_start(q) < end) {
            return q;
        }
        return end;
    }

    // Where the emphasis scan of closers() goes on from p: after a code span,
    // inline math, a link or image (pandoc reads emphasis in its text on its
    // own), an autolink or an HTML tag starting there; p + 1 otherwise.
    std::size_t step_over_for_emphasis(std::size_t p) {
        std::optional<std::uint64_t> end;
        const char c = text[p];
        if (c == '`' || c == '$') {
            end = code_or_math_span_at(scanner, p);
            // A backtick run that opens no code span is text as a whole:
            // none opens inside it either.
            if (!end && c == '`') {
                end = p + byte_run_length(text, p, '`');
            }
        } else if ((c == '[' || at(p, "![")) && !is_escaped(scanner, c == '[' ? p : p + 1)) {
            end = link_end(p);
        } else if (c == '<') {
            end = autolink_span_at(scanner, p);
            if (!end && html_tag_at(scanner, p)) {
                const std::size_t close = text.find('>', p);
                end = close == std::string_view::npos ? p + 1 : close + 1;
            }
        }
        return end ? static_cast<std::size_t>(*end) : p + 1;
    }

    // The runs that close emphasis both to the recognisers and to pandoc, in
    // order, with code spans, math, links, autolinks, HTML tags and no-split
    // ranges stepped over. Only plain pairs count: emphasis with no run of
    // its character inside, after nothing but such pairs of that character.
    // Once a run of it stands unpaired, or inside a pair, pandoc may pair the
    // later runs otherwise (it closes at the first run it meets, even one
    // after a space), so none of them counts; they are then kept from ending
    // a line. Each character is given up at its first such run, so the scan
    // asks for emphasis a bounded number of times per pair.
    const std::vector<std::size_t>& closers() {
        if (emphasis_closers) {
            return *emphasis_closers;
        }
        std::vector<std::size_t>& found = emphasis_closers.emplace();
        bool plain_star = true;
        bool plain_underscore = true;
        std::size_t range = 0;
        std::size_t p = 0;
        while (p < text.size()) {
            while (range < no_split.size() && no_split[range].end <= p) {
                ++range;
            }
            if (range < no_split.size() && no_split[range].start <= p) {
                p = no_split[range].end;
                continue;
            }
            // Bytes that start nothing below are passed in one go, up to the
            // next no-split range at most.
            const std::size_t limit = range < no_split.size() ? no_split[range].start : text.size();
            while (p < limit && !kClosersScanStops.contains(text[p])) {
                ++p;
            }
            if (p == limit) {
                continue;
            }
            const char c = text[p];
            if (c == '`' || c == '$' || c == '[' || c == '!' || c == '<') {
                p = std::max<std::size_t>(step_over_for_emphasis(p), p + 1);
                continue;
            }
            if ((c != '*' && c != '_') || is_escaped(scanner, p)) {
                ++p;
                continue;
            }
            const std::size_t run = byte_run_length(text, p, c);
            bool& plain = c == '*' ? plain_star : plain_underscore;
            if (plain) {
                const std::optional<EmphasisSpan> emphasis = emphasis_span_at(scanner, p);
                if (emphasis && text.find(c, p + run) == emphasis->closer) {
                    found.push_back(emphasis->closer);
                    p = emphasis->closer + run;
                    continue;
                }
                plain = false;
            }
            p += run;
        }
        return found;
    }

    // Whether the word [start, end) ends with a "*" or "_" run that pandoc
    // may take for an opener once a line break follows it. Followed by a
    // space such a run is text; followed by a line break it opens emphasis
    // that a later run of its kind closes, and even when none does, the text
    // after it was read inside the failed emphasis, where the closer of an
    // emphasis around it is not seen. To CommonMark both are white space. A
    // run that closes a plain pair (see closers()) and a single "_" after a
    // letter or digit (pandoc opens none inside a word; of "b__" only the
    // first is text) are safe.
    bool ends_with_loose_run(std::size_t start, std::size_t end) {
        const char c = text[end - 1];
        if (c != '*' && c != '_') {
            return false;
        }
        const auto range = std::upper_bound(no_split.begin(), no_split.end(), end - 1,
                                            [](std::size_t position, const ByteRange& candidate) {
                                                return position < candidate.end;
                                            });
        if (range != no_split.end() && range->start < end) {
            return false; // the run lies inside a code span or template tag
        }
        std::size_t run = end - 1;
        while (run > start && text[run - 1] == c) {
            --run;
        }
        if (is_escaped(scanner, run)) {
            ++run;
        }
        const bool single_underscore_in_word =
            c == '_' && run + 1 == end && run > 0 &&
            alphanumeric_at(text, previous_char_start(text, run));
        if (run == end || single_underscore_in_word) {
            return false;
        }
        return !std::binary_search(closers().begin(), closers().end(), run);
    }

    // Whether a line break of the paragraph that directly followed a loose
    // run was joined into a space: pandoc read an opener there, and reads
    // text now, inside a word or between two.
    bool joins_after_loose_run() {
        for (const std::size_t position : joined_after_run) {
            if (ends_with_loose_run(0, position)) {
                return true;
            }
        }
        return false;
    }

    // The end of the piece that starts at q, or nothing when a construct that
    // must be whole is not.
    std::optional<std::size_t> piece_end(std::size_t q) {
        if (next_range_start(q) == q && next_range < no_split.size()) {
            return no_split[next_range].end;
        }
        // Most pieces start with a byte that opens none of the constructs
        // below, each of which asks for its own first byte: such a piece is
        // plain text.
        // WordWalk::piece_end finds constructs only at the bytes that may
        // start inline markup.
        if (!may_start_inline_markup(text[q])) {
            check_inline_position(text, q);
            return plain_run_end(q);
        }
        // Each recogniser is asked only at the bytes its construct may start
        // with; at any other it finds nothing.
        const char c = text[q];
        if (c == '~') {
            if (const std::optional<std::uint64_t> end = strikethrough_span_at(text, q)) {
                return *end;
            }
        }
        if (c == '<') {
            if (const std::optional<std::uint64_t> end = autolink_span_at(scanner, q)) {
                return trailing_punctuation_end(text, *end);
            }
            if (const std::optional<std::uint64_t> end = html_element_span_at(scanner, q)) {
                return *end;
            }
        }
        if (c == '$' && !is_escaped(scanner, q)) {
            return math_span_at(text, q);
        }
        if (c == '\\' && q + 1 < text.size() && alphabetic_at(text, q + 1)) {
            return latex_command_span_at(scanner, q);
        }
        if (c == '`') {
            // An escaped run opens no code span: it is text, as the scan of
            // protected spans took it, and the walk goes on right after it
            // (a span searched from there could swallow an emphasis pair or
            // a blank that the scan saw).
            if (is_escaped(scanner, q)) {
                return q + byte_run_length(text, q, '`');
            }
            return find_code_span_close(scanner, q);
        }
        if (c == '*' || c == '_') {
            if (const std::optional<EmphasisSpan> emphasis = emphasis_span_at(scanner, q)) {
                return emphasis->end;
            }
        }
        // An escaped bracket is text, as it is to the protected-span scan.
        if ((c == '[' || at(q, "![")) && !is_escaped(scanner, c == '[' ? q : q + 1)) {
            return link_end(q);
        }
        if (c == '<' && html_tag_at(scanner, q)) {
            const std::size_t close = text.find('>', q);
            if (close != std::string_view::npos) {
                return close + 1;
            }
        }
        if (template_opener_at(q)) {
            const std::size_t close = find_template_closer(q + 2);
            if (close != std::string_view::npos) {
                return close + 2;
            }
        }
        if (c == '{') {
            if (const std::optional<std::uint64_t> end = matching_brace_at(scanner, q)) {
                return *end;
            }
        }
        return plain_run_end(q);
    }
};

// The characters of a word; a construct kept whole may hold line breaks, and
// a CR before its LF counts for nothing, so that a text with CRLF endings is
// filled exactly like the same text with LF ones.
std::uint64_t word_width(std::string_view word) {
    std::uint64_t width = count_utf8_chars(word);
    for (std::size_t at = word.find("\r\n"); at != std::string_view::npos;
         at = word.find("\r\n", at + 2)) {
        --width;
    }
    return width;
}

// Whether every character of the text is one byte and no CR is in it, so
// that each word's width is its length: asked once per paragraph, eight bytes
// at a time, instead of counting characters word by word.
bool widths_are_lengths(std::string_view text) {
    std::size_t index = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time where the target has SSE2: the high bits and
    // the carriage returns.
    for (; index + 16 <= text.size(); index += 16) {
        const __m128i bytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + index));
        const __m128i carriage_returns = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'));
        if (_mm_movemask_epi8(_mm_or_si128(bytes, carriage_returns)) != 0) {
            return false;
        }
    }
#endif
    for (; index + 8 <= text.size(); index += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + index, sizeof word);
        const std::uint64_t x = word ^ (kEveryByteOne * '\r');
        const std::uint64_t carriage_returns = (x - kEveryByteOne) & ~x & kEveryByteHighBit;
        if (((word & kEveryByteHighBit) | carriage_returns) != 0) {
            return false;
        }
    }
    for (; index < text.size(); ++index) {
        if (static_cast<unsigned char>(text[index]) >= 0x80 || text[index] == '\r') {
            return false;
        }
    }
    return true;
}

// The first position at or after p whose byte is no ASCII white space (the
// text's size when none is).
std::size_t skip_ascii_whitespace(std::string_view text, std::size_t p) {
    while (p < text.size() && is_ascii_whitespace(text[p])) {
        ++p;
    }
    return p;
}

// Whether the blanks from p to next hold a line break.
bool blanks_break_line(std::string_view text, std::size_t p, std::size_t next) {
    return std::any_of(text.begin() + static_cast<std::ptrdiff_t>(p),
                       text.begin() + static_cast<std::ptrdiff_t>(next), is_line_break_byte);
}

// Cuts the words of the text. Without a walk (no inline markup at all) a word
// is a run of non-blank bytes; with one, it is extended piece by piece over
// whole constructs. A word that ends with a "*" or "_" run that a line break
// after it would make an opener to pandoc takes the next word in, blank and
// all, so that no line ends after it; so does, with `abbreviations`, a word
// that ends in one of pandoc's abbreviations before a blank within its line,
// which pandoc reads as a non-breaking space, or that stands before a note
// reference ("[^a]") within its line: pandoc ends a note's text at a line
// that opens with one, and where a note ends this parser cannot always tell
// (an empty first line, lazy lines past blank ones). False when a construct
// that must be whole is not.
bool cut_words(std::string_view text, WordWalk* walk, bool make_words, bool abbreviations,
               std::vector<WrapWord>& words) {
    const bool plain_widths = make_words && widths_are_lengths(text);
    std::size_t p = skip_ascii_whitespace(text, 0);
    while (p < text.size()) {
        const std::size_t start = p;
        // The first byte after the blanks that follow the word: where the
        // next word starts, found once for both.
        std::size_t next = p;
        while (true) {
            if (walk != nullptr) {
                p = walk->plain_word_end(p);
            }
            while (p < text.size() && !is_ascii_whitespace(text[p])) {
                if (walk == nullptr) {
                    ++p;
                    continue;
                }
                const std::optional<std::size_t> end = walk->piece_end(p);
                if (!end) {
                    return false;
                }
                p = std::max(*end, p + 1);
            }
            next = skip_ascii_whitespace(text, p);
            if (!make_words) {
                break;
            }
            const bool loose_run = walk != nullptr && walk->ends_with_loose_run(start, p);
            if (!loose_run &&
                !(abbreviations && (ends_with_pandoc_abbreviation(text.substr(start, p - start)) ||
                                    text.substr(next).starts_with("[^")))) {
                break;
            }
            if (next == text.size() || (!loose_run && blanks_break_line(text, p, next))) {
                break;
            }
            p = next;
        }
        if (make_words) {
            const std::uint64_t width =
                plain_widths ? p - start : word_width(text.substr(start, p - start));
            words.push_back(WrapWord{new_span(start, p), width});
        }
        p = next;
    }
    return true;
}

} // namespace

bool words_cut_alike(const PreparedParagraph& prepared, bool abbreviations) {
    const std::string_view text = prepared.text;
    const std::vector<std::size_t> no_runs;
    WordWalk walk(text, prepared.no_split, no_runs);
    std::vector<WrapWord> again;
    if (!cut_words(text, &walk, true, abbreviations, again)) {
        return false;
    }
    // Every blank of the text is inside a word of both lists or of neither.
    const auto inside = [](const std::vector<WrapWord>& words, std::size_t& index, std::size_t p) {
        while (index < words.size() && words[index].span.end_offset() <= p) {
            ++index;
        }
        return index < words.size() && words[index].span.begin_offset() <= p;
    };
    std::size_t cut_before = 0;
    std::size_t cut_again = 0;
    for (std::size_t p = 0; p < text.size(); ++p) {
        if (is_ascii_whitespace(text[p]) &&
            inside(prepared.words, cut_before, p) != inside(again, cut_again, p)) {
            return false;
        }
    }
    return true;
}

std::optional<std::vector<std::size_t>> spans_holding(const ProtectedSpans& spans,
                                                      std::span<const std::size_t> positions) {
    const std::vector<ProtectedSpan>& list = spans.spans;
    std::vector<std::size_t> holders;
    std::size_t span = 0;
    for (const std::size_t p : positions) {
        while (span < list.size() && list[span].span.end_offset() <= p) {
            ++span;
        }
        if (span == list.size() || list[span].span.begin_offset() > p) {
            return std::nullopt;
        }
        if (holders.empty() || holders.back() != span) {
            holders.push_back(span);
        }
    }
    return holders;
}

bool constructs_written_as_they_stand(std::string_view text, const ProtectedSpans& spans,
                                      std::span<const std::size_t> asked) {
    ProtectedSpansView view = protected_spans_view(spans);
    Writer writer(view, text, WrapBehaviour::JoinLines, false);
    for (const std::size_t index : asked) {
        const ProtectedSpan& span = spans.spans[index];
        const std::size_t from = writer.out.size();
        writer.write_span(span);
        if (std::string_view(writer.out).substr(from) != span_text(text, span.span)) {
            return false;
        }
    }
    return true;
}

ProtectedSpansView protected_spans_view(const ProtectedSpans& spans) {
    ProtectedSpansView view;
    view.spans = spans.spans;
    view.links_normalisable = spans.links_normalisable;
    view.no_inline_markup = spans.status == ProtectedSpansStatus::NoInlineMarkup;
    return view;
}

std::string_view hard_break_text(HardBreakKind kind) {
    switch (kind) {
    case HardBreakKind::Backslash:
        return "\\";
    case HardBreakKind::SpaceBackslash:
        return " \\";
    case HardBreakKind::None:
        break;
    }
    return {};
}

std::string canonical_emphasis_text(std::string_view text, std::span<const DelimiterPair> pairs) {
    // Judged on one line: a line break is a blank to a CommonMark reader,
    // as a space is, so the pairing it judges by is the same; but the scan
    // of what is protected pairs nothing across a line break, and filling
    // puts the breaks elsewhere on every run. Each break byte becomes a
    // space, so that the rewrite lands on the same offsets.
    std::string judged(text);
    std::replace_if(judged.begin(), judged.end(), is_line_break_byte, ' ');
    const ProtectedSpans spans = find_protected_spans(judged, pairs);
    if (spans.status == ProtectedSpansStatus::CannotWrap) {
        return std::string(text);
    }
    std::vector<ByteRange> verbatim;
    for (const ProtectedSpan& span : spans.spans) {
        if (span.kind == ProtectedSpanKind::Code) {
            verbatim.push_back(ByteRange{span.span.begin_offset(), span.span.end_offset()});
        }
    }
    const std::string rewritten = canonicalize_emphasis(judged, verbatim, 0);
    std::string out(text);
    for (std::size_t p = 0; p < out.size(); ++p) {
        if (rewritten[p] != judged[p]) {
            out[p] = rewritten[p];
        }
    }
    return out;
}

std::optional<PreparedParagraph> prepare_paragraph_text(const ProtectedSpansView& spans,
                                                        std::string_view text,
                                                        WrapBehaviour behaviour, bool canonical,
                                                        std::span<const DelimiterPair> pairs,
                                                        bool make_words, bool join_markup_lines,
                                                        bool abbreviations) {
    PreparedParagraph prepared;
    prepared.links_normalisable = spans.links_normalisable;
    std::vector<std::size_t> joined_after_run;
    SpareParagraphBuffers& spare = spare_paragraph_buffers();
    // Taken from the thread's spare and given back on every way out, its
    // room kept for the next paragraph (as the other buffers are).
    struct LinksLease {
        std::vector<LinkAsRead>& spare;
        std::vector<LinkAsRead> held = std::exchange(spare, {});
        ~LinksLease() { keep_larger_buffer(spare, held, sizeof(LinkAsRead)); }
    } links{spare.links_as_read};
    {
        Writer writer(spans, text, behaviour, join_markup_lines, std::exchange(spare.text, {}));
        writer.links_as_read = &links.held;
        writer.run();
        if (writer.as_read) {
            return std::nullopt;
        }
        prepared.text = std::move(writer.out);
        prepared.no_split = std::move(writer.no_split);
        prepared.line_break_in_construct = writer.line_break_in_construct;
        joined_after_run = std::move(writer.joined_after_run);
    }
    if (canonical && prepared.text.find('_') != std::string::npos) {
        prepared.text = canonical_emphasis_text(prepared.text, pairs);
        // The rewrite changes bytes: no link is known to stand as read.
        links.held.clear();
    }
    if (make_words) {
        // Prose has a word every six bytes or so: one reservation instead
        // of a run of regrowths in most paragraphs.
        prepared.words = std::exchange(spare.words, {});
        prepared.words.reserve(prepared.text.size() / 6 + 1);
        prepared.breaks = std::exchange(spare.breaks, {});
    }
    if (spans.no_inline_markup) {
        if (make_words) {
            cut_words(prepared.text, nullptr, true, abbreviations, prepared.words);
        }
    } else {
        WordWalk walk(prepared.text, prepared.no_split, joined_after_run, links.held);
        if (!cut_words(prepared.text, &walk, make_words, abbreviations, prepared.words) ||
            walk.joins_after_loose_run()) {
            return std::nullopt;
        }
    }
    if (make_words) {
        prepared.breaks.push_back(ParagraphBreak{prepared.words.size(), HardBreakKind::None});
    }
    return prepared;
}

void recycle_prepared_paragraph(PreparedParagraph& paragraph) {
    SpareParagraphBuffers& spare = spare_paragraph_buffers();
    keep_larger_buffer(spare.text, paragraph.text, sizeof(char));
    keep_larger_buffer(spare.words, paragraph.words, sizeof(WrapWord));
    keep_larger_buffer(spare.breaks, paragraph.breaks, sizeof(ParagraphBreak));
}

bool is_kept_blank(std::string_view text, std::size_t p) {
    const char c = text[p];
    if (c == '\t' || c == '\v' || c == '\f') {
        return true;
    }
    return c == ' ' &&
           ((p > 0 && text[p - 1] == ' ') || (p + 1 < text.size() && text[p + 1] == ' '));
}

bool holds_kept_blank(std::string_view text) {
    // Asked of every paragraph, so eight bytes at a time. Each test takes a
    // mask whose high bit is set in exactly the bytes equal to a value.
    constexpr std::uint64_t kLowSevenBits = ~kEveryByteHighBit;
    const auto bytes_equal = [](std::uint64_t word, char value) {
        const std::uint64_t x = word ^ (kEveryByteOne * static_cast<unsigned char>(value));
        return ~(((x & kLowSevenBits) + kLowSevenBits) | x) & kEveryByteHighBit;
    };
    bool space_before = false; // the byte before the current word is a space
    std::size_t index = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time where the target has SSE2, the same tests.
    for (; index + 16 <= text.size(); index += 16) {
        const __m128i bytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + index));
        const __m128i controls =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\v')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\f'))));
        if (_mm_movemask_epi8(controls) != 0) {
            return true;
        }
        const auto spaces =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
        if ((spaces & (spaces >> 1)) != 0 || (space_before && (spaces & 1U) != 0)) {
            return true;
        }
        space_before = (spaces >> 15) != 0;
    }
#endif
    for (; index + 8 <= text.size(); index += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + index, sizeof word);
        // Bytes below a space are rare (line breaks mostly): only a word
        // holding one is tested for the three kept ones.
        if (((word - kEveryByteOne * ' ') & ~word & kEveryByteHighBit) != 0 &&
            (bytes_equal(word, '\t') | bytes_equal(word, '\v') | bytes_equal(word, '\f')) != 0) {
            return true;
        }
        const std::uint64_t spaces = bytes_equal(word, ' ');
        if ((spaces & (spaces >> 8)) != 0 || (space_before && (spaces & 0x80) != 0)) {
            return true;
        }
        space_before = (spaces >> 63) != 0;
    }
    for (; index < text.size(); ++index) {
        if (is_kept_blank(text, index)) {
            return true;
        }
    }
    return false;
}

LineHardBreak detect_hard_break(std::string_view line) {
    if (line.empty()) {
        return LineHardBreak{line, HardBreakKind::None};
    }
    // An even run of backslashes is escaped backslashes, no hard break. The
    // content stays a slice of the line even when it is empty: callers
    // measure offsets with it.
    const auto backslash_break = [](std::string_view ended) {
        if (ended.size() == 1) {
            return LineHardBreak{ended.substr(0, 0), HardBreakKind::Backslash};
        }
        const std::string_view content =
            trim_spaces_and_tabs_end(ended.substr(0, ended.size() - 1));
        // A backslash that ends the content keeps a blank before the break's
        // own: written next to it, the two would be one escaped backslash.
        const bool apart = ended[ended.size() - 2] == ' ' || (content.size() < ended.size() - 1 &&
                                                              ends_with_odd_backslash_run(content));
        const HardBreakKind kind = apart ? HardBreakKind::SpaceBackslash : HardBreakKind::Backslash;
        return LineHardBreak{content, kind};
    };
    if (ends_with_odd_backslash_run(line)) {
        return backslash_break(line);
    }
    std::size_t spaces = 0;
    while (spaces < line.size() && line[line.size() - 1 - spaces] == ' ') {
        ++spaces;
    }
    const std::string_view trimmed = trim_unicode_white_space(line);
    if (!trimmed.empty() && spaces >= 2) {
        return LineHardBreak{trim_spaces_and_tabs_end(line), HardBreakKind::SpaceBackslash};
    }
    // A backslash followed by a TAB or one space ends the line once those
    // trailing blanks are dropped, and is then read as a hard break; it is
    // one from the start, so that the next run reads the line the same.
    const std::string_view unblanked = trim_spaces_and_tabs_end(line);
    if (ends_with_odd_backslash_run(unblanked)) {
        return backslash_break(unblanked);
    }
    return LineHardBreak{trimmed, HardBreakKind::None};
}

std::optional<LineEnd> scan_line_end(std::string_view text, std::uint64_t position) {
    const std::size_t start = static_cast<std::size_t>(position);
    internal_check(start <= text.size(), "line end scanned beyond the text");
    std::size_t line_start = start;
    while (line_start > 0 && !is_line_break_byte(text[line_start - 1])) {
        --line_start;
    }
    return scan_line_end_from(text, start, line_start);
}

std::optional<LineEnd> scan_line_end_from(std::string_view text, std::size_t start,
                                          std::size_t line_start) {
    std::size_t p = start;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == '\f')) {
        ++p;
    }
    std::size_t line_break = p;
    if (p < text.size()) {
        const char c = text[p];
        if (const std::optional<std::size_t> end = backslash_break_end(text, p)) {
            line_break = *end;
        } else if (!is_line_break_byte(c)) {
            if (p > start) {
                return LineEnd{p, HardBreakKind::None};
            }
            return std::nullopt;
        }
    }
    const LineHardBreak hard = detect_hard_break(text.substr(line_start, line_break - line_start));
    std::size_t next = line_break;
    if (text.substr(next).starts_with("\r\n")) {
        next += 2;
    } else if (next < text.size() && is_line_break_byte(text[next])) {
        next += 1;
    }
    if (next == start) {
        return std::nullopt;
    }
    return LineEnd{next, hard.kind};
}

bool ends_with_odd_backslash_run(std::string_view text) {
    std::size_t run = 0;
    while (run < text.size() && text[text.size() - 1 - run] == '\\') {
        ++run;
    }
    return run % 2 == 1;
}

} // namespace tovrin

// Paragraph preparation: turns the text of a paragraph (or of one chunk of it,
// cut at hard line breaks) into the text that is written back. Its own line
// breaks are kept, joined or copied by the chosen behaviour, hard breaks are
// written as a backslash or a space and a backslash, protected inline
// constructs are copied or normalised, and, for the modes that fill lines, the
// text is cut into words with their widths. Also the classifier of one line's
// hard break and the scanner of a line end, which other code uses on its own.
#pragma once

#include "core/document/wrap_plan.h"
#include "core/options.h"
#include "core/source.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// How a paragraph's own line breaks are treated.
enum class WrapBehaviour : std::uint8_t {
    CopyLines = 0,      // copy the lines as they are
    KeepLineBreaks = 1, // keep every line break, tidy the lines
    JoinLines = 2,      // join the lines with single spaces; only hard breaks end a line
};

// One word of the prepared text: `span` holds its one-based start and
// exclusive end; `width` counts Unicode scalar values. A word never ends
// inside a protected construct, and holds a blank only inside one or after
// a "*" or "_" run or an abbreviation that must not end a line (see
// prepare_paragraph_text).
struct WrapWord {
    Span span;
    std::uint64_t width = 0;

    friend bool operator==(const WrapWord&, const WrapWord&) = default;
};

static_assert(sizeof(WrapWord) == 16);

// Closes a run of words: the words before `word_count` (counted over the
// whole paragraph) end with the hard break `kind`.
struct ParagraphBreak {
    std::uint64_t word_count = 0;
    HardBreakKind kind = HardBreakKind::None;

    friend bool operator==(const ParagraphBreak&, const ParagraphBreak&) = default;
};

struct PreparedParagraph {
    std::string text;
    // One range per code span copied, in text order: never broken by a line
    // break, never trimmed.
    std::vector<ByteRange> no_split;
    std::vector<WrapWord> words; // empty unless words were asked for
    std::vector<ParagraphBreak> breaks;
    // Whether the links were normalised. When not, a link split over lines
    // would be read back as a different link, so filling must not split one.
    bool links_normalisable = true;
    // Whether lines were joined and a construct other than a code span (a
    // LaTeX command, an HTML tag) still holds a line break: emphasis pairs
    // end with the line, so the runs around it may pair otherwise once
    // filling lays the text out again.
    bool line_break_in_construct = false;
    // Whether the text holds a blank that joining keeps only inside a
    // construct (see is_kept_blank); asked once, by the segment's preparation.
    bool kept_blank = false;
};

// What preparation needs of a paragraph's protected spans: the spans (sorted,
// relative to the text prepared), whether links may be normalised, and
// whether the paragraph holds no inline markup at all.
struct ProtectedSpansView {
    std::span<const ProtectedSpan> spans;
    bool links_normalisable = true;
    bool no_inline_markup = false;
};

// Whether the text holds a TAB, vertical tab or form feed, or two spaces in a
// row: blanks that joining lines keeps only where a construct holds them.
bool holds_kept_blank(std::string_view text);

// Whether the byte at p is such a blank: a TAB, vertical tab or form feed,
// or a space beside another.
bool is_kept_blank(std::string_view text, std::size_t p);

// The indexes of the spans of a scan that hold the positions (ascending),
// in order and each once; nothing when a position lies outside every span.
std::optional<std::vector<std::size_t>> spans_holding(const ProtectedSpans& spans,
                                                      std::span<const std::size_t> positions);

// Whether preparation, joining lines, writes each of the asked constructs
// of a scan (indexes into `spans.spans`, in text order) exactly as it
// stands in `text`. A pairing that joining changed can put a blank that
// joining kept inside emphasis, whose blanks are collapsed, or a link, which
// is normalised: the next run would not keep it.
bool constructs_written_as_they_stand(std::string_view text, const ProtectedSpans& spans,
                                      std::span<const std::size_t> asked);

// The view of a scan's result; `spans` must outlive it.
ProtectedSpansView protected_spans_view(const ProtectedSpans& spans);

// The written form of a hard break: "\\", " \\", or empty for None.
std::string_view hard_break_text(HardBreakKind kind);

// The prepared paragraph, or nothing when an inline construct that must be
// whole is not (a lone "$" or backtick, an unclosed LaTeX brace group, a
// bracket that is no link), or when joining the lines would turn a line break
// after a "*" or "_" run, which pandoc reads as the start of emphasis, into a
// space: the block is then written as it was read. A word ending in such a
// run holds the word after it too, so that filling never ends a line there.
// `canonical` rewrites "_" emphasis with "*" (see canonical_emphasis_text,
// under the template delimiter `pairs`); `make_words` cuts the words;
// `join_markup_lines` joins the lines of markup that runs across lines
// instead of tidying each; `abbreviations` keeps a word that ends in one of
// pandoc's abbreviations together with the word after it on its line.
std::optional<PreparedParagraph> prepare_paragraph_text(const ProtectedSpansView& spans,
                                                        std::string_view text,
                                                        WrapBehaviour behaviour, bool canonical,
                                                        std::span<const DelimiterPair> pairs,
                                                        bool make_words, bool join_markup_lines,
                                                        bool abbreviations = false);

// Gives the text, words and breaks of a prepared paragraph that is done
// with back to the thread, emptied, for the next preparation to fill.
void recycle_prepared_paragraph(PreparedParagraph& paragraph);

// The prepared text with its "_" emphasis rewritten as "*", judged on the
// text as any run reads it, whatever its line breaks: read afresh, with each
// line break as a space. The spans of the lines it was prepared from will not
// do: where the lines break decides what the scan of protected constructs
// pairs, and so what those pairs hide (a backtick that opens a code span,
// say), and filling moves the breaks. Unchanged when the text cannot be read
// (an unclosed template tag).
std::string canonical_emphasis_text(std::string_view text, std::span<const DelimiterPair> pairs);

// Whether cutting the prepared text again, as the next run reads it, leaves
// the same blanks inside words: a canonical rewrite made after the words were
// cut ("____" as "****") may let a blank end a line that could not before.
bool words_cut_alike(const PreparedParagraph& prepared, bool abbreviations);

struct LineHardBreak {
    std::string_view content; // a slice of the line
    HardBreakKind kind = HardBreakKind::None;
};

// The hard break that ends one line (given without its terminator) and the
// line's content without it: a final unescaped backslash, or two or more
// trailing spaces, or else an unescaped backslash that only TABs and fewer
// than two trailing spaces follow (those trimmed, it ends the line). Lines
// without a hard break come back trimmed of White_Space.
LineHardBreak detect_hard_break(std::string_view line);

struct LineEnd {
    std::uint64_t next = 0; // the position after the blank stretch and line break
    HardBreakKind kind = HardBreakKind::None;
};

// At position: a stretch of blanks, possibly a hard-break backslash and a line
// break. Nothing when no blank, no backslash line end and no line end stands
// there.
std::optional<LineEnd> scan_line_end(std::string_view text, std::uint64_t position);
// As scan_line_end, for a caller that knows where the line holding `start` begins.
std::optional<LineEnd> scan_line_end_from(std::string_view text, std::size_t start,
                                          std::size_t line_start);

// Whether the text ends with an odd number of backslashes: its last one is
// not escaped, so at a line end it makes a hard break.
bool ends_with_odd_backslash_run(std::string_view text);

} // namespace tovrin

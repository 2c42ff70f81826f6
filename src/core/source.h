// One input text with its line table and dominant line ending, byte spans
// into it, conversion of offsets to user-facing lines and columns, and text
// fragments that either point into the text or own a small string.
#pragma once

#include "core/utf8.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// The largest end offset a span can hold; texts must stay below it.
inline constexpr std::uint64_t kMaxSpanEnd = 4294967294ULL;

// A byte range in 8 bytes. `start` is the start offset plus one, so that the
// all-zero value means "no span" and an optional span costs nothing extra;
// `end` is the exclusive end offset.
struct Span {
    std::uint32_t start = 0;
    std::uint32_t end = 0;

    bool present() const { return start != 0; }
    std::size_t begin_offset() const { return static_cast<std::size_t>(start) - 1; }
    std::size_t end_offset() const { return end; }
    std::size_t length() const { return static_cast<std::size_t>(end) + 1 - start; }

    friend bool operator==(const Span&, const Span&) = default;
};

static_assert(sizeof(Span) == 8);

// The failures of the checks below, which report them as internal errors.
// Apart, so that the checks, asked millions of times per document, stay small
// enough to be inlined.
[[noreturn]] void span_bounds_failure(std::uint64_t start, std::uint64_t end);
[[noreturn]] void range_text_failure(std::string_view text, std::size_t start, std::size_t end);
[[noreturn]] void line_index_failure(std::size_t line_index, std::size_t lines);
[[noreturn]] void absent_span_failure();

// A span from zero-based start to exclusive end, checked to be representable.
inline Span new_span(std::uint64_t start, std::uint64_t end) {
    if (start > end || end > kMaxSpanEnd) [[unlikely]] {
        span_bounds_failure(start, end);
    }
    return Span{static_cast<std::uint32_t>(start + 1), static_cast<std::uint32_t>(end)};
}

// The span with its start moved to a new zero-based offset.
Span span_with_start(Span span, std::uint64_t new_start);

// Checked slicing: start <= end <= size and both ends on character
// boundaries, otherwise an internal error.
inline std::string_view range_text(std::string_view text, std::size_t start, std::size_t end) {
    if (start > end || end > text.size() || !is_char_boundary(text, start) ||
        !is_char_boundary(text, end)) [[unlikely]] {
        range_text_failure(text, start, end);
    }
    return std::string_view(text.data() + start, end - start);
}
std::string_view text_range_slice(std::size_t start, std::size_t end, std::string_view text);
inline std::string_view span_text(std::string_view text, Span span) {
    if (!span.present()) [[unlikely]] {
        absent_span_failure();
    }
    return range_text(text, span.begin_offset(), span.end_offset());
}

// The span's text, or the empty text for an absent span.
std::string_view optional_span_text(std::string_view text, Span span);

// Whether the span is absent or covers no byte.
inline bool span_empty(Span span) {
    return !span.present() || span.length() == 0;
}

enum class NewlineStyle : std::uint8_t {
    Lf = 0,
    Crlf = 1,
    Cr = 2,
    None = 3,
};

// "\n", "\r\n", "\r", or empty for None.
std::string_view newline_text(NewlineStyle style);
// The same line break ("\n", "\r\n", "\r" or none) as a view of static text,
// which outlives the string it was read from; any other text is an internal
// error. Records kept per line hold their break this way, not as a string.
std::string_view static_line_break(std::string_view text);

struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;

    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// One entry of a line table. A text may be nothing but line breaks, with one
// record per byte, so the record is kept to 12 bytes: the line's start, the
// end of its content and the style of its terminator, from which the line's
// end follows.
struct LineRecord {
    std::uint32_t start = 0;       // zero-based offset of the line
    std::uint32_t content_end = 0; // exclusive end of the content
    NewlineStyle style = NewlineStyle::None;

    // The whole line including its terminator.
    Span line() const;
    // The same start, ending before the terminator.
    Span content() const;
};

static_assert(sizeof(LineRecord) == 12);

// What a text is known not to hold, so that the checks that look for it
// need not read the text again. Nothing is known of a text read whole. A
// fragment cut out of another text's lines, each of its lines the end of one
// of those with the same line break, holds nothing that text did not: it is
// given what was learned of that text, and a list nested a hundred levels
// deep is not searched again at every level.
struct TextAbsences {
    bool form_feeds = false; // true: neither a form feed nor a vertical tab
    // true: no backslash but one before blanks that end a line or the text
    bool inner_backslashes = false;
    bool non_ascii = false;             // true: ASCII only
    bool tags = false;                  // true: no "<", so no HTML tag
    std::vector<std::string> openers{}; // template openers that stand nowhere in it
};

struct Source {
    std::optional<ByteRange> bom; // always 0 to 3 when present
    std::string text;             // the whole input; a byte-order mark stays in it
    std::vector<LineRecord> lines;
    NewlineStyle newline = NewlineStyle::None;
    TextAbsences absent{}; // nothing known unless it was cut out of a text
    // Per line, its leading spaces, when they were counted in the text the
    // lines were cut from (a list's nested block); empty when unknown. A
    // list nested deep is read again at every level of its nesting, and its
    // lines have thousands of spaces.
    std::vector<std::uint32_t> line_spaces{};
};

// The number of spaces that open a line: from the source's line_spaces
// when known, otherwise counted. The index must be below source.lines.size().
std::size_t line_leading_spaces(const Source& source, std::size_t line);

// The source of text, its line table reserved once from a count of the line
// breaks.
Source source_from_text(std::string text);

// A source put together line by line, its line table kept as the lines are
// appended instead of searched for again: text cut out of another source's
// lines is read once.
class SourceLinesBuilder {
public:
    // Room for `bytes` of text and `lines` lines, taken once.
    void reserve(std::size_t bytes, std::size_t lines) {
        text_.reserve(bytes);
        lines_.reserve(lines);
    }
    // One line: its content, then its terminator ("\n", "\r\n", "\r" or
    // none, for the last line only).
    void append(std::string_view content, std::string_view terminator);
    // The same for a line whose content opens with `spaces` spaces, kept
    // for the source's line_spaces when every line was appended so.
    void append(std::string_view content, std::string_view terminator, std::size_t spaces);
    // The source of the text appended, as source_from_text would read it.
    Source take();

private:
    std::string text_;
    std::vector<LineRecord> lines_;
    std::size_t counts_[4] = {0, 0, 0, 0}; // lines by NewlineStyle
    // The lines as appended would not read back as they were: a lone CR
    // met a line starting with LF, or a line followed one without a
    // terminator. The table is then read from the text.
    bool joined_ = false;
    bool ended_open_ = false;
    std::vector<std::uint32_t> spaces_;
    bool spaces_known_ = true;
};

std::string_view source_span_text(Span span, const Source& source);

// The content of a line, without its terminator. Unchecked, for loops over
// the line table: the index must be below source.lines.size().
inline std::string_view line_content(const Source& source, std::size_t line) {
    const LineRecord& record = source.lines[line];
    return std::string_view(source.text).substr(record.start, record.content_end - record.start);
}

// The content of a line, checked to be one of the text's.
inline std::string_view line_content_text(const Source& source, std::size_t line_index) {
    if (line_index >= source.lines.size()) [[unlikely]] {
        line_index_failure(line_index, source.lines.size());
    }
    return line_content(source, line_index);
}

struct LineColumn {
    std::uint64_t line = 1;
    std::uint64_t column = 1; // counts characters
};

// One-based line and column of a byte offset. An offset inside or after a
// line's terminator gives the column just after that line's content.
LineColumn line_column_at(const Source& source, std::size_t offset);

// The start of the character that holds the byte before `end`, or 0 when
// `end` is 0: where an error at the end of a text is placed, since the last
// byte may lie inside a character.
std::size_t last_character_start(std::string_view text, std::size_t end);

// The terminator that ends the span's text: "\r\n", "\n", "\r" or empty.
std::string_view line_terminator_of(std::string_view text, Span span);
// As line_terminator_of, with the fallback wherever that gives the empty text.
std::string_view line_terminator_or(std::string_view text, Span span, std::string_view fallback);

// Text that is a span of the document's source or an owned shared string.
// Copying one never copies text.
class TextFragment {
public:
    static TextFragment from_span(Span span);
    static TextFragment owned(std::string_view text);
    // As owned, keeping the string itself rather than a copy.
    static TextFragment owned_string(std::string text);

    bool is_owned() const { return shared_ != nullptr; }
    // The span when the fragment is not owned.
    Span span() const;
    std::size_t length() const;
    // The fragment's text; source_text is the text the span was made from.
    std::string_view text(std::string_view source_text) const;

private:
    std::shared_ptr<const std::string> shared_;
    // The span (start in the low half, end in the high half) or the owned length.
    std::uint64_t word_ = 0;
};

// The fragment for a slice: a span when the slice lies inside the source text
// (or equals it byte for byte), an owned copy otherwise.
TextFragment text_fragment_of(std::string_view source_text, std::string_view slice);
// As text_fragment_of for a text built apart from the source, kept without a copy.
TextFragment text_fragment_taking(std::string_view source_text, std::string text);

// The largest text a document may have: every offset must fit a source span.
inline constexpr std::uint64_t kMaxSourceBytes = 4294967294ULL;

// "source input exceeds supported maximum of 4294967294 bytes" for a longer
// text, nothing otherwise.
std::optional<std::string> source_size_error(std::size_t length);

} // namespace tovrin

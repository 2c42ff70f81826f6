/*
 * Builds the line table of a text and cuts, measures and shares pieces of it. A Source comes from
 * reading a finished string or from SourceLinesBuilder, which records lines as they arrive and
 * falls back to reading when its records would not match the text. Both ways pass through one
 * length check, after which 32-bit offsets can address the whole text. Lines, spans and fragments
 * store offsets rather than pointers, so they stay valid when the string moves but need the same
 * text handed back to be read. A span that breaks the rules ends in an internal error, not in a
 * clipped result.
 */
#include "core/source.h"

#include "core/ascii.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/utf8.h"

#include <algorithm>
#include <array>
#include <functional>

namespace tovrin {
namespace {

// The order matters for the message: the first rule broken is the one reported. The largest end,
// 4294967294, leaves room for a start at the same offset, which is stored as 4294967295 and still
// fits 32 bits.
void check_span_bounds(std::uint64_t start, std::uint64_t end) {
    internal_check(start <= end, "source span start must not exceed end");
    internal_check(end <= kMaxSpanEnd, "source span exceeds u32::MAX bytes");
    internal_check(start + 1 <= UINT32_MAX, "source span start offset is stored one-based");
}

// Builds its message by appending, which keeps GCC 12 from warning falsely
// about overlapping copies in long chains of string concatenations.
[[noreturn]] void slicing_failure(std::string_view what, std::size_t index, std::size_t size) {
    std::string message = "byte index ";
    message.append(std::to_string(index)).append(" ").append(what);
    message.append(" of a text of ").append(std::to_string(size)).append(" bytes");
    internal_error(message);
}

} // namespace

// Runs only after new_span has found a bad range, and repeats the tests to choose the message. The
// final internal_error keeps the promise of [[noreturn]] should the repeated checks pass.
void span_bounds_failure(std::uint64_t start, std::uint64_t end) {
    check_span_bounds(start, end);
    internal_error("source span bounds");
}

// Repeats the tests of range_text in the same order to name the one that failed. Bounds come
// before character boundaries, so is_char_boundary is asked only about offsets within the text.
void range_text_failure(std::string_view text, std::size_t start, std::size_t end) {
    if (start > end) {
        internal_error("slice start " + std::to_string(start) + " is greater than end " +
                       std::to_string(end));
    }
    if (end > text.size()) {
        slicing_failure("is out of bounds", end, text.size());
    }
    if (!is_char_boundary(text, start)) {
        slicing_failure("is not a char boundary", start, text.size());
    }
    // Only the end is left to blame here, provided the caller came from a failed range_text.
    slicing_failure("is not a char boundary", end, text.size());
}

void line_index_failure(std::size_t line_index, std::size_t lines) {
    internal_error("line index " + std::to_string(line_index) + " out of range for " +
                   std::to_string(lines) + " lines");
}

void absent_span_failure() {
    internal_error("source span start offset is stored one-based");
}

// The new start is zero-based while the field is one-based: bytes 4 to 10 are stored as {5, 10},
// and moving the start to 6 gives {7, 10}. A start equal to the end is allowed and gives an empty
// span that still counts as present.
Span span_with_start(Span span, std::uint64_t new_start) {
    internal_check(new_start <= span.end, "source span start must not exceed end");
    internal_check(new_start < UINT32_MAX, "source span start exceeds supported maximum");
    span.start = static_cast<std::uint32_t>(new_start + 1);
    return span;
}

std::string_view text_range_slice(std::size_t start, std::size_t end, std::string_view text) {
    return range_text(text, start, end);
}

std::string_view optional_span_text(std::string_view text, Span span) {
    return span.present() ? span_text(text, span) : std::string_view{};
}

std::string_view newline_text(NewlineStyle style) {
    switch (style) {
    case NewlineStyle::Lf:
        return "\n";
    case NewlineStyle::Crlf:
        return "\r\n";
    case NewlineStyle::Cr:
        return "\r";
    case NewlineStyle::None:
        break;
    }
    return "";
}

std::string_view static_line_break(std::string_view text) {
    if (text.empty()) {
        return "";
    }
    if (text == "\n") {
        return "\n";
    }
    if (text == "\r\n") {
        return "\r\n";
    }
    // The other breaks have returned by now, so anything but a lone CR fails here.
    internal_check(text == "\r", "a line break is \\n, \\r\\n, \\r or nothing");
    return "\r";
}

// The end is derived from the style because the record does not store it: a line at 5 holding "ab"
// and CRLF has content_end 7 and ends at 9. The style must therefore match the bytes that really
// follow the content.
Span LineRecord::line() const {
    return Span{start + 1, content_end + static_cast<std::uint32_t>(newline_text(style).size())};
}

Span LineRecord::content() const {
    return Span{start + 1, content_end};
}

namespace {

// A source of `text` with no line table yet: its byte-order mark found and
// its length checked. Every line lies within the text, so the span of the
// whole text checks the offsets of every record at once.
Source source_without_lines(std::string text) {
    Source source;
    source.text = std::move(text);
    const std::string_view view = source.text;
    if (view.size() >= 3 && view.substr(0, 3) == "\xEF\xBB\xBF") {
        source.bom = ByteRange{0, 3};
    }
    // Called for its check alone; the span is dropped. A text longer than kMaxSpanEnd stops here,
    // before its offsets are used as 32-bit values.
    new_span(0, view.size());
    return source;
}

// The line ending most of the lines have; LF on a tie with it, CRLF on a tie
// with a lone CR.
NewlineStyle dominant_newline(std::size_t lf, std::size_t crlf, std::size_t cr) {
    // With 1 LF, 2 CRLF and 2 CR the answer is CRLF; with 2 LF, 2 CRLF and 1 CR neither test holds
    // and LF wins.
    if (crlf > lf && crlf >= cr) {
        return NewlineStyle::Crlf;
    }
    if (cr > lf && cr > crlf) {
        return NewlineStyle::Cr;
    }
    // When no LF was counted here, the other two counts are zero as well, so the text has no line
    // break.
    return lf > 0 ? NewlineStyle::Lf : NewlineStyle::None;
}

NewlineStyle newline_style_of(std::string_view terminator) {
    // The length alone decides, so a two-byte terminator must be CRLF.
    if (terminator.size() == 2) {
        return NewlineStyle::Crlf;
    }
    if (terminator == "\n") {
        return NewlineStyle::Lf;
    }
    return terminator == "\r" ? NewlineStyle::Cr : NewlineStyle::None;
}

} // namespace

Source source_from_text(std::string text) {
    Source source = source_without_lines(std::move(text));
    const std::string_view view = source.text;
    // The fourth slot takes a line without a terminator, which has no say in the dominant ending.
    std::size_t counts[4] = {0, 0, 0, 0}; // by NewlineStyle
    source.lines.reserve(count_source_lines(view));
    LineIterator lines{view, 0};
    while (const auto line = next_source_line(lines)) {
        const NewlineStyle style = newline_style_of(line->terminator);
        ++counts[static_cast<std::size_t>(style)];
        source.lines.push_back(
            LineRecord{static_cast<std::uint32_t>(line->start),
                       static_cast<std::uint32_t>(line->start + line->content.size()), style});
    }
    source.newline = dominant_newline(counts[0], counts[1], counts[2]);
    return source;
}

std::size_t line_leading_spaces(const Source& source, std::size_t line) {
    // An empty line_spaces fails this test for each index, which sends unknown counts to the
    // search below.
    if (line < source.line_spaces.size()) {
        return source.line_spaces[line];
    }
    return leading_spaces(line_content(source, line));
}

void SourceLinesBuilder::append(std::string_view content, std::string_view terminator,
                                std::size_t spaces) {
    const std::size_t lines = lines_.size();
    // The plain append clears spaces_known_, so the flag is saved and put back. If an earlier line
    // came without a count, the saved value is already false and stays so.
    const bool known = spaces_known_;
    append(content, terminator);
    spaces_known_ = known;
    // An append of nothing adds no record, so it must add no count either: spaces_ has to stay in
    // step with lines_.
    if (lines_.size() > lines) {
        spaces_.push_back(static_cast<std::uint32_t>(spaces));
    }
}

// Records the line without searching it, so the content must hold no line break of its own.
// Offsets are cut to 32 bits here; take() checks the full length before it hands out the records.
void SourceLinesBuilder::append(std::string_view content, std::string_view terminator) {
    spaces_known_ = false;
    // A lone CR before a line that starts with LF would read as one CRLF.
    if (!text_.empty() && text_.back() == '\r' &&
        (content.empty() ? terminator : content).starts_with('\n')) {
        joined_ = true;
    }
    const auto start = static_cast<std::uint32_t>(text_.size());
    text_.append(content);
    const auto content_end = static_cast<std::uint32_t>(text_.size());
    text_.append(terminator);
    // An empty line without a terminator leaves no trace in the text, so it gets no record and
    // does not touch the open-line state.
    if (content.empty() && terminator.empty()) {
        return;
    }
    const NewlineStyle style = newline_style_of(terminator);
    ++counts_[static_cast<std::size_t>(style)];
    // A line after one without a terminator runs on with it.
    joined_ = joined_ || ended_open_;
    // Set after joined_ has looked at the previous line's value. An unterminated line is thus
    // harmless as the last one, and only a further line makes the table unusable.
    ended_open_ = terminator.empty();
    lines_.push_back(LineRecord{start, content_end, style});
}

// Moves the text and tables out but does not reset the counts or flags, so a builder serves for
// one source. On the joined path the collected records and space counts are dropped, since the
// text splits into other lines than were appended.
Source SourceLinesBuilder::take() {
    if (joined_) {
        return source_from_text(std::move(text_));
    }
    Source source = source_without_lines(std::move(text_));
    if (spaces_known_ && spaces_.size() == lines_.size()) {
        source.line_spaces = std::move(spaces_);
    }
    source.lines = std::move(lines_);
    source.newline = dominant_newline(counts_[0], counts_[1], counts_[2]);
    return source;
}

std::string_view source_span_text(Span span, const Source& source) {
    return span_text(source.text, span);
}

// Steps back over UTF-8 continuation bytes. In "aé", which is 3 bytes long, an end of 3 starts at
// byte 2, a continuation byte, and gives 1, where the é begins.
std::size_t last_character_start(std::string_view text, std::size_t end) {
    if (end == 0) {
        return 0;
    }
    std::size_t offset = std::min(end, text.size()) - 1;
    while (offset > 0 && is_utf8_continuation(static_cast<unsigned char>(text[offset]))) {
        --offset;
    }
    return offset;
}

LineColumn line_column_at(const Source& source, std::size_t offset) {
    if (source.lines.empty()) {
        return LineColumn{1, 1};
    }
    // The last line starting at or before the offset.
    const auto after = std::upper_bound(
        source.lines.begin(), source.lines.end(), offset,
        [](std::size_t value, const LineRecord& record) { return value < record.start; });
    const std::size_t index = after == source.lines.begin()
                                  ? 0
                                  : static_cast<std::size_t>(after - source.lines.begin()) - 1;
    const Span content = source.lines[index].content();
    const std::size_t end = std::min(content.end_offset(), offset);
    const std::size_t start = std::min(content.begin_offset(), offset);
    const std::string_view before = range_text(source.text, start, end);
    return LineColumn{index + 1, 1 + count_utf8_chars(before)};
}

std::string_view line_terminator_of(std::string_view text, Span span) {
    const std::string_view line = span_text(text, span);
    // CRLF has to be tried first, because its last byte alone would pass for a plain LF.
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") {
        return "\r\n";
    }
    if (line.empty()) {
        return "";
    }
    switch (line.back()) {
    case '\n':
        return "\n";
    case '\r':
        return "\r";
    default:
        return "";
    }
}

std::string_view line_terminator_or(std::string_view text, Span span, std::string_view fallback) {
    const std::string_view terminator = line_terminator_of(text, span);
    return terminator.empty() ? fallback : terminator;
}

// Leaves shared_ null, which is what marks the fragment as a span. The end is widened to 64 bits
// before the shift, as shifting a 32-bit value by 32 is undefined.
TextFragment TextFragment::from_span(Span span) {
    TextFragment fragment;
    fragment.word_ =
        static_cast<std::uint64_t>(span.start) | (static_cast<std::uint64_t>(span.end) << 32);
    return fragment;
}

namespace {

constexpr std::size_t kSharedPrefixLength = 64;

// A marker character and spaces after it: the continuation and marker
// prefixes of list items and quotes. Such a text, up to kSharedPrefixLength
// bytes, is the start of one string kept per marker character.
const std::shared_ptr<const std::string>* shared_prefix_for(std::string_view text) {
    // The position of a marker here is its index in prefixes, so the number of markers and the
    // array size must change together. The leading space covers texts made of spaces alone.
    static const std::string_view markers = " ->*+";
    static const std::array<std::shared_ptr<const std::string>, 5> prefixes = [] {
        std::array<std::shared_ptr<const std::string>, 5> made;
        for (std::size_t index = 0; index < made.size(); ++index) {
            std::string prefix(kSharedPrefixLength, ' ');
            prefix[0] = markers[index];
            made[index] = std::make_shared<const std::string>(std::move(prefix));
        }
        return made;
    }();
    // The search starts at 1 to skip the marker. "- " passes and becomes the first 2 bytes of the
    // dash string, while "1. " fails on its dot.
    if (text.empty() || text.size() > kSharedPrefixLength ||
        text.find_first_not_of(' ', 1) != std::string_view::npos) {
        return nullptr;
    }
    const std::size_t marker = markers.find(text[0]);
    return marker == std::string_view::npos ? nullptr : &prefixes[marker];
}

} // namespace

TextFragment TextFragment::owned_string(std::string text) {
    if (shared_prefix_for(text) != nullptr || text == "\n" || text == "\r\n" || text == "\r") {
        return owned(text); // one of the strings kept for all
    }
    TextFragment fragment;
    // The length has to be read before the move on the next line empties the text.
    fragment.word_ = text.size();
    fragment.shared_ = std::make_shared<const std::string>(std::move(text));
    return fragment;
}

TextFragment TextFragment::owned(std::string_view text) {
    if (const std::shared_ptr<const std::string>* prefix = shared_prefix_for(text)) {
        TextFragment fragment;
        // The fragment's own length, not the 64 bytes of the string it shares; text() cuts the
        // string back to it.
        fragment.word_ = text.size();
        fragment.shared_ = *prefix;
        return fragment;
    }
    // Line breaks are the most common owned texts (every line-ending piece of
    // every block): they share one string each instead of one per piece.
    static const std::shared_ptr<const std::string> lf = std::make_shared<const std::string>("\n");
    static const std::shared_ptr<const std::string> crlf =
        std::make_shared<const std::string>("\r\n");
    static const std::shared_ptr<const std::string> cr = std::make_shared<const std::string>("\r");
    TextFragment fragment;
    fragment.word_ = text.size();
    if (text == "\n") {
        fragment.shared_ = lf;
        return fragment;
    }
    if (text == "\r\n") {
        fragment.shared_ = crlf;
        return fragment;
    }
    if (text == "\r") {
        fragment.shared_ = cr;
        return fragment;
    }
    fragment.shared_ = std::make_shared<const std::string>(text);
    fragment.word_ = text.size();
    return fragment;
}

// The narrowing cast keeps the low half, the one-based start, and the shift brings down the end.
// For an owned fragment the word is a length, hence the check.
Span TextFragment::span() const {
    internal_check(!is_owned(), "text fragment holds an owned string, not a span");
    return Span{static_cast<std::uint32_t>(word_), static_cast<std::uint32_t>(word_ >> 32)};
}

std::size_t TextFragment::length() const {
    return is_owned() ? static_cast<std::size_t>(word_) : span().length();
}

// A view of owned text points into the shared string and lasts while something still holds that
// string. A view of a span points into source_text, which must be the text the offsets were taken
// from.
std::string_view TextFragment::text(std::string_view source_text) const {
    if (is_owned()) {
        // A shared prefix string is longer than the text it stands for.
        return std::string_view(*shared_).substr(0, static_cast<std::size_t>(word_));
    }
    return span_text(source_text, span());
}

TextFragment text_fragment_of(std::string_view source_text, std::string_view slice) {
    if (slice.empty()) {
        // This is a present span of no bytes at offset 0. An all-zero span would mean absent, and
        // reading its text would be an internal error.
        return TextFragment::from_span(Span{1, 0});
    }
    if (slice == source_text) {
        return TextFragment::from_span(new_span(0, source_text.size()));
    }
    // Pointers into different objects may only be compared with std::less.
    const std::less<const char*> before;
    const char* text_begin = source_text.data();
    const char* text_end = text_begin + source_text.size();
    const char* slice_begin = slice.data();
    const char* slice_end = slice_begin + slice.size();
    // Both ends are compared by address, not content. For "abcdef", a view of its own "cd" gives
    // the span from 2 to 4, while an equal "cd" stored elsewhere becomes an owned copy.
    const bool inside = !before(slice_begin, text_begin) && !before(text_end, slice_end);
    if (inside) {
        const std::size_t start = static_cast<std::size_t>(slice_begin - text_begin);
        return TextFragment::from_span(new_span(start, start + slice.size()));
    }
    return TextFragment::owned(slice);
}

TextFragment text_fragment_taking(std::string_view source_text, std::string text) {
    // A string of its own lies inside no other text.
    if (text.empty() || text == source_text) {
        // Both cases are answered with a span of the source before any address is compared, so
        // nothing refers to the local string once it is gone.
        return text_fragment_of(source_text, text);
    }
    return TextFragment::owned_string(std::move(text));
}

// The limit equals kMaxSpanEnd, so a length accepted here also passes the span check made while
// building a Source. Asking first lets a caller report an oversized input as an ordinary error
// instead of an internal one.
std::optional<std::string> source_size_error(std::size_t length) {
    if (length <= kMaxSourceBytes) {
        return std::nullopt;
    }
    return "source input exceeds supported maximum of " + std::to_string(kMaxSourceBytes) +
           " bytes";
}

} // namespace tovrin

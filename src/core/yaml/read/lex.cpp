/*
 * Answers lexical questions about single YAML lines and measures scalars and flow collections that
 * run over several lines. Lower helpers work on offsets within one piece of text; the functions
 * that take a Source add the start of the line's content and so return source offsets. Separator,
 * comment and bracket searches step a QuoteScan through the text, so a ":" or "#" inside quotes
 * does not count. The line limit is exclusive throughout. Functions that return an optional give
 * nullopt for a shape they do not recognise, and callers then try another reading.
 */
#include "core/yaml/read/lex.h"

#include "core/ascii.h"
#include "core/byte_search.h"
#include "core/internal_error.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/word_bits.h"
#include "core/yaml/read/properties.h"

#include <cstring>
#include <string>

namespace tovrin {
namespace {

// Checks that the offset lies inside the text on a character boundary.
void check_offset(std::string_view text, std::size_t offset) {
    range_text(text, offset, text.size());
}

// Where a line scan at index `at` must look next. Inside a plain scalar
// outside brackets only a ":" (which may end a key) or a "#" (which may
// start a comment) changes anything: every other byte leaves the scan as it
// is, white space included, so the scan moves on to the next of those two,
// or gives npos when there is none.
std::size_t skip_inside_plain_scalar(const QuoteScan& scan, std::string_view text, std::size_t at) {
    // Inside brackets every byte must still reach the scan, since commas and brackets matter
    // there, and an open quote is stepped by step_in_quote. A caller must test the result for npos
    // before it indexes the text with it.
    if (!scan.in_plain || scan.depth != 0 || scan.quote != 0) {
        return at;
    }
    return find_either_byte(text, ':', '#', at);
}

// Tests sixteen bytes per step whether any "#" occurs, so that lines without
// one (most lines) are answered without the byte-wise scan.
bool contains_hash(std::string_view text, std::size_t from) {
    constexpr std::uint64_t kPattern = kEveryByteOne * static_cast<unsigned char>('#');
    // Nonzero exactly when some byte of the word equals "#".
    const auto has_hash = [](std::uint64_t word) {
        const std::uint64_t x = word ^ kPattern;
        // The XOR turned each "#" byte into zero. Subtracting one from every byte then sets the
        // high bit of a zero byte, and "~x" drops bytes whose high bit was set before. A borrow
        // can also mark a 0x01 byte next to a real match, but without a real match nothing is
        // marked, so the yes or no answer is exact.
        return ((x - kEveryByteOne) & ~x & kEveryByteHighBit) != 0;
    };
    const char* data = text.data();
    std::size_t index = from;
    // The bound keeps both eight-byte loads inside the text; the loop below takes the last bytes,
    // fifteen at most. The copies through memcpy allow any alignment.
    for (; index + 16 <= text.size(); index += 16) {
        std::uint64_t first;
        std::uint64_t second;
        std::memcpy(&first, data + index, sizeof first);
        std::memcpy(&second, data + index + 8, sizeof second);
        if (has_hash(first) || has_hash(second)) {
            return true;
        }
    }
    for (; index < text.size(); ++index) {
        if (data[index] == '#') {
            return true;
        }
    }
    return false;
}

// The start of the Unicode White_Space character that ends at the offset.
std::optional<std::size_t> white_space_start_before(std::string_view text, std::size_t offset) {
    if (offset == 0) {
        return std::nullopt;
    }
    std::size_t start = offset - 1;
    // Steps back over continuation bytes to a possible lead byte, four bytes from the offset at
    // most, the longest UTF-8 character. For a no-break space, bytes C2 A0 ending at offset 2,
    // start goes from 1 to 0.
    while (start > 0 && offset - start < 4 &&
           is_utf8_continuation(static_cast<unsigned char>(text[start]))) {
        --start;
    }
    const std::size_t length = unicode_white_space_length_at(text, start);
    // The character must end exactly at the offset. Without the length test, a shorter white space
    // character followed by stray continuation bytes would be taken as ending here.
    if (length == 0 || start + length != offset) {
        return std::nullopt;
    }
    return start;
}

// Splits text at spaces and tabs and tells whether every piece starts with
// "!" or "&" (true for no piece at all). Only those two separate YAML's
// properties: other white space (a no-break space) is text to a YAML reader,
// so "--- \u00A0" holds a root scalar, not a bare marker.
bool all_words_are_properties(std::string_view text) {
    std::size_t index = 0;
    bool word_start = true;
    while (index < text.size()) {
        if (text[index] == ' ' || text[index] == '\t') {
            ++index;
            word_start = true;
            continue;
        }
        // Only the first byte of a word is judged: "!t &a" passes, while "!t x" fails at the "x".
        if (word_start && text[index] != '!' && text[index] != '&') {
            return false;
        }
        word_start = false;
        ++index;
    }
    return true;
}

// The few places that read the Source's line table.
const LineRecord& line_record(const Source& source, std::size_t line_index) {
    // Every access to the line table by index goes through this check, so a wrong index stops here
    // instead of reading past the vector.
    internal_check(line_index < source.lines.size(), "YAML line index out of range");
    return source.lines[line_index];
}

// The end is exclusive: a byte at offset p belongs to the line only when p is less than this
// value. The search for the closing line in find_multiline_quoted_value depends on that.
std::size_t line_end_of(const Source& source, std::size_t line_index) {
    return line_record(source, line_index).line().end_offset();
}

// The base that turns an offset within line_content_text into a source offset. Offsets of the two
// kinds have the same type, so the compiler does not catch a missing or doubled base.
std::size_t content_start_of(const Source& source, std::size_t line_index) {
    return line_record(source, line_index).content().begin_offset();
}

// A limit beyond the table is allowed and means the end of the source.
std::size_t line_count_below(const Source& source, std::size_t line_limit) {
    return line_limit < source.lines.size() ? line_limit : source.lines.size();
}

// The extent of a quoted value that closes on a later line, with the offset
// of its opening quote.
struct QuotedValueFind {
    QuotedValueExtent extent;
    std::size_t quote_start = 0; // source offset
};

// Gives nullopt for a value that does not start with a quote after its properties, that closes on
// its own line, that does not close below the limit, or that has text other than a comment after
// its closing quote.
std::optional<QuotedValueFind>
find_multiline_quoted_value(const Source& source, std::size_t line_index, std::size_t line_limit,
                            std::size_t offset, std::uint64_t node_start) {
    const std::string_view content = line_content_text(source, line_index);
    check_offset(content, offset);
    // The value must open with a quote: most values hold none at all.
    if (find_either_byte(content, '\'', '"', offset) == std::string_view::npos) {
        return std::nullopt;
    }
    // The scan for a comment knows quotes, so a "#" inside the still open quote does not cut the
    // value short.
    const std::size_t cut = find_comment_start(content, offset).value_or(content.size());
    const ByteRange value = trim_span(content, offset, cut);
    // Tags and anchors may stand before the quote: for "!t 'a" the body starts at the quote, not
    // at the "!".
    const NodeProperties run = split_node_properties(content, offset, value.end);
    const ByteRange body = trim_span(content, run.content.start, run.content.end);
    if (body.start >= body.end || !is_quote(content[body.start])) {
        return std::nullopt;
    }
    // The closing quote must stand on a line below the limit, so the search
    // never needs to look past the end of the last such line.
    const std::size_t last_line = line_count_below(source, line_limit);
    // last_line is exclusive, so at least one further line must remain: with line_index 4 and a
    // limit of 5 there is no later line on which the quote could close.
    if (last_line <= line_index + 1) {
        return std::nullopt;
    }
    const std::size_t base = content_start_of(source, line_index);
    // The text is cut only at its end and still starts at source offset 0, so the offset of the
    // closing quote needs no conversion.
    const std::string_view searched =
        std::string_view(source.text).substr(0, line_end_of(source, last_line - 1));
    const QuoteEnd close = skip_quoted_scalar(searched, base + body.start, content[body.start]);
    if (!close.found) {
        return std::nullopt;
    }
    std::size_t closing_line = line_index;
    // Ends without a bounds test of its own, because the closing quote was found before the end of
    // line last_line - 1.
    while (line_end_of(source, closing_line) <= close.offset) {
        ++closing_line;
    }
    if (closing_line == line_index) {
        return std::nullopt;
    }
    const std::string_view closing_content = line_content_text(source, closing_line);
    const std::size_t closing_base = content_start_of(source, closing_line);
    // The start is made relative to the closing line's content, and the same base is passed along
    // so that the comment's range comes back in source offsets.
    const TrailingComment after =
        find_trailing_comment(closing_content, close.offset + 1 - closing_base, closing_base);
    // Text after the closing quote, such as the ":" of a quoted key, means that the quoted text is
    // not the whole value.
    if (after.kind == TrailingCommentKind::Other) {
        return std::nullopt;
    }
    QuotedValueFind found;
    if (after.kind == TrailingCommentKind::Comment) {
        found.extent.trailing_comment = after.comment;
    }
    found.extent.node_start = node_start;
    found.extent.node_end = line_end_of(source, closing_line);
    // The value starts at the caller's offset and so includes any properties, while quote_start
    // marks the quote itself. quoted_value_on_line needs the second one, because it decodes only
    // the quoted text.
    found.extent.value_start = base + offset;
    found.extent.value_end = close.offset + 1;
    found.quote_start = base + body.start;
    return found;
}

} // namespace

// Returns the length in bytes, or 0 at the end of the text and for any other character. Loops such
// as the one in find_trailing_comment use the 0 as their stop.
std::size_t unicode_white_space_length_at(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[offset]);
    if (lead < 0x80) {
        return (lead >= 0x09 && lead <= 0x0D) || lead == 0x20 ? 1 : 0;
    }
    // Every White_Space character above 127 starts with one of these bytes.
    if (lead != 0xC2 && lead != 0xE1 && lead != 0xE2 && lead != 0xE3) {
        return 0;
    }
    const DecodedChar c = decode_utf8_char(text, offset);
    return is_unicode_white_space(c.code_point) ? c.length : 0;
}

bool unicode_white_space_before(std::string_view text, std::size_t offset) {
    return white_space_start_before(text, offset).has_value();
}

bool starts_with_bom(std::string_view line) {
    return line.substr(0, kByteOrderMark.size()) == kByteOrderMark;
}

// Columns are byte offsets that include the byte-order mark: a line of the mark, two spaces and
// "a" has content column 5, since the mark takes three bytes.
BomAndIndent skip_bom_and_indent(std::string_view line) {
    const std::size_t bom = starts_with_bom(line) ? kByteOrderMark.size() : 0;
    const std::size_t column = bom + leading_spaces(line.substr(bom));
    return BomAndIndent{column, line.size() - bom};
}

namespace {

// The indicator followed by white space or the line's end, wherever it stands.
bool indicator_char_at(std::string_view line, std::size_t position, char indicator) {
    // The white space is what makes the character an indicator: "- x" and a lone "-" qualify, "-x"
    // does not.
    return position < line.size() && line[position] == indicator &&
           (position + 1 == line.size() || is_ascii_whitespace(line[position + 1]));
}

// Only the first character of the content can qualify. In "- - a" the dash at 0 is accepted and
// the one at 2 is not, so nested items need a loop of their own, as in classify_block_scalar_line.
bool is_indicator_at(std::string_view line, std::size_t position, char indicator) {
    return position == skip_bom_and_indent(line).content_column &&
           indicator_char_at(line, position, indicator);
}

} // namespace

bool is_sequence_entry_at(std::string_view line, std::size_t position) {
    return is_indicator_at(line, position, '-');
}

bool is_explicit_key_at(std::string_view line, std::size_t position) {
    return is_indicator_at(line, position, '?');
}

// Steps over one indicator only: "- a: 1" gives 2, the column of the key, and "key: v" gives 5. A
// line without an indicator gives its own content column.
std::size_t content_column_after_indicator(std::string_view line) {
    const std::size_t column = skip_bom_and_indent(line).content_column;
    if (is_sequence_entry_at(line, column)) {
        return skip_ascii_blanks(line, column + 1);
    }
    if (const auto colon = find_mapping_colon(line, column)) {
        return skip_ascii_blanks(line, *colon + 1);
    }
    if (column < line.size() && line[column] == ':' &&
        (column + 1 == line.size() || is_ascii_whitespace(line[column + 1]))) {
        return skip_ascii_blanks(line, column + 1);
    }
    return column;
}

// The start stays in front of any properties, while the flow test looks past them: "k: !t [a"
// gives start 3 and is_flow_collection true, because the bracket at 6 follows the tag.
ValueStart value_start_after_indicator(std::string_view line) {
    const std::size_t column = skip_bom_and_indent(line).content_column;
    ValueStart result;
    result.start = column;
    if (is_sequence_entry_at(line, column)) {
        result.start = skip_ascii_blanks(line, column + 1);
    } else if (const auto colon = find_mapping_colon(line, column)) {
        result.start = skip_ascii_blanks(line, *colon + 1);
    }
    std::size_t index = skip_ascii_blanks(line, result.start);
    while (index < line.size() && (line[index] == '!' || line[index] == '&')) {
        while (index < line.size() && !is_ascii_whitespace(line[index])) {
            ++index;
        }
        index = skip_ascii_blanks(line, index);
    }
    result.is_flow_collection = index < line.size() && is_opening_bracket(line[index]);
    return result;
}

// The start of the range counts as if white space stood before it, whatever byte really precedes
// it in the text.
bool preceded_by_whitespace(std::string_view text, std::size_t range_start, std::size_t position) {
    check_offset(text, position);
    if (position == range_start) {
        return true;
    }
    if (position == 0) {
        return false;
    }
    return unicode_white_space_before(text, position);
}

// Takes off ASCII white space only, so a no-break space stays part of the value. A range of
// nothing but white space becomes an empty range at its end: two spaces from 0 to 2 give 2 to 2.
ByteRange trim_span(std::string_view text, std::size_t start, std::size_t end) {
    range_text(text, start, end);
    while (start < end && is_ascii_whitespace(text[start])) {
        ++start;
    }
    if (start == end) {
        return ByteRange{end, end};
    }
    while (end > start && is_ascii_whitespace(text[end - 1])) {
        --end;
    }
    return ByteRange{start, end};
}

// Narrower than the trimming functions around it: it stops at anything but a space or a tab. The
// block scalar header depends on this to keep a no-break space visible as text.
std::size_t value_end_before_comment(std::string_view text, std::size_t lower_bound,
                                     std::size_t comment) {
    range_text(text, lower_bound, comment);
    while (comment > lower_bound && (text[comment - 1] == ' ' || text[comment - 1] == '\t')) {
        --comment;
    }
    return comment;
}

std::size_t trim_end_whitespace(std::string_view text, std::size_t lower_bound, std::size_t end) {
    range_text(text, lower_bound, end);
    while (end > lower_bound) {
        const auto start = white_space_start_before(text, end);
        // A character that begins before the lower bound is left whole, so the result never falls
        // below the bound and never splits a character.
        if (!start || *start < lower_bound) {
            break;
        }
        end = *start;
    }
    return end;
}

// Finds the first ":" outside quotes and brackets that is followed by white space or the end of
// the text. In "a:b: c" the colon at 1 is passed over because "b" follows it, and 3 is returned.
std::optional<std::size_t> scan_mapping_separator(std::string_view text) {
    QuoteScan scan;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (scan.quote != 0) {
            // The returned index is the last one dealt with; the loop's own increment then moves
            // past it.
            i = scan.step_in_quote(text, i);
            continue;
        }
        if (i = skip_inside_plain_scalar(scan, text, i); i == std::string_view::npos) {
            return std::nullopt;
        }
        const char c = text[i];
        if (scan.depth == 0) {
            // Both tests come before the scan takes the byte, so they see the state in which the
            // byte stands.
            if (c == ':' && (i + 1 == text.size() || is_ascii_whitespace(text[i + 1]))) {
                return i;
            }
            // A comment ends the search, so "a # b: c" holds no separator.
            if (c == '#' && (i == 0 || is_ascii_whitespace(text[i - 1]))) {
                return std::nullopt;
            }
        }
        scan.step_outside(text, i, 0);
    }
    return std::nullopt;
}

// The position must be the line's content column, otherwise there is no result. The separator
// search runs on the rest of the line, and its offset is moved back into the line at the end.
std::optional<std::size_t> find_mapping_colon(std::string_view line, std::size_t position) {
    check_offset(line, position);
    if (position != skip_bom_and_indent(line).content_column) {
        return std::nullopt;
    }
    // Item lines and "---" or "..." lines are no mapping lines; a key that
    // merely starts with "-" ("-x: 1") is one.
    // The position is the content column, so only the dash is asked.
    const std::string_view rest = line.substr(position);
    // "- a: 1" is refused here although a mapping starts after its dash, so a caller who wants
    // that inner colon has to scan behind the dash. "---x: 1" passes, as no white space follows
    // the three dashes.
    if (indicator_char_at(line, position, '-') ||
        ((rest.starts_with("---") || rest.starts_with("...")) &&
         (rest.size() == 3 || is_ascii_whitespace(rest[3])))) {
        return std::nullopt;
    }
    const auto separator = scan_mapping_separator(rest);
    if (!separator) {
        return std::nullopt;
    }
    return position + *separator;
}

std::optional<std::size_t> find_comment_start(std::string_view text, std::size_t start) {
    check_offset(text, start);
    // A cheap test first: without a "#" there can be no comment, whatever the quotes and brackets
    // do.
    if (!contains_hash(text, start)) {
        return std::nullopt;
    }
    QuoteScan scan;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (scan.quote != 0) {
            i = scan.step_in_quote(text, i);
            continue;
        }
        if (i = skip_inside_plain_scalar(scan, text, i); i == std::string_view::npos) {
            return std::nullopt;
        }
        // The "#" needs white space before it or must stand at the start, so "a#b" has no comment.
        // Inside open brackets none is reported either, which is why match_flow_brackets tests for
        // comments itself.
        if (text[i] == '#' && scan.depth == 0 && (i == start || is_ascii_whitespace(text[i - 1]))) {
            return i;
        }
        scan.step_outside(text, i, start);
    }
    return std::nullopt;
}

// Tells whether nothing, a comment or other text follows a closed value. The comment's range runs
// to the end of the text, moved by base.
TrailingComment find_trailing_comment(std::string_view text, std::size_t start, std::size_t base) {
    check_offset(text, start);
    std::size_t index = start;
    while (const std::size_t white = unicode_white_space_length_at(text, index)) {
        index += white;
    }
    if (index == text.size()) {
        return TrailingComment{};
    }
    // The "#" stands at the start or right after the white space skipped.
    if (text[index] == '#') {
        return TrailingComment{TrailingCommentKind::Comment,
                               ByteRange{index + base, text.size() + base}};
    }
    return TrailingComment{TrailingCommentKind::Other, ByteRange{}};
}

// On success the offset is that of the closing quote itself, not one past it. Without a closing
// quote the offset is the size of the text.
QuoteEnd skip_quoted_scalar(std::string_view text, std::size_t opening, char quote) {
    internal_check(opening < text.size(), "quoted scalar opening offset out of range");
    std::size_t i = opening + 1;
    while (i < text.size()) {
        const char c = text[i];
        if (quote == '"') {
            if (c == '\\') {
                // Skips the escaped character, so that \" does not close the scalar. A backslash
                // as the last byte takes the index past the end, which the loop condition turns
                // into "not found".
                i += 2;
                continue;
            }
            if (c == '"') {
                return QuoteEnd{true, i};
            }
        } else if (c == '\'') {
            // Two single quotes in a row are one escaped quote: in 'it''s' the pair at 3 and 4 is
            // skipped and the quote at 6 closes.
            if (i + 1 < text.size() && text[i + 1] == '\'') {
                i += 2;
                continue;
            }
            return QuoteEnd{true, i};
        }
        ++i;
    }
    return QuoteEnd{false, text.size()};
}

// Line breaks between quoted scalars do not count, and neither does a break escaped by a backslash
// in double quotes. In single quotes a backslash is ordinary text, so a break after it counts.
bool quoted_text_has_line_break(std::string_view text) {
    char quote = 0;
    std::size_t closed = kNoClosedQuote;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote == 0) {
            if (is_quote(c) && flow_quote_opens_at(text, i, 0, closed)) {
                quote = c;
            }
            continue;
        }
        if (c == '\r' || c == '\n') {
            return true;
        }
        if (quote == '"') {
            if (c == '\\') {
                // An escaped CR LF is one escaped line break.
                const bool crlf = i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n';
                // Together with the loop's increment this passes the backslash and the byte after
                // it, or the whole CR LF pair. Skipping only the CR would leave the LF to be
                // reported as an unescaped break.
                i += crlf ? 2 : 1;
            } else if (c == '"') {
                quote = 0;
                closed = i;
            }
        } else if (c == '\'') {
            if (i + 1 < text.size() && text[i + 1] == '\'') {
                ++i;
            } else {
                quote = 0;
                closed = i;
            }
        }
    }
    return false;
}

// The whole trimmed text must be one alias: "*a" qualifies, while a lone "*", "*a b" and "*a: 1"
// do not.
bool is_alias_value(std::string_view text) {
    const ByteRange trimmed = trim_span(text, 0, text.size());
    if (trimmed.end - trimmed.start < 2 || text[trimmed.start] != '*') {
        return false;
    }
    constexpr std::string_view kForbidden = "!\"#%&'*,:>?@[]`{|}";
    for (std::size_t i = trimmed.start + 1; i < trimmed.end; ++i) {
        // Testing byte by byte is sound for UTF-8, since the forbidden characters are all ASCII
        // and no byte of a longer character has an ASCII value.
        if (unicode_white_space_length_at(text, i) != 0 ||
            kForbidden.find(text[i]) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool is_yaml_directive_line(std::string_view content) {
    std::size_t at = 0;
    while (at < content.size() && is_space_tab_or_line_break(content[at])) {
        ++at;
    }
    const std::string_view text = content.substr(at);
    // The space after the name is part of the match, so "%YAMLX" is not taken for a directive, and
    // neither is one with a tab there.
    return text.starts_with("%YAML ") || text.starts_with("%TAG ");
}

DocumentMarker document_marker_line(std::string_view line) {
    std::size_t length = line.size();
    // The line may be passed with or without its line break; all offsets in the result refer to
    // the line without it.
    if (length >= 2 && line.substr(length - 2) == "\r\n") {
        length -= 2;
    } else if (length >= 1 && (line[length - 1] == '\n' || line[length - 1] == '\r')) {
        length -= 1;
    }
    const std::string_view content = line.substr(0, length);
    // An indented marker is still reported as one. Whether it may stand there is not decided here.
    const std::size_t start = skip_ascii_blanks(content, 0);
    if (content.size() - start < 3) {
        return DocumentMarker{};
    }
    const std::string_view marker = content.substr(start, 3);
    if (marker != "---" && marker != "...") {
        return DocumentMarker{};
    }
    const bool is_end = marker == "...";
    if (content.size() - start == 3) {
        return DocumentMarker{DocumentMarkerKind::Marker, content.size(), is_end};
    }
    if (!is_ascii_whitespace(content[start + 3])) {
        return DocumentMarker{};
    }
    // Text after "..." does not change the result: "... x" gives the same kind as a bare "...",
    // with the rest offset at the end of the line.
    if (is_end) {
        return DocumentMarker{DocumentMarkerKind::Marker, content.size(), true};
    }
    const std::size_t rest = skip_ascii_blanks(content, start + 3);
    if (rest == content.size()) {
        return DocumentMarker{DocumentMarkerKind::Marker, content.size(), false};
    }
    if (content[rest] == '#') {
        return DocumentMarker{DocumentMarkerKind::Marker, rest, false};
    }
    const std::size_t cut = find_comment_start(content, rest).value_or(content.size());
    const std::string_view value = content.substr(rest, cut - rest);
    // Properties alone do not make a value, since their node may follow on a later line: "--- !t #
    // c" is a Marker with rest offset 4, while "--- a" is a MarkerWithValue with the same offset.
    const DocumentMarkerKind kind = all_words_are_properties(value)
                                        ? DocumentMarkerKind::Marker
                                        : DocumentMarkerKind::MarkerWithValue;
    return DocumentMarker{kind, rest, false};
}

// Works from the end of the line: it cuts the comment, takes the last "|" or ">", checks the
// indicators after it, and then requires that only properties stand between the value's start and
// that character. A caller who already knows the value's position and indent column passes them
// in; otherwise both are derived from the line.
std::optional<BlockScalarHeader>
classify_block_scalar_line(const Source& source, std::size_t line_index, std::size_t line_limit,
                           std::optional<GivenValuePosition> given) {
    const std::string_view content = line_content_text(source, line_index);
    if (find_either_byte(content, '|', '>') == std::string_view::npos) {
        return std::nullopt;
    }
    const auto comment = find_comment_start(content, 0);
    // Only spaces and tabs end a header: after a no-break space ("|" then
    // U+00A0) a YAML reader finds text where a line break must come.
    const std::size_t text_end =
        value_end_before_comment(content, 0, comment.value_or(content.size()));
    // An empty text is handled first because text_end - 1 would wrap around at zero.
    const std::size_t indicator = text_end == 0
                                      ? std::string_view::npos
                                      : find_last_either_byte(content, '|', '>', text_end - 1);
    if (indicator == std::string_view::npos) {
        return std::nullopt;
    }

    BlockScalarHeader header;
    bool chomping_seen = false;
    const ByteRange indicators = trim_span(content, indicator + 1, text_end);
    // The indicators follow "|" or ">" directly: "| 9" is no header.
    if (indicators.start != indicators.end && indicators.start != indicator + 1) {
        return std::nullopt;
    }
    for (std::size_t i = indicator + 1; i < text_end; ++i) {
        const char c = content[i];
        const bool allowed = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == ' ';
        if (!allowed) {
            return std::nullopt;
        }
        if (i < indicators.start || i >= indicators.end) {
            continue;
        }
        if (c == '+' || c == '-') {
            if (chomping_seen) {
                return std::nullopt;
            }
            chomping_seen = true;
            // The digit and the chomping sign may come in either order, each once: "|2-" and "|-2"
            // both give digit 2 and Strip, while "|+-" is refused.
            header.chomping = c == '+' ? YamlChomping::Keep : YamlChomping::Strip;
        } else if (c >= '1' && c <= '9' && !header.explicit_indent) {
            header.explicit_indent = true;
            header.indent_digit = static_cast<std::uint8_t>(c - '0');
        } else {
            return std::nullopt; // "0", a second digit, or a space between indicators
        }
    }

    std::size_t value_position = 0;
    if (given) {
        check_offset(content, given->value_position);
        value_position = given->value_position;
        header.indent_column = given->indent_column;
    } else {
        const std::size_t column = skip_bom_and_indent(content).content_column;
        header.indent_column = column;
        // "- key: |" (or "- - key: |"): the key starts a mapping after the
        // item dashes, and that mapping's column is what the body must be
        // indented past.
        std::size_t key_column = column;
        // Walks over nested dashes: for "- - key: |" key_column goes from 0 to 2 to 4. A dash with
        // nothing after it ends the walk and keeps the column of that dash.
        while (key_column + 1 < content.size() && content[key_column] == '-' &&
               is_ascii_whitespace(content[key_column + 1])) {
            const std::size_t item = skip_ascii_blanks(content, key_column + 1);
            if (item >= content.size()) {
                break;
            }
            key_column = item;
        }
        std::optional<std::size_t> colon = find_mapping_colon(content, column);
        if (key_column != column) {
            // find_mapping_colon refuses item lines, so the text behind the dashes is scanned
            // directly. The result is relative to key_column and must be moved: in "- - key: |"
            // the colon at 3 becomes 7, the value starts at 9 and the indent column is 4.
            colon = scan_mapping_separator(content.substr(key_column));
            if (colon) {
                *colon += key_column;
            }
        }
        const DocumentMarker marker = document_marker_line(content);
        if (colon && *colon < indicator) {
            value_position = skip_ascii_blanks(content, *colon + 1);
            header.indent_column = key_column;
        } else if (marker.kind == DocumentMarkerKind::MarkerWithValue && !marker.is_end_marker) {
            value_position = marker.rest_offset; // "--- |": a root on the marker line
        } else if (is_sequence_entry_at(content, column) || is_explicit_key_at(content, column)) {
            value_position = skip_ascii_blanks(content, column + 1);
        } else {
            value_position = column;
        }
    }
    // Anything but properties before the indicator means a plain scalar that happens to end in it:
    // "k: !t |" is a header, "k: b |" is not. The position test comes first, as the subtraction
    // would wrap around otherwise.
    if (value_position > indicator ||
        !all_words_are_properties(content.substr(value_position, indicator - value_position))) {
        return std::nullopt;
    }

    const std::size_t base = content_start_of(source, line_index);
    if (comment) {
        header.trailing_comment = ByteRange{base + *comment, base + content.size()};
    }
    header.header_line_start = line_record(source, line_index).line().begin_offset();
    header.header_line_end = line_end_of(source, line_index);
    header.node_start = header.header_line_start;
    header.header_text_start = base + value_position;
    header.header_text_end = base + text_end;
    // The body begins as an empty range right after the header line and stays empty when the next
    // line does not belong to it.
    header.body_start = header.header_line_end;
    header.body_end = header.header_line_end;

    // The body runs while lines are blank or indented deeper than the
    // header's column; a TAB is no indentation, so a TAB-indented line ends it.
    const std::size_t lines_end = line_count_below(source, line_limit);
    for (std::size_t next = line_index + 1; next < lines_end; ++next) {
        const std::string_view line = line_content_text(source, next);
        if (!is_only_ascii_whitespace(line)) {
            std::size_t spaces = 0;
            while (spaces < line.size() && line[spaces] == ' ') {
                ++spaces;
            }
            // With indent column 2, a line of two spaces and text ends the body and one of three
            // spaces continues it. The explicit indent digit is only recorded in the header and
            // plays no part here.
            if (spaces <= header.indent_column) {
                break;
            }
        }
        // Blank lines move the end as well, so those after the last text line belong to the body.
        header.body_end = line_end_of(source, next);
    }
    header.node_end = header.body_end;
    return header;
}

// One QuoteScan runs across the lines, so quotes and bracket depth carry over from line to line.
// An extent left at its defaults means that there is no bracket at the offset, or that other text
// follows the closing one; Unclosed means that the limit was reached first.
FlowCollectionExtent match_flow_brackets(const Source& source, std::size_t line_index,
                                         std::size_t line_limit, std::size_t offset,
                                         std::uint64_t node_start) {
    const std::string_view first_line = line_content_text(source, line_index);
    check_offset(first_line, offset);
    FlowCollectionExtent extent;
    if (offset >= first_line.size() || !is_opening_bracket(first_line[offset])) {
        return extent;
    }
    const std::size_t opening = content_start_of(source, line_index) + offset;
    extent.node_start = node_start;
    extent.value_start = opening;
    extent.collection_start = opening;

    QuoteScan scan;
    const std::size_t lines_end = line_count_below(source, line_limit);
    // The first line is scanned even when the limit does not lie beyond it, so a collection on one
    // line is found with any limit.
    for (std::size_t current = line_index; current == line_index || current < lines_end;
         ++current) {
        const std::string_view line = line_content_text(source, current);
        const std::size_t base = content_start_of(source, current);
        const std::size_t from = current == line_index ? offset : 0;
        std::size_t scanned = line.size();
        for (std::size_t i = from; i < line.size(); ++i) {
            if (scan.quote != 0) {
                i = scan.step_in_quote(line, i);
                continue;
            }
            const char c = line[i];
            // A comment ends the line's scan; a line start counts as white space.
            if (c == '#' && (i == 0 || is_ascii_whitespace(line[i - 1]))) {
                scanned = i;
                break;
            }
            scan.step_outside(line, i, from);
            // Only the bracket that brings the depth back to zero closes the collection: in "[a,
            // {b: 1}]" the "}" leaves one level open and the "]" ends it.
            if (!is_closing_bracket(c) || scan.depth != 0) {
                continue;
            }
            const TrailingComment after = find_trailing_comment(line, i + 1, base);
            // Text after the bracket, as in "[a]: b" where the collection is a key, means that the
            // collection is not the whole value.
            if (after.kind == TrailingCommentKind::Other) {
                return FlowCollectionExtent{};
            }
            extent.kind = after.kind == TrailingCommentKind::Comment
                              ? FlowExtentKind::ClosedWithComment
                              : FlowExtentKind::Closed;
            extent.comment = after.comment;
            extent.node_end = line_end_of(source, current);
            extent.value_end = base + i + 1;
            extent.collection_end = base + i + 1;
            return extent;
        }
        // Passes the end of the scanned part, which is the "#" where a comment cut the line short,
        // not the end of the line.
        scan.end_line(line, scanned, from);
    }
    extent.kind = FlowExtentKind::Unclosed;
    return extent;
}

// Returns the offset of the bracket that opens the value, past any properties: "!t [a" from offset
// 0 gives 3.
std::optional<std::size_t> flow_value_bracket(std::string_view line, std::size_t offset) {
    check_offset(line, offset);
    if (offset >= line.size()) {
        return std::nullopt;
    }
    const char c = line[offset];
    if (is_opening_bracket(c)) {
        return offset;
    }
    // The first byte settles most values: unless it is white space or starts a property, no
    // bracket can open the value, and the costlier scans below are spared.
    if (!is_ascii_whitespace(c) && c != '!' && c != '&') {
        return std::nullopt;
    }
    const std::size_t cut = find_comment_start(line, offset).value_or(line.size());
    const std::size_t end = trim_span(line, offset, cut).end;
    const std::size_t start = split_node_properties(line, offset, end).content.start;
    if (start < line.size() && is_opening_bracket(line[start])) {
        return start;
    }
    return std::nullopt;
}

FlowCollectionExtent find_flow_collection_end(const Source& source, std::size_t line_index,
                                              std::size_t line_limit, std::size_t offset,
                                              std::uint64_t node_start) {
    const std::string_view line = line_content_text(source, line_index);
    const std::optional<std::size_t> bracket = flow_value_bracket(line, offset);
    if (!bracket) {
        return FlowCollectionExtent{};
    }
    FlowCollectionExtent extent =
        match_flow_brackets(source, line_index, line_limit, *bracket, node_start);
    // The value includes its properties, while collection_start stays on the bracket: for "k: !t
    // [a]" with offset 3 the value starts at 3 and the collection at 6.
    if (extent.kind != FlowExtentKind::None && *bracket != offset) {
        extent.value_start = content_start_of(source, line_index) + offset;
    }
    return extent;
}

// Looks for a bracket that does not close properly but is followed by block structure. The hint
// covers two shapes: a "{" with a pair behind it on the same line, and a bracket that ends its
// line above an item, a key or an explicit key. A collection that closes gives nullopt.
std::optional<FlowCollapseHint> flow_collection_at(const Source& source, std::size_t line_index,
                                                   std::size_t line_limit, std::size_t offset,
                                                   bool pair_form_allowed) {
    const std::string_view line = line_content_text(source, line_index);
    check_offset(line, offset);
    if (offset >= line.size() || !is_opening_bracket(line[offset])) {
        return std::nullopt;
    }
    const std::size_t line_start = line_record(source, line_index).line().begin_offset();
    const FlowExtentKind closes =
        find_flow_collection_end(source, line_index, line_limit, offset, line_start).kind;
    if (closes == FlowExtentKind::Closed || closes == FlowExtentKind::ClosedWithComment) {
        return std::nullopt;
    }
    FlowCollapseHint hint;
    hint.bracket_start = content_start_of(source, line_index) + offset;
    hint.bracket_end = hint.bracket_start + 1;

    const std::size_t after = skip_ascii_blanks(line, offset + 1);
    if (after < line.size()) {
        if (!pair_form_allowed || line[offset] != '{') {
            return std::nullopt;
        }
        // The scan starts behind the bracket, so the pair's colon stands at depth zero. With the
        // bracket included the colon would be inside it and never be reported.
        const auto separator = scan_mapping_separator(line.substr(after));
        if (!separator) {
            return std::nullopt;
        }
        const std::size_t colon = after + *separator;
        if (colon + 1 != line.size() && !is_ascii_whitespace(line[colon + 1])) {
            return std::nullopt;
        }
        hint.form = FlowCollapseForm::BraceWithPair;
        hint.offset_after_bracket = after;
        return hint;
    }

    // The bracket ends its line: the next line must start block structure.
    const std::size_t next = line_index + 1;
    if (next >= line_count_below(source, line_limit)) {
        return std::nullopt;
    }
    const std::string_view below = line_content_text(source, next);
    // A comment, a document marker or a directive line is trivia, which the
    // parser reads past: no block structure starts on it.
    const std::size_t first = skip_ascii_blanks(below, 0);
    if (first == below.size() || below[first] == '#' ||
        document_marker_line(below).kind != DocumentMarkerKind::NotMarker ||
        is_yaml_directive_line(below)) {
        return std::nullopt;
    }
    const std::size_t column = skip_bom_and_indent(below).content_column;
    // The content column counts spaces only. Without this test a tab in front of "a: 1" would
    // pass, as find_mapping_colon would still find the colon behind it.
    if (column < below.size() && below[column] == '\t') {
        return std::nullopt;
    }
    if (!is_sequence_entry_at(below, column) && !find_mapping_colon(below, column) &&
        !is_explicit_key_at(below, column)) {
        return std::nullopt;
    }
    hint.form = FlowCollapseForm::BracketEndsLine;
    hint.offset_after_bracket = line.size();
    return hint;
}

std::optional<FlowCollapseHint> flow_collection_in_entry(const Source& source,
                                                         std::size_t line_index,
                                                         std::size_t line_limit,
                                                         std::size_t offset) {
    const std::string_view line = line_content_text(source, line_index);
    check_offset(line, offset);
    if (const NodeProperties properties = split_node_properties(line, offset, line.size());
        properties.tag || properties.anchor) {
        return std::nullopt;
    }
    // The pair form is allowed for a value inside an entry, so "{a: 1" can give a hint here, while
    // flow_collection_on_line accepts only a bracket that ends its line.
    return flow_collection_at(source, line_index, line_limit, offset, true);
}

std::optional<FlowCollapseHint> flow_collection_on_line(const Source& source,
                                                        std::size_t line_index,
                                                        std::size_t line_limit,
                                                        std::size_t minimum_column) {
    const std::size_t column =
        skip_bom_and_indent(line_content_text(source, line_index)).content_column;
    // A line left of the minimum column gives no hint, whatever stands on it.
    if (column < minimum_column) {
        return std::nullopt;
    }
    return flow_collection_at(source, line_index, line_limit, column, false);
}

// Checks only where the quotes lie; escapes inside the text are not examined. quoted_value_on_line
// is the stricter form.
std::optional<QuotedValueExtent>
multiline_quoted_value_at(const Source& source, std::size_t line_index, std::size_t line_limit,
                          std::size_t offset, std::uint64_t node_start) {
    const auto found =
        find_multiline_quoted_value(source, line_index, line_limit, offset, node_start);
    if (!found) {
        return std::nullopt;
    }
    return found->extent;
}

std::optional<QuotedValueExtent> quoted_value_on_line(const Source& source, std::size_t line_index,
                                                      std::size_t line_limit, std::size_t offset,
                                                      std::uint64_t node_start) {
    const auto found =
        find_multiline_quoted_value(source, line_index, line_limit, offset, node_start);
    if (!found) {
        return std::nullopt;
    }
    // Runs from the opening quote through the closing one, since value_end lies one past it.
    // Starting at value_start would hand any tag or anchor to the decoder.
    const std::string_view quoted =
        range_text(source.text, found->quote_start, found->extent.value_end);
    if (!decode_quoted_scalar(quoted, QuotedScalarMode::Lenient)) {
        return std::nullopt;
    }
    return found->extent;
}

} // namespace tovrin

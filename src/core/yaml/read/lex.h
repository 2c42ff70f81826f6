// The stateless line helpers of the YAML formatter, which reads its input line
// by line and never tokenizes a whole document: where a line's content starts,
// whether it is a "- " item, a "? " key, a "key:" line, a document marker or a
// block scalar header, where a comment starts, where a quoted scalar ends,
// where a flow collection that may run over several lines ends, and where the
// value after an indicator begins.
//
// Every function works on borrowed text and offsets and allocates nothing. A
// "column" is a byte offset inside a line's content, a leading byte-order mark
// counting as its three bytes. Offsets given by callers must lie inside the
// text on character boundaries; anything else is an internal error. Finding
// no construct is an ordinary answer, never a diagnostic.
//
// Three character sets stay apart: the ASCII blanks (TAB, LF, FF, CR, space;
// not VT), Unicode White_Space, and indentation, which is the space alone.
#pragma once

#include "core/ascii.h"
#include "core/document/yaml_model.h"
#include "core/source.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tovrin {

// The first position at or after the given one that is not an ASCII blank.
inline std::size_t skip_ascii_blanks(std::string_view text, std::size_t position) {
    while (position < text.size() && is_ascii_whitespace(text[position])) {
        ++position;
    }
    return position;
}

inline bool is_opening_bracket(char c) {
    return c == '[' || c == '{';
}

inline bool is_closing_bracket(char c) {
    return c == ']' || c == '}';
}

inline constexpr std::size_t kNoClosedQuote = std::string_view::npos;

// Inside a flow collection, whether a node may begin at the index: at the
// scan's start (blanks before it allowed) when `start_begins` says a node may
// begin there, after a flow indicator, after a ":" or "?" indicator and a
// blank, after a tag or anchor and a blank that stand where a node may begin
// themselves (at most `properties` of them looked through), or right after
// the ":" of a quoted key ("{"a":"b"}"): `closed_quote` is the index of the
// quote the scan last saw close a quoted scalar (kNoClosedQuote when none),
// since a quote before the ":" may as well stand inside a plain key
// ("{a':'b: 1}"). `blank_at_index` says a blank stands at the index itself
// (a line break after the text scanned).
inline bool flow_node_may_begin(std::string_view text, std::size_t index, std::size_t start,
                                std::size_t closed_quote, int properties, bool start_begins,
                                bool blank_at_index) {
    std::size_t at = index;
    while (at > start && is_ascii_whitespace(text[at - 1])) {
        --at;
    }
    if (at == start) {
        return start_begins;
    }
    const bool blank_between = at < index || blank_at_index;
    const char before = text[at - 1];
    if (before == '[' || before == '{' || before == ',') {
        return true;
    }
    if (before == ':') {
        return blank_between || (at >= start + 2 && at - 2 == closed_quote);
    }
    if (!blank_between) {
        return false;
    }
    // The token before the blanks: a lone "?" (an explicit key) or a property.
    std::size_t token = at;
    while (token > start && !is_ascii_whitespace(text[token - 1]) && text[token - 1] != '[' &&
           text[token - 1] != '{' && text[token - 1] != ',') {
        --token;
    }
    if (before == '?' && token + 1 == at) {
        return true;
    }
    return properties > 0 && (text[token] == '!' || text[token] == '&') &&
           flow_node_may_begin(text, token, start, closed_quote, properties - 1, start_begins,
                               false);
}

inline bool flow_node_may_start_at(std::string_view text, std::size_t index, std::size_t start,
                                   std::size_t closed_quote, int properties,
                                   bool start_begins = true) {
    return flow_node_may_begin(text, index, start, closed_quote, properties, start_begins, false);
}

// Inside a flow collection, whether the quote at the index opens a quoted
// scalar: only where a node may begin, past a tag and an anchor at most.
// Elsewhere it is a character of a plain scalar: "[it's]", "[a "b]" whose
// one item is a "b, and "[a ! "b]", where the "!" is text of the scalar too.
inline bool flow_quote_opens_at(std::string_view text, std::size_t index, std::size_t start,
                                std::size_t closed_quote, bool start_begins = true) {
    return flow_node_may_start_at(text, index, start, closed_quote, 2, start_begins);
}

// Inside a flow collection, after the scan of a line from `start` ended
// outside quotes at `end` (the line's end, or the "#" of its comment):
// whether a node may begin at the next line's start. Not when the line ended
// inside a plain scalar, which goes on there: "[a b\n 'c']" holds the one
// scalar "a b 'c'", whose quote opens nothing. A line with nothing scanned
// passes `start_begins` on.
inline bool flow_next_line_may_begin_node(std::string_view text, std::size_t end, std::size_t start,
                                          std::size_t closed_quote, bool start_begins) {
    std::size_t at = end;
    while (at > start && is_ascii_whitespace(text[at - 1])) {
        --at;
    }
    if (at == start) {
        return start_begins;
    }
    // After a quoted scalar or a collection no plain scalar goes on.
    if (is_closing_bracket(text[at - 1]) || at - 1 == closed_quote) {
        return true;
    }
    return flow_node_may_begin(text, end, start, closed_quote, 2, start_begins, true);
}

// The quote and bracket rules shared by the scans of this module and the flow
// parser. Only the ASCII bytes matter, and UTF-8 never uses them inside a
// multi-byte character, so stepping byte by byte is stepping by character.
//
// A quote opens a quoted scalar, and a bracket outside brackets opens a flow
// collection, only where a node can begin. Inside a plain scalar both are
// ordinary characters: "k: it's # c" holds the value "it's" and a comment,
// and "k: a[0 # c" the value "a[0". Outside brackets the scan therefore
// follows whether it stands inside a plain scalar (until the ": " that ends
// a key) or inside a tag or anchor (until the next blank); inside brackets
// the test is local, flow_quote_opens_at.
struct QuoteScan {
    char quote = 0;                         // the open quote, or 0 outside quotes
    std::size_t closed_at = kNoClosedQuote; // the quote that last closed a quoted scalar
    std::size_t depth = 0;
    bool in_plain = false;    // outside brackets: inside a plain scalar
    bool in_property = false; // outside brackets: inside a tag or anchor token
    // Inside brackets: whether a node may begin at the start of the line
    // scanned next (see end_line).
    bool line_start_begins_node = true;

    // Consumes the byte at index inside a quote and returns the index of the
    // last byte consumed, which may be the text's length after a backslash
    // that ends the text. Call only while a quote is open.
    std::size_t step_in_quote(std::string_view text, std::size_t index) {
        const char c = text[index];
        if (quote == '"') {
            if (c == '\\') {
                return index + 1; // the escaped character is inert
            }
            if (c == '"') {
                quote = 0;
                closed_at = index;
            }
            return index;
        }
        if (c == '\'') {
            if (index + 1 < text.size() && text[index + 1] == '\'') {
                return index + 1; // "''" is an escaped quote
            }
            quote = 0;
            closed_at = index;
        }
        return index;
    }

    // Ends the scan of a line at `end` (its end, or its comment), so that
    // the next line's scan, from its start, knows whether a node may begin
    // there: not inside brackets when this line ended inside a plain scalar.
    void end_line(std::string_view text, std::size_t end, std::size_t start) {
        if (quote == 0 && depth > 0) {
            line_start_begins_node =
                flow_next_line_may_begin_node(text, end, start, closed_at, line_start_begins_node);
        }
        closed_at = kNoClosedQuote; // an index into this line only
    }

    // Follows quotes and brackets for the byte at index outside quotes; the
    // start is where the scan of this line began, which counts as a place
    // where a node can begin on the scan's first line, and on a later one as
    // end_line left it.
    void step_outside(std::string_view text, std::size_t index, std::size_t start) {
        const char c = text[index];
        if (depth > 0) {
            if (is_quote(c) &&
                flow_quote_opens_at(text, index, start, closed_at, line_start_begins_node)) {
                quote = c;
            } else if (is_opening_bracket(c)) {
                ++depth;
            } else if (is_closing_bracket(c)) {
                --depth;
                in_plain = false;
            }
            return;
        }
        if (is_ascii_whitespace(c)) {
            in_property = false;
            return;
        }
        const bool blank_follows = index + 1 == text.size() || is_ascii_whitespace(text[index + 1]);
        if (c == ':' && blank_follows) {
            in_plain = false; // the value indicator ends a key
            in_property = false;
            return;
        }
        if (in_plain || in_property) {
            return;
        }
        if (is_quote(c)) {
            quote = c;
        } else if (is_opening_bracket(c)) {
            ++depth;
        } else if (c == '!' || c == '&') {
            in_property = true;
        } else if (!((c == '-' || c == '?') && blank_follows)) {
            in_plain = true;
        }
    }
};

// The byte length of the Unicode White_Space character starting at the
// offset, or 0 when the character there is none (or the offset is the end).
std::size_t unicode_white_space_length_at(std::string_view text, std::size_t offset);

// True when the character that ends just before the offset is Unicode
// White_Space; false at offset 0.
bool unicode_white_space_before(std::string_view text, std::size_t offset);

// True when the line's content starts with the UTF-8 byte-order mark.
bool starts_with_bom(std::string_view line);

// ---- Line-start predicates (argument: a line's content) ----

struct BomAndIndent {
    // After the optional byte-order mark (three bytes) and the spaces that
    // follow it; the line's length when nothing else is on the line.
    std::size_t content_column = 0;
    std::size_t length_without_bom = 0;
};

BomAndIndent skip_bom_and_indent(std::string_view line);

// The position is the content column, the byte there is "-", and an ASCII
// blank or the line's end follows.
bool is_sequence_entry_at(std::string_view line, std::size_t position);

// The same with "?".
bool is_explicit_key_at(std::string_view line, std::size_t position);

// Where the value of the line starts: after a "- " item marker and its blanks,
// else after the mapping colon and its blanks, else after a ":" standing at
// the content column followed by blanks, else the content column.
std::size_t content_column_after_indicator(std::string_view line);

struct ValueStart {
    // The first token of the value that does not start with "!" or "&"
    // starts with "[" or "{".
    bool is_flow_collection = false;
    // After a "- " item marker or a mapping colon and their blanks, else the
    // content column. Tag and anchor tokens are not skipped.
    std::size_t start = 0;
};

ValueStart value_start_after_indicator(std::string_view line);

// ---- Scanning functions ----

// True at the range start, false at 0, else whether the character before the
// position is Unicode White_Space.
bool preceded_by_whitespace(std::string_view text, std::size_t range_start, std::size_t position);

// The range without ASCII blanks at either end; an all-blank range gives
// (end, end).
ByteRange trim_span(std::string_view text, std::size_t start, std::size_t end);

// The end of a value before its comment: moved back over the spaces and
// tabs that separate the "#", never below the lower bound. Other Unicode
// White_Space (U+3000) is part of a plain value to a YAML reader.
std::size_t value_end_before_comment(std::string_view text, std::size_t lower_bound,
                                     std::size_t comment);

// The end moved back over Unicode White_Space, never below the lower bound.
std::size_t trim_end_whitespace(std::string_view text, std::size_t lower_bound, std::size_t end);

// The first ":" outside quotes and at bracket depth 0 that ends the text or
// is followed by an ASCII blank: the value indicator of a block mapping. A
// ":" inside a plain key ("http://x", "urn:a:") is part of the key, and the
// scan ends at a comment.
std::optional<std::size_t> scan_mapping_separator(std::string_view text);

// The colon of a "key: value" line: the position must be the content column,
// the content there must not start with "-", and the first separator must end
// the line or be followed by an ASCII blank.
std::optional<std::size_t> find_mapping_colon(std::string_view line, std::size_t position);

// The first "#" at or after the start that stands outside quotes, at bracket
// depth 0, and either at the start or after an ASCII blank.
std::optional<std::size_t> find_comment_start(std::string_view text, std::size_t start);

enum class TrailingCommentKind : std::uint8_t {
    Nothing = 0, // only white space follows
    Comment = 1,
    Other = 2, // other content follows
};

struct TrailingComment {
    TrailingCommentKind kind = TrailingCommentKind::Nothing;
    ByteRange comment; // Comment only: from "#" to the text's end, plus the base
};

// What follows a value: after Unicode White_Space, nothing, a comment, or
// other content.
TrailingComment find_trailing_comment(std::string_view text, std::size_t start, std::size_t base);

struct QuoteEnd {
    bool found = false;
    std::size_t offset = 0; // the closing quote, or the text's end when not found
};

// The closing quote of the scalar whose opening quote is at the offset: for
// "\"" a backslash escapes the next character; for "'" a doubled quote is an
// escaped one.
QuoteEnd skip_quoted_scalar(std::string_view text, std::size_t opening, char quote);

// A raw CR or LF stands inside a quoted string of the flow collection text;
// a line break escaped with a backslash inside double quotes does not count.
bool quoted_text_has_line_break(std::string_view text);

// The text, trimmed of ASCII blanks, is "*" and a name without Unicode
// White_Space and without any of ! " # % & ' * , : > ? @ [ ] ` { | }.
bool is_alias_value(std::string_view text);

// ---- Document markers ----

enum class DocumentMarkerKind : std::uint8_t {
    Marker = 0,          // a marker line that starts no node
    MarkerWithValue = 1, // "---" followed by the start of a node
    NotMarker = 2,
};

struct DocumentMarker {
    DocumentMarkerKind kind = DocumentMarkerKind::NotMarker;
    // Where the text after the marker and its blanks begins inside the line,
    // or the line's length when nothing follows.
    std::size_t rest_offset = 0;
    bool is_end_marker = false; // "..." rather than "---"
};

// Reads a line, with or without its terminator, as a "---" or "..." line.
DocumentMarker document_marker_line(std::string_view line);

// "%YAML " or "%TAG " from the first character that is not a space, tab, CR
// or LF; the space may be the content's last character.
bool is_yaml_directive_line(std::string_view content);

// ---- Block scalar headers ----

// A header and the extent of its body. All offsets are zero-based source
// offsets.
struct BlockScalarHeader {
    std::optional<ByteRange> trailing_comment; // "#" to the end of the content
    std::uint64_t indent_column = 0; // the header line's content column, or the given column
    YamlChomping chomping = YamlChomping::Clip;
    bool explicit_indent = false;
    std::uint8_t indent_digit = 0; // 1 to 9 with explicit_indent
    std::uint64_t node_start = 0;  // the header line's start
    std::uint64_t node_end = 0;    // the body's end
    std::uint64_t header_line_start = 0;
    std::uint64_t header_line_end = 0; // terminator included
    // From the value position to the end of the indicators, properties
    // included, trailing blanks and comment excluded.
    std::uint64_t header_text_start = 0;
    std::uint64_t header_text_end = 0;
    std::uint64_t body_start = 0; // the header line's end
    std::uint64_t body_end = 0;   // the last body line's end, terminator included
};

// A value position the caller already knows, with the indentation column
// the body is measured against. The position is a column of the line.
struct GivenValuePosition {
    std::size_t value_position = 0;
    std::uint64_t indent_column = 0;
};

// The block scalar header on the line, and its body on the lines below it up
// to the line limit (one past the last line the body may use).
std::optional<BlockScalarHeader>
classify_block_scalar_line(const Source& source, std::size_t line_index, std::size_t line_limit,
                           std::optional<GivenValuePosition> given = std::nullopt);

// ---- Flow collections over several lines ----
// Arguments: the source, the line index, the line limit (one past the last
// line the construct may use) and an offset in the line's content.

enum class FlowExtentKind : std::int8_t {
    None = -1, // no flow collection here, or other content after it
    Closed = 0,
    ClosedWithComment = 1,
    Unclosed = 2, // the bracket does not close before the line limit
};

// Zero-based source offsets.
struct FlowCollectionExtent {
    FlowExtentKind kind = FlowExtentKind::None;
    ByteRange comment;            // ClosedWithComment only
    std::uint64_t node_start = 0; // as the caller gave it
    std::uint64_t node_end = 0;   // end of the closing line, terminator included
    // From the first property, or the bracket, to after the closing bracket.
    std::uint64_t value_start = 0;
    std::uint64_t value_end = 0;
    std::uint64_t collection_start = 0; // the opening bracket
    std::uint64_t collection_end = 0;   // after the closing bracket
};

// The collection opened by the "[" or "{" at the offset. A bracket that never
// closes is scanned up to the line limit, so a caller asking on many lines of
// one stretch narrows the limit or keeps the answer.
FlowCollectionExtent match_flow_brackets(const Source& source, std::size_t line_index,
                                         std::size_t line_limit, std::size_t offset,
                                         std::uint64_t node_start);

// The bracket that find_flow_collection_end matches for a value at the
// offset: the offset itself when a bracket stands there, else, for a value
// starting with blanks, a tag or an anchor, the first character after those
// properties when it is a bracket.
std::optional<std::size_t> flow_value_bracket(std::string_view line, std::size_t offset);

// The flow collection value at the offset, possibly after a tag and an
// anchor (or blanks) that the value then starts with.
FlowCollectionExtent find_flow_collection_end(const Source& source, std::size_t line_index,
                                              std::size_t line_limit, std::size_t offset,
                                              std::uint64_t node_start);

enum class FlowCollapseForm : std::uint8_t {
    // The bracket ends its line and block structure follows on the next one.
    BracketEndsLine = 0,
    // A "{" followed on its line by a "key: value" pair.
    BraceWithPair = 1,
};

struct FlowCollapseHint {
    FlowCollapseForm form = FlowCollapseForm::BracketEndsLine;
    // BraceWithPair: the first non-blank column after the "{";
    // BracketEndsLine: the length of the line's content.
    std::size_t offset_after_bracket = 0;
    std::uint64_t bracket_start = 0; // zero-based source offsets of the bracket
    std::uint64_t bracket_end = 0;
};

// An opening bracket at the offset that does not close, with the block
// structure that the formatter may write in its place.
std::optional<FlowCollapseHint> flow_collection_at(const Source& source, std::size_t line_index,
                                                   std::size_t line_limit, std::size_t offset,
                                                   bool pair_form_allowed);

// flow_collection_at with the pair form, for a value at the offset that has
// no tag and no anchor.
std::optional<FlowCollapseHint> flow_collection_in_entry(const Source& source,
                                                         std::size_t line_index,
                                                         std::size_t line_limit,
                                                         std::size_t offset);

// flow_collection_at without the pair form at the line's content column,
// when that column is at least the minimum.
std::optional<FlowCollapseHint> flow_collection_on_line(const Source& source,
                                                        std::size_t line_index,
                                                        std::size_t line_limit,
                                                        std::size_t minimum_column);

// Zero-based source offsets.
struct QuotedValueExtent {
    std::optional<ByteRange> trailing_comment;
    std::uint64_t node_start = 0;  // as the caller gave it
    std::uint64_t node_end = 0;    // end of the closing line, terminator included
    std::uint64_t value_start = 0; // the first property, or the opening quote
    std::uint64_t value_end = 0;   // after the closing quote
};

// A quoted value at the offset (after optional properties) that closes on a
// later line below the limit, with nothing but a comment after it.
std::optional<QuotedValueExtent>
multiline_quoted_value_at(const Source& source, std::size_t line_index, std::size_t line_limit,
                          std::size_t offset, std::uint64_t node_start);

// multiline_quoted_value_at, kept only when the quoted text is a valid
// quoted scalar.
std::optional<QuotedValueExtent> quoted_value_on_line(const Source& source, std::size_t line_index,
                                                      std::size_t line_limit, std::size_t offset,
                                                      std::uint64_t node_start);

} // namespace tovrin

#include "core/yaml/read/lex.h"
#include "support/internal_error_matchers.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_read_lex_test {
namespace {

// The largest std::size_t, far beyond the end of any text here, so a table can hold "nothing
// found" in the same plain column as real offsets, 0 included.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Flattens an optional offset for comparison with a table column. An empty optional becomes kNone,
// which keeps it apart from a match at offset 0.
std::size_t or_none(std::optional<std::size_t> value) {
    return value.value_or(kNone);
}

// Takes a half-open byte range of the whole source. The result is a copy because header_view and
// flow_extent build their Source locally and return the texts after it is gone.
std::string text_of(const Source& source, std::uint64_t start, std::uint64_t end) {
    return std::string(range_text(source.text, start, end));
}

// Covers where a line's content begins and whether a "-" or "?" there is an indicator. Both
// indicator checks expect the content column that skip_bom_and_indent reports, so the two have to
// agree on how a byte order mark is counted.
TEST(YamlLex, LineStartPredicates) {
    struct Case {
        std::string line;
        std::size_t column;
        // The mark counts in the column but not in this length. For a mark followed by "  a" the
        // content column is 3 + 2 = 5, while the length without the mark is 3.
        std::size_t length_without_bom;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"   ", 3, 3},
        {"  a", 2, 3},
        {"\t a", 0, 3}, // a TAB is never indentation
        {"\xEF\xBB\xBF  a", 5, 3},
        {"\xEF\xBB\xBF", 3, 0},
    };
    for (const Case& c : cases) {
        const BomAndIndent result = skip_bom_and_indent(c.line);
        EXPECT_EQ(result.content_column, c.column) << c.line;
        EXPECT_EQ(result.length_without_bom, c.length_without_bom) << c.line;
    }

    // A "-" is an entry when a space, a tab or the end of the line follows it. The position is the
    // content column: with "  - a" column 2 matches and column 0 does not, and after a byte order
    // mark the column is 3.
    EXPECT_TRUE(is_sequence_entry_at("- a", 0));
    EXPECT_TRUE(is_sequence_entry_at("-", 0));
    EXPECT_TRUE(is_sequence_entry_at("-\ta", 0));
    EXPECT_TRUE(is_sequence_entry_at("  - a", 2));
    EXPECT_TRUE(is_sequence_entry_at("\xEF\xBB\xBF- a", 3));
    EXPECT_FALSE(is_sequence_entry_at("  - a", 0)); // not the content column
    EXPECT_FALSE(is_sequence_entry_at("-a", 0));
    EXPECT_FALSE(is_sequence_entry_at("-\va", 0)); // VT is no ASCII blank
    EXPECT_FALSE(is_sequence_entry_at("? a", 0));
    // The "?" follows the same rule as the "-": a blank or the line's end must come after it, so
    // "?a" is ordinary text.
    EXPECT_TRUE(is_explicit_key_at("? a", 0));
    EXPECT_TRUE(is_explicit_key_at(" ?", 1));
    EXPECT_FALSE(is_explicit_key_at("?a", 0));
}

// Covers two ways to find where a value begins after "-", "?" or "key:". In "  key:\t  v" the
// colon is at 5, and the tab and two spaces after it are skipped, which gives 9. A line without an
// indicator, such as "plain", starts its value at 0.
TEST(YamlLex, ValueColumnAfterIndicator) {
    struct Case {
        std::string line;
        std::size_t column;
        // Properties in front of a bracket do not hide it: "a: !t &x {b: c}" is a flow collection.
        // A bracket glued to a tag is part of the tag, so "- !t[a]" is not.
        bool is_flow;
        // The start lies before a tag or anchor and not at the bracket, so "a: !t &x {b: c}" gives
        // 3, the offset of the "!". In these rows it equals the column above.
        std::size_t value_start;
    };
    const Case cases[] = {
        {"- a", 2, false, 2},     {"-   a", 4, false, 4}, {"-", 1, false, 1},
        {"a: b", 3, false, 3},    {"a:", 2, false, 2},    {"  key:\t  v", 9, false, 9},
        {": x", 2, false, 2}, // an explicit value line
        {"plain", 0, false, 0},   {"- [a]", 2, true, 2},  {"a: !t &x {b: c}", 3, true, 3},
        {"a: !t b", 3, false, 3}, {"a: &x", 3, false, 3}, {"[a, b]", 0, true, 0},
        {"- !t[a]", 2, false, 2}, // the tag swallows the bracket
        {"a:b: [c]", 5, true, 5}, // the key "a:b" holds a ":"
    };
    for (const Case& c : cases) {
        EXPECT_EQ(content_column_after_indicator(c.line), c.column) << c.line;
        const ValueStart value = value_start_after_indicator(c.line);
        EXPECT_EQ(value.is_flow_collection, c.is_flow) << c.line;
        EXPECT_EQ(value.start, c.value_start) << c.line;
    }
}

// A ":" separates key and value when a blank or the line's end follows it outside quotes and
// brackets. In "t::" the first colon is followed by another one and stays in the key, so the
// answer is 2. In the row with the escaped quote, the colon at 4 is still inside the quoted key,
// and the one at 8 after the closing quote counts.
TEST(YamlLex, MappingColonAndSeparator) {
    struct Case {
        std::string line;
        // Where the key is expected to begin. It has to be the content column: "  a: b" gives
        // nothing from 0 and the colon at 3 from 2. A line that starts with an item dash or a
        // document marker gives nothing either.
        std::size_t position;
        std::size_t colon;
    };
    const Case cases[] = {
        {"a: b", 0, 1},
        {"a:", 0, 1},
        {"a:\tb", 0, 1},
        {": b", 0, 0},
        {"url: http://x.y", 0, 3},
        {"a:b: c", 0, 3}, // a ":" glued to the next character is part of the key
        {"http://x: []", 0, 8},
        {"urn:a:", 0, 5},
        {"t::", 0, 2},
        {"a:b", 0, kNone},
        {"- a: b", 0, kNone},
        {"-a: b", 0, 2}, // a key that starts with "-"
        {"--- a: b", 0, kNone},
        {"... a: b", 0, kNone},
        {"it's: x", 0, 4}, // an apostrophe inside a plain word opens no quote
        {"a 'b: c", 0, 4},
        {"a # b: c", 0, kNone}, // the ":" stands in the comment
        {"k: it's: x", 0, 1},
        {"'it''s': x", 0, 7},
        {"'a: b': c", 0, 6},
        {"\"a\\\": b\": c", 0, 8},
        {"[a: b]: c", 0, 6},
        {"{a: b}: c", 0, 6},
        {"]]a: c", 0, 3},     // depth never drops below 0
        {"  a: b", 0, kNone}, // not the content column
        {"  a: b", 2, 3},
        {"\xEF\xBB\xBF"
         "a: b",
         3, 4},
        {"a \u00E9: b", 0, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(or_none(find_mapping_colon(c.line, c.position)), c.colon) << c.line;
    }
    // The separator scan takes the text alone, without a position. In "{a:b}:" the inner colon is
    // passed over and the one at 5 is found; in "{a: b" the brace stays open to the end, so even a
    // colon with a blank after it does not count.
    EXPECT_EQ(or_none(scan_mapping_separator("a:b")), kNone);
    EXPECT_EQ(or_none(scan_mapping_separator("a:b:")), 3U);
    EXPECT_EQ(or_none(scan_mapping_separator("{a:b}:")), 5U);
    EXPECT_EQ(or_none(scan_mapping_separator("{a: b")), kNone);
    EXPECT_EQ(or_none(scan_mapping_separator("\"a:\"")), kNone);
    EXPECT_EQ(or_none(scan_mapping_separator("")), kNone);
}

// A "#" opens a comment at the start of the scan or after an ASCII blank, outside quotes and
// brackets. In "a: 'b '' # c' # d" the doubled quote at 6 and 7 does not close the scalar, so the
// "#" at 9 is text and the one at 14 is the comment.
TEST(YamlLex, CommentStart) {
    struct Case {
        std::string text;
        // The scan may begin anywhere up to and including the text's end. Starting "a #" at 3, its
        // length, is valid and finds nothing, while a start beyond the end is an internal error,
        // as checked below.
        std::size_t start;
        std::size_t comment;
    };
    const Case cases[] = {
        {"a # b", 0, 2},
        {"a\t# b", 0, 2},
        {"# x", 0, 0},
        {"x #", 2, 2}, // the start counts as preceded by white space
        {"a#b", 0, kNone},
        {"a #", 3, kNone},
        {"a: 'b # c' # d", 0, 11},
        {"a: 'b '' # c' # d", 0, 14},
        {"a: \"b \\\" # c\" # d", 0, 14},
        {"[a, # b]", 0, kNone}, // inside brackets
        {"[a] # b", 0, 4},
        {"it's # x", 0, 5}, // an apostrophe inside a plain word opens no quote
        {"k: it's # x", 0, 8},
        {"k: don 't # x", 0, 10},
        {"- it's # x", 0, 7},
        {"k: !t 'a # b' # x", 0, 14}, // after a tag a quote opens
        {"k: &a 'a # b' # x", 0, 14},
        {"k: a[b # x", 0, 7}, // a bracket inside a plain word opens nothing
        {"k: [a, it's] # x", 0, 13},
        {"- 'a # b' # x", 0, 10},
        {"a\v# b", 0, kNone},           // VT is no ASCII blank
        {"a\u00A0# b", 0, kNone},       // nor is NO-BREAK SPACE
        {"\u00E9\u00E9 #\u00E9", 0, 5}, // multi-byte text around it
        {"", 0, kNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(or_none(find_comment_start(c.text, c.start)), c.comment) << c.text;
    }
    // The sixteen-byte pre-test and its byte-wise tail, at every alignment.
    for (std::size_t length = 0; length < 48; ++length) {
        // The blank lands at byte length and the "#" at length + 1. A length of 15 makes the blank
        // the last byte of the first sixteen and puts the "#" into the next block, so a pre-test
        // that forgot the byte before its block would miss it.
        const std::string text = std::string(length, 'a') + " #";
        EXPECT_EQ(or_none(find_comment_start(text, 0)), length + 1) << length;
        EXPECT_EQ(or_none(find_comment_start(std::string(length, 'a'), 0)), kNone) << length;
        // Starting on the "#" itself must find it as well, since the start counts as preceded by
        // white space.
        EXPECT_EQ(or_none(find_comment_start(text, length + 1)), length + 1) << length;
    }
    // Two broken preconditions: a start past the end of a two-byte text, and a start between the
    // two bytes of one character. Both must raise an internal error instead of returning an
    // offset.
    EXPECT_INTERNAL_ERROR_ANY(find_comment_start("ab", 3));
    EXPECT_INTERNAL_ERROR_ANY(find_comment_start("\u00E9", 1)); // inside a character
}

// Sorts what follows a closing bracket into nothing, a comment or other text. This is looser than
// find_comment_start: "]#c" counts as a comment without a blank before the "#", and the
// ideographic space U+3000 is skipped as white space.
TEST(YamlLex, TrailingComment) {
    struct Case {
        std::string text;
        std::size_t start;
        TrailingCommentKind kind;
        // The range is in source offsets, with the text taken to begin at 10. In "] # c" the "#"
        // is at 2 and the text ends at 5, which gives 12 to 15.
        ByteRange comment;
    };
    const Case cases[] = {
        {"", 0, TrailingCommentKind::Nothing, {}},
        {"] \t", 1, TrailingCommentKind::Nothing, {}},
        {"] # c", 1, TrailingCommentKind::Comment, {12, 15}},
        {"]#c", 1, TrailingCommentKind::Comment, {11, 13}},
        {"]\u3000# c", 1, TrailingCommentKind::Comment, {14, 17}},
        {"] x # c", 1, TrailingCommentKind::Other, {}},
    };
    for (const Case& c : cases) {
        const TrailingComment result = find_trailing_comment(c.text, c.start, 10);
        EXPECT_EQ(result.kind, c.kind) << c.text;
        // The range is compared for the Comment kind alone, so the empty braces in the other rows
        // state no expectation.
        if (c.kind == TrailingCommentKind::Comment) {
            EXPECT_EQ(result.comment, c.comment) << c.text;
        }
    }
}

// Covers finding the end of a quoted scalar, then telling whether quoted text holds a line break
// that its own escapes do not remove.
TEST(YamlLex, QuotedScalarsAndLineBreaks) {
    struct Case {
        std::string text;
        char quote;
        bool found;
        // The offset of the closing quote itself, not of the byte after it: 5 for "'a''b' c",
        // where the pair at 2 and 3 stands for one apostrophe. Without a closing quote it is the
        // text's length, even when the text ends in a lone backslash.
        std::size_t offset;
    };
    const Case cases[] = {
        {"'a''b' c", '\'', true, 5}, {"'a'", '\'', true, 2},         {"''", '\'', true, 1},
        {"'''", '\'', false, 3},     {"\"a\\\"b\" c", '"', true, 5}, {"\"a\\\\\" c", '"', true, 4},
        {"'abc", '\'', false, 4},    {"\"a\\", '"', false, 3},
    };
    for (const Case& c : cases) {
        const QuoteEnd end = skip_quoted_scalar(c.text, 0, c.quote);
        EXPECT_EQ(end.found, c.found) << c.text;
        EXPECT_EQ(end.offset, c.offset) << c.text;
    }

    // A break counts inside quotes, except where a backslash directly before it in double quotes
    // joins the lines; "\r\n" after a backslash is joined as one break. In the row with \" before
    // the break, the backslash escapes the quote, so the break counts. A break between two closed
    // scalars does not.
    const std::pair<std::string, bool> breaks[] =
        {
            {"'a\nb'", true},    {"'a''\nb'", true},    {"\"a\nb\"", true},
            {"\"a\rb\"", true},  {"\"a\\\nb\"", false}, {"\"a\\\r\nb\"", false},
            {"a\nb", false},     {"'a'\n'b'", false},   {"\"a\\\"\nb\"", true},
            {"[b'\n]", false}, // an apostrophe inside a plain word opens no quote
            {"[b, '\n']", true},
        };
    for (const auto& [text, expected] : breaks) {
        EXPECT_EQ(quoted_text_has_line_break(text), expected) << text;
    }
}

// The whole text must be one "*" and a name, with blanks allowed around it. The name may hold "-",
// ".", "<" and non-ASCII letters, but not a comma, colon, "@" or second "*", and a no-break space
// in the middle refuses it too.
TEST(YamlLex, AliasValues) {
    const std::pair<std::string, bool> cases[] = {
        {"*a", true},    {" *a-b.c\t", true},  {"*\u00E9", true}, {"*a<b", true},
        {"*", false},    {"* a", false},       {"*a,b", false},   {"*a:b", false},
        {"*a b", false}, {"*a\u00A0b", false}, {"*a@", false},    {"*a*", false},
        {"a", false},    {"", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(is_alias_value(text), expected) << text;
    }
}

TEST(YamlLex, TrimmingUsesItsOwnCharacterSet) {
    // trim_span narrows a range from both ends and leaves the vertical tab alone. A range of
    // blanks collapses to an empty one at its end, {3, 3}, and not at its start.
    EXPECT_EQ(trim_span("  a b \t", 0, 7), (ByteRange{2, 5}));
    EXPECT_EQ(trim_span("   ", 0, 3), (ByteRange{3, 3}));
    EXPECT_EQ(trim_span("\va\v", 0, 3), (ByteRange{0, 3})); // VT stays
    // Only the bytes from 1 to 4, " a ", are looked at, so the neighbouring letters stay outside
    // and the result is {2, 3} in offsets of the whole text.
    EXPECT_EQ(trim_span("x a y", 1, 4), (ByteRange{2, 3}));

    struct Case {
        std::string text;
        // Trimming stops here even if more white space lies before it: three blanks with a lower
        // bound of 1 give 1 and not 0.
        std::size_t lower;
        std::size_t end;
    };
    // This trim works on Unicode White_Space, so it removes the vertical tab that trim_span keeps,
    // as well as U+00A0, U+0085 and U+3000. It has to step back over whole characters: "a" and
    // U+FEFF are four bytes, and all four remain.
    const Case cases[] = {
        {"a \u3000", 0, 1},      {"a\v", 0, 1}, // VT is Unicode White_Space
        {"a\u00A0\u0085", 0, 1}, {"   ", 1, 1},
        {"\u00E9", 0, 2},        {"a\uFEFF", 0, 4}, // U+FEFF is no white space
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trim_end_whitespace(c.text, c.lower, c.text.size()), c.end) << c.text;
    }

    // The arguments are the text, a lower bound and the position asked about. The character before
    // the position may take several bytes, as U+2028 does before offset 4. A position on the lower
    // bound counts as preceded by white space; one below the bound does not.
    EXPECT_TRUE(preceded_by_whitespace("a b", 0, 2));
    EXPECT_TRUE(preceded_by_whitespace("a\u2028b", 0, 4));
    EXPECT_FALSE(preceded_by_whitespace("ab", 0, 1));
    EXPECT_FALSE(preceded_by_whitespace("\u00E9b", 0, 2));
    EXPECT_TRUE(preceded_by_whitespace("ab", 1, 1));
    EXPECT_TRUE(preceded_by_whitespace("ab", 0, 0));
    EXPECT_FALSE(preceded_by_whitespace("ab", 1, 0));
}

// Recognizes "---" and "..." lines and tells whether a value shares the line. A tag, an anchor or
// a comment is not a value, so "--- !tag &a" is a plain marker, while "--- |" carries one. Leading
// spaces are accepted, but a byte order mark in front is not skipped here.
TEST(YamlLex, DocumentMarkerLines) {
    struct Case {
        std::string line;
        DocumentMarkerKind kind;
        // The offset after the marker and the blanks that follow it: 3 for "---", 4 for "--- a"
        // and 7 for "...   x". A line break is not skipped, so "---\n" still gives 3.
        std::size_t rest;
        bool is_end;
    };
    const auto marker = DocumentMarkerKind::Marker;
    const auto with_value = DocumentMarkerKind::MarkerWithValue;
    const auto none = DocumentMarkerKind::NotMarker;
    const Case cases[] = {
        {"---", marker, 3, false},
        {"---\n", marker, 3, false},
        {"---\r\n", marker, 3, false},
        {"  ---", marker, 5, false},
        {"--- ", marker, 4, false},
        {"--- !tag &a", marker, 4, false},
        {"--- &a !tag # c", marker, 4, false},
        {"--- # c", marker, 4, false},
        {"--- a", with_value, 4, false},
        {"---\t!t a", with_value, 4, false},
        {"--- |", with_value, 4, false},
        {"...", marker, 3, true},
        {"...   x", marker, 7, true},
        {"---a", none, 0, false},
        {"----", none, 0, false},
        {"--", none, 0, false},
        {"", none, 0, false},
        {"\n", none, 0, false},
        {"\xEF\xBB\xBF---", none, 0, false},
    };
    for (const Case& c : cases) {
        const DocumentMarker result = document_marker_line(c.line);
        EXPECT_EQ(result.kind, c.kind) << c.line;
        // Lines that are no markers are checked by kind alone; the 0 and false in their rows are
        // not compared.
        if (c.kind != none) {
            EXPECT_EQ(result.rest_offset, c.rest) << c.line;
            EXPECT_EQ(result.is_end_marker, c.is_end) << c.line;
        }
    }
}

// A header's fields as texts of the source, to compare them at a glance.
struct HeaderView {
    // Runs from the tag or anchor to the last indicator, as in "!!str &a |", without the trailing
    // comment.
    std::string header_text;
    std::string body;
    std::string comment;
    // The column the body has to be indented beyond. For "- a: |" it is 2, the column of the key,
    // and not 0, that of the dash.
    std::uint64_t indent_column = 0;
    YamlChomping chomping = YamlChomping::Clip;
    // Zero means the header gives no indentation digit. That value is free for this because "|0"
    // is no valid header.
    std::uint8_t digit = 0;

    friend bool operator==(const HeaderView&, const HeaderView&) = default;
};

// The casts make the numbers readable: an eight-bit digit would otherwise be written as a
// character, and the chomping as a number needs the cast as well. A field added to the view joins
// the comparison by itself but has to be added here by hand.
std::ostream& operator<<(std::ostream& out, const HeaderView& view) {
    return out << "text=[" << view.header_text << "] body=[" << view.body << "] comment=["
               << view.comment << "] indent=" << view.indent_column
               << " chomping=" << static_cast<int>(view.chomping)
               << " digit=" << static_cast<int>(view.digit);
}

std::optional<HeaderView> header_view(const std::string& text, std::size_t limit = 100,
                                      std::optional<GivenValuePosition> given = std::nullopt) {
    const Source source = source_from_text(text);
    const auto header = classify_block_scalar_line(source, 0, limit, given);
    if (!header) {
        return std::nullopt;
    }
    // These relations hold for every header found, so they are checked here once and not in the
    // tables: the node begins with its line, the body begins where the header line ends, the node
    // ends with the body, and the explicit flag agrees with the digit.
    EXPECT_EQ(header->node_start, 0U);
    EXPECT_EQ(header->header_line_start, 0U);
    EXPECT_EQ(header->header_line_end, source.lines[0].line().end_offset());
    EXPECT_EQ(header->body_start, header->header_line_end);
    EXPECT_EQ(header->node_end, header->body_end);
    EXPECT_EQ(header->explicit_indent, header->indent_digit != 0);
    HeaderView view;
    view.header_text = text_of(source, header->header_text_start, header->header_text_end);
    view.body = text_of(source, header->body_start, header->body_end);
    if (header->trailing_comment) {
        view.comment =
            text_of(source, header->trailing_comment->start, header->trailing_comment->end);
    }
    view.indent_column = header->indent_column;
    view.chomping = header->chomping;
    view.digit = header->indent_digit;
    return view;
}

// After "|" or ">" come at most one digit from 1 to 9 and one chomping sign, in either order, with
// no blank between them; "|2-" and "|-2" mean the same. After that a comment or blanks may follow.
// A "|" behind plain words, inside a word or in a comment is no header.
TEST(YamlLex, BlockScalarHeaders) {
    using enum YamlChomping;
    struct Case {
        std::string text;
        std::optional<HeaderView> expected;
    };
    const Case cases[] = {
        {"key: |2-  # c\n", HeaderView{"|2-", "", "# c", 0, Strip, 2}},
        {"key: |-2\n", HeaderView{"|-2", "", "", 0, Strip, 2}},
        {"key: >+\n", HeaderView{">+", "", "", 0, Keep, 0}},
        {"key: !!str &a |\n", HeaderView{"!!str &a |", "", "", 0, Clip, 0}},
        {"- |\n", HeaderView{"|", "", "", 0, Clip, 0}},
        {"? >\n", HeaderView{">", "", "", 0, Clip, 0}},
        {"  |\n", HeaderView{"|", "", "", 2, Clip, 0}},
        {"key: |\t\n", HeaderView{"|", "", "", 0, Clip, 0}},
        {"key: |0\n", std::nullopt},
        {"key: |22\n", std::nullopt},
        {"key: |+-\n", std::nullopt},
        {"key: |2 -\n", std::nullopt},
        // The indicators follow the "|" directly.
        {"key: | -\n", std::nullopt},
        {"key: | 9\n", std::nullopt},
        {"key: |x\n", std::nullopt},
        {"key: |\t2\n", std::nullopt},
        {"key: word |\n", std::nullopt},
        {"key: # |\n", std::nullopt},
        {"a|b\n", std::nullopt},
        {"a: b>\n", std::nullopt},
        // A key after item dashes: the body is measured against the key's column.
        {"- a: |\n", HeaderView{"|", "", "", 2, Clip, 0}},
        {"- - a: >-\n      x\n", HeaderView{">-", "      x\n", "", 4, Strip, 0}},
        {"--- |\n  x\n", HeaderView{"|", "  x\n", "", 0, Clip, 0}},
        {"key: plain\n", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(header_view(c.text), c.expected) << c.text;
    }

    // The caller's value position and column replace the line's own.
    EXPECT_EQ(header_view("- a: |\n    x\n", 100, GivenValuePosition{5, 2}),
              (HeaderView{"|", "    x\n", "", 2, Clip, 0}));
    // In "- a: |" the "|" is at 5. A given start of 6 lies after it, on the line break, so no
    // header is found although the line has one.
    EXPECT_EQ(header_view("- a: |\n", 100, GivenValuePosition{6, 2}), std::nullopt);
}

// The body takes the lines indented deeper than the header's column. In the row starting with "
// a: |" that column is 2, so "   x" belongs to the body and "  y" ends it.
TEST(YamlLex, BlockScalarBodies) {
    struct Case {
        std::string text;
        // Counts lines from the start of the source, the header line included. A limit of 2
        // therefore leaves room for one body line, and the equally indented "  y" stays out.
        std::size_t limit;
        std::string body;
    };
    const Case cases[] = {
        // Blank lines inside and at the end belong to the body.
        {"a: |\n  x\n\n  y\n \n\nb: 1\n", 100, "  x\n\n  y\n \n\n"},
        {"a: |\n  x\n\ty\n", 100, "  x\n"}, // a TAB is no indentation
        {"a: |\nb: 1\n", 100, ""},
        {"a: |", 100, ""},
        {"  a: |\n   x\n  y\n", 100, "   x\n"},
        {"a: |\n  x\n  y\n", 2, "  x\n"}, // the line limit
        {"a: |\r\n  x\r\n", 100, "  x\r\n"},
    };
    for (const Case& c : cases) {
        const auto view = header_view(c.text, c.limit);
        // Must be an assertion that stops the test, because the next line reads through the
        // optional.
        ASSERT_TRUE(view.has_value()) << c.text;
        EXPECT_EQ(view->body, c.body) << c.text;
    }
}

// The texts of a flow collection's ranges. They stay empty when the collection is not closed, so
// such rows compare the kind alone.
struct ExtentView {
    FlowExtentKind kind = FlowExtentKind::None;
    // Starts at the offset handed to the search, so it takes in a tag, an anchor or an extra
    // blank: for "a:  [b]" from 3 it is " [b]", while the collection is "[b]".
    std::string value;
    std::string collection;
    std::string node; // from the node start to the node end
    std::string comment;

    friend bool operator==(const ExtentView&, const ExtentView&) = default;
};

std::ostream& operator<<(std::ostream& out, const ExtentView& view) {
    return out << "kind=" << static_cast<int>(view.kind) << " value=[" << view.value
               << "] collection=[" << view.collection << "] node=[" << view.node << "] comment=["
               << view.comment << "]";
}

ExtentView flow_extent(const std::string& text, std::size_t offset, std::size_t limit = 100) {
    const Source source = source_from_text(text);
    const FlowCollectionExtent extent = find_flow_collection_end(source, 0, limit, offset, 0);
    ExtentView view;
    view.kind = extent.kind;
    // Ranges are read for the two closed kinds only; for the others the view makes no claim about
    // what the extent holds.
    if (extent.kind == FlowExtentKind::Closed || extent.kind == FlowExtentKind::ClosedWithComment) {
        view.value = text_of(source, extent.value_start, extent.value_end);
        view.collection = text_of(source, extent.collection_start, extent.collection_end);
        view.node = text_of(source, extent.node_start, extent.node_end);
    }
    if (extent.kind == FlowExtentKind::ClosedWithComment) {
        view.comment = text_of(source, extent.comment.start, extent.comment.end);
    }
    return view;
}

// Follows brackets over lines, passing quotes and comments. A "#" glued to a comma is text, so in
// "[b,#]" the bracket closes; after a blank it starts a comment, so in "[b, # ]" the search goes
// on to the next line. Text after the closing bracket gives None, whereas running out of lines
// gives Unclosed.
TEST(YamlLex, FlowCollectionExtents) {
    using enum FlowExtentKind;
    struct Case {
        std::string text;
        std::size_t offset;
        // The number of lines the search may use. "a: [\n]\n" is Unclosed with a limit of 1 and
        // Closed with 2, although the text is the same.
        std::size_t limit;
        ExtentView expected;
    };
    const Case cases[] = {
        {"a: [b, c]\nd: 1\n", 3, 100, {Closed, "[b, c]", "[b, c]", "a: [b, c]\n", ""}},
        {"a: [b, c] # x\n",
         3,
         100,
         {ClosedWithComment, "[b, c]", "[b, c]", "a: [b, c] # x\n", "# x"}},
        {"a: {b: [c]}", 3, 100, {Closed, "{b: [c]}", "{b: [c]}", "a: {b: [c]}", ""}},
        {"a: [b,\n  c]\nd: 1\n", 3, 100, {Closed, "[b,\n  c]", "[b,\n  c]", "a: [b,\n  c]\n", ""}},
        // A comment inside the brackets ends its line's scan.
        {"a: [b, # ]\n  c]\n",
         3,
         100,
         {Closed, "[b, # ]\n  c]", "[b, # ]\n  c]", "a: [b, # ]\n  c]\n", ""}},
        {"a: [b,\n# ]\n]\n",
         3,
         100,
         {Closed, "[b,\n# ]\n]", "[b,\n# ]\n]", "a: [b,\n# ]\n]\n", ""}},
        {"a: [b,#]\n", 3, 100, {Closed, "[b,#]", "[b,#]", "a: [b,#]\n", ""}},
        {"a: ['x]', \"y]\"]",
         3,
         100,
         {Closed, "['x]', \"y]\"]", "['x]', \"y]\"]", "a: ['x]', \"y]\"]", ""}},
        {"a: ['x\n]']\n", 3, 100, {Closed, "['x\n]']", "['x\n]']", "a: ['x\n]']\n", ""}},
        {"a: !t &x [b] # c",
         3,
         100,
         {ClosedWithComment, "!t &x [b]", "[b]", "a: !t &x [b] # c", "# c"}},
        {"a:  [b]", 3, 100, {Closed, " [b]", "[b]", "a:  [b]", ""}},
        {"a: [b] c\n", 3, 100, {None, "", "", "", ""}},
        {"a: [b, c\n", 3, 100, {Unclosed, "", "", "", ""}},
        {"a: [it's]\n", 3, 100, {Closed, "[it's]", "[it's]", "a: [it's]\n", ""}},
        {"a: [b, 'c]', d]",
         3,
         100,
         {Closed, "[b, 'c]', d]", "[b, 'c]', d]", "a: [b, 'c]', d]", ""}},
        {"a: {\"b\":\"c}\"}",
         3,
         100,
         {Closed, "{\"b\":\"c}\"}", "{\"b\":\"c}\"}", "a: {\"b\":\"c}\"}", ""}},
        // A quote at the start of a line opens a quoted scalar where a node
        // may begin there, and is text of a plain scalar the line before
        // ended in.
        {"a: [b\n 'c, d]\n",
         3,
         100,
         {Closed, "[b\n 'c, d]", "[b\n 'c, d]", "a: [b\n 'c, d]\n", ""}},
        {"a: [b c # x\n\n 'c, d]\n",
         3,
         100,
         {Closed, "[b c # x\n\n 'c, d]", "[b c # x\n\n 'c, d]", "a: [b c # x\n\n 'c, d]\n", ""}},
        {"a: [b,\n 'c]'\n]\n",
         3,
         100,
         {Closed, "[b,\n 'c]'\n]", "[b,\n 'c]'\n]", "a: [b,\n 'c]'\n]\n", ""}},
        {"a: [b:\n 'c]'\n]\n",
         3,
         100,
         {Closed, "[b:\n 'c]'\n]", "[b:\n 'c]'\n]", "a: [b:\n 'c]'\n]\n", ""}},
        {"a: [&x\n 'c]'\n]\n",
         3,
         100,
         {Closed, "[&x\n 'c]'\n]", "[&x\n 'c]'\n]", "a: [&x\n 'c]'\n]\n", ""}},
        {"a: [\"b\"\n 'c]'\n]\n",
         3,
         100,
         {Closed, "[\"b\"\n 'c]'\n]", "[\"b\"\n 'c]'\n]", "a: [\"b\"\n 'c]'\n]\n", ""}},
        {"a: [\n]\n", 3, 1, {Unclosed, "", "", "", ""}},
        {"a: [\n]\n", 3, 2, {Closed, "[\n]", "[\n]", "a: [\n]\n", ""}},
        {"a: x", 3, 100, {None, "", "", "", ""}},
        {"a: !t[b]", 3, 100, {None, "", "", "", ""}},
        {"a: !t # [b]", 3, 100, {None, "", "", "", ""}},
        {"a: !t", 3, 100, {None, "", "", "", ""}},
        {"a: ", 3, 100, {None, "", "", "", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(flow_extent(c.text, c.offset, c.limit), c.expected) << c.text;
    }
    const Source source = source_from_text("a: [b]\n");
    // match_flow_brackets wants the exact offset of the bracket and does not skip the blank at 2.
    // find_flow_collection_end does skip blanks and properties, as the rows above show.
    EXPECT_EQ(match_flow_brackets(source, 0, 1, 2, 0).kind, None); // not at a bracket
    EXPECT_EQ(match_flow_brackets(source, 0, 1, 3, 0).kind, Closed);
}

struct HintView {
    FlowCollapseForm form = FlowCollapseForm::BracketEndsLine;
    // Blanks after the bracket are skipped. With "a: [  " this is 6, the end of the line's text;
    // with "a: {  b: [1" it is 6 too, there the start of the first pair.
    std::size_t offset_after_bracket = 0;
    std::uint64_t bracket_start = 0;

    friend bool operator==(const HintView&, const HintView&) = default;
};

std::ostream& operator<<(std::ostream& out, const HintView& view) {
    return out << "form=" << static_cast<int>(view.form) << " after=" << view.offset_after_bracket
               << " bracket=" << view.bracket_start;
}

// Checks on the way that the bracket range is one byte long, which is why the view keeps just its
// start.
std::optional<HintView> hint_view(std::optional<FlowCollapseHint> hint) {
    if (!hint) {
        return std::nullopt;
    }
    EXPECT_EQ(hint->bracket_end, hint->bracket_start + 1);
    return HintView{hint->form, hint->offset_after_bracket, hint->bracket_start};
}

// An opening bracket that does not close can introduce block lines below it. If it ends its line,
// the next line must be indented with spaces and start with "-", "?" or a key; a blank line, a
// comment, a tab or plain text there gives no hint.
TEST(YamlLex, FlowCollapseHints) {
    using enum FlowCollapseForm;
    struct Case {
        std::string text;
        std::size_t offset;
        // Also accepts a "{" followed by its first pair on the same line. It does not extend to
        // "[", and the pair needs a real separator, so "{b:1" gives no hint.
        bool pair_form;
        std::optional<HintView> expected;
    };
    const Case cases[] = {
        {"a: [\n  - x\n", 3, false, HintView{BracketEndsLine, 4, 3}},
        {"a: [  \n  b: 1\n", 3, false, HintView{BracketEndsLine, 6, 3}},
        {"a: {\n  ? b\n", 3, true, HintView{BracketEndsLine, 4, 3}},
        {"a: [\n\n  - x\n", 3, false, std::nullopt}, // blank next line
        {"a: [\n  # c\n", 3, false, std::nullopt},   // comment next line
        {"a: [\n\t- x\n", 3, false, std::nullopt},   // TAB-indented next line
        {"a: [\n  \t- x\n", 3, false, std::nullopt},
        {"a: [\n  x\n", 3, false, std::nullopt},       // no block structure
        {"a: [\n", 3, false, std::nullopt},            // no next line
        {"a: [x]\n", 3, false, std::nullopt},          // closes
        {"a: [ # c\n  - x\n", 3, false, std::nullopt}, // text follows the bracket
        {"a: {b: 1\n  c: 2\n", 3, true, HintView{BraceWithPair, 4, 3}},
        {"a: {  b: [1\n", 3, true, HintView{BraceWithPair, 6, 3}},
        {"a: {b: 1\n  c: 2\n", 3, false, std::nullopt},
        {"a: [b: 1\n", 3, true, std::nullopt},
        {"a: {b:1\n", 3, true, std::nullopt},
        {"a: {b\n", 3, true, std::nullopt},
        {"a: x\n", 3, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const Source source = source_from_text(c.text);
        EXPECT_EQ(hint_view(flow_collection_at(source, 0, 100, c.offset, c.pair_form)), c.expected)
            << c.text;
    }

    // The entry lookup accepts the pair form without being asked. It takes the bracket at the
    // given offset only: with a tag in front, neither the tag at 3 nor the blank before it leads
    // to the "{".
    const Source entry = source_from_text("a: {b: 1\n  c: 2\n");
    EXPECT_EQ(hint_view(flow_collection_in_entry(entry, 0, 100, 3)),
              (HintView{BraceWithPair, 4, 3}));
    const Source tagged = source_from_text("a: !t {b: 1\n  c: 2\n");
    EXPECT_EQ(hint_view(flow_collection_in_entry(tagged, 0, 100, 3)), std::nullopt);
    EXPECT_EQ(hint_view(flow_collection_in_entry(tagged, 0, 100, 2)), std::nullopt);

    // The lookup for a bracket on its own line accepts the bracket that ends the line but refuses
    // the pair form, as the "{a: 1" line shows. An offset one past the bracket finds nothing.
    const Source own_line = source_from_text("  [\n  - a\n");
    EXPECT_EQ(hint_view(flow_collection_on_line(own_line, 0, 100, 2)),
              (HintView{BracketEndsLine, 3, 2}));
    EXPECT_EQ(hint_view(flow_collection_on_line(own_line, 0, 100, 3)), std::nullopt);
    const Source pair_line = source_from_text("{a: 1\n b: 2\n");
    EXPECT_EQ(hint_view(flow_collection_on_line(pair_line, 0, 100, 0)), std::nullopt);
}

struct QuotedView {
    std::string value;
    std::string node;
    std::string comment;

    friend bool operator==(const QuotedView&, const QuotedView&) = default;
};

std::ostream& operator<<(std::ostream& out, const QuotedView& view) {
    return out << "value=[" << view.value << "] node=[" << view.node << "] comment=["
               << view.comment << "]";
}

// The extent must come from this same source, since its offsets are resolved against that text. A
// missing comment becomes an empty string.
std::optional<QuotedView> quoted_view(const Source& source,
                                      std::optional<QuotedValueExtent> extent) {
    if (!extent) {
        return std::nullopt;
    }
    QuotedView view{text_of(source, extent->value_start, extent->value_end),
                    text_of(source, extent->node_start, extent->node_end), ""};
    if (extent->trailing_comment) {
        view.comment =
            text_of(source, extent->trailing_comment->start, extent->trailing_comment->end);
    }
    return view;
}

// Two lookups run on the same texts: one finds a quoted value closing on a later line, the other
// keeps it only if its content passes further checks. Neither accepts a value that closes on its
// first line, has other text after the quote, or does not close within the line limit.
TEST(YamlLex, QuotedValuesOverSeveralLines) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::optional<QuotedView> multiline;
        bool decodes; // kept by quoted_value_on_line as well
    };
    const Case cases[] = {
        {"a: 'x\n  y'\nb: 1\n", 100, QuotedView{"'x\n  y'", "a: 'x\n  y'\n", ""}, true},
        {"a: 'x\n  y' # c\n", 100, QuotedView{"'x\n  y'", "a: 'x\n  y' # c\n", "# c"}, true},
        {"a: !t &a 'x\n y'\n", 100, QuotedView{"!t &a 'x\n y'", "a: !t &a 'x\n y'\n", ""}, true},
        {"a: 'it''s\n  ok'\n", 100, QuotedView{"'it''s\n  ok'", "a: 'it''s\n  ok'\n", ""}, true},
        {"a: \"x\\\n  y\"\n", 100, QuotedView{"\"x\\\n  y\"", "a: \"x\\\n  y\"\n", ""}, true},
        {"a: \"x\n  y\"\n", 100, QuotedView{"\"x\n  y\"", "a: \"x\n  y\"\n", ""}, false},
        {"a: \"x\\q\\\n  y\"\n", 100, QuotedView{"\"x\\q\\\n  y\"", "a: \"x\\q\\\n  y\"\n", ""},
         false},
        {"a: \"\\x4\\\n  1\"\n", 100, QuotedView{"\"\\x4\\\n  1\"", "a: \"\\x4\\\n  1\"\n", ""},
         false},
        {"a: \"\\uD800\\\n\"\n", 100, QuotedView{"\"\\uD800\\\n\"", "a: \"\\uD800\\\n\"\n", ""},
         false},
        {"a: \"\\u00e9\\U0001F600\\\n\"\n", 100,
         QuotedView{"\"\\u00e9\\U0001F600\\\n\"", "a: \"\\u00e9\\U0001F600\\\n\"\n", ""}, true},
        {"a: 'x'\n", 100, std::nullopt, false},        // closes on its own line
        {"a: 'x\n  y' z\n", 100, std::nullopt, false}, // other text after the quote
        {"a: 'x\n  y'\n", 1, std::nullopt, false},     // closes beyond the limit
        {"a: 'x\n y\n", 100, std::nullopt, false},     // never closes
        {"a: x 'y\n z'\n", 100, std::nullopt, false},  // not a quoted value
        {"a: # 'x\n y'\n", 100, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const Source source = source_from_text(c.text);
        EXPECT_EQ(quoted_view(source, multiline_quoted_value_at(source, 0, c.limit, 3, 0)),
                  c.multiline)
            << c.text;
        // Where the second lookup accepts a value, it must report the very same ranges as the
        // first; otherwise it returns nothing, even though the extent was found.
        EXPECT_EQ(quoted_view(source, quoted_value_on_line(source, 0, c.limit, 3, 0)),
                  c.decodes ? c.multiline : std::nullopt)
            << c.text;
    }
}

} // namespace
} // namespace core_yaml_read_lex_test
} // namespace tovrin

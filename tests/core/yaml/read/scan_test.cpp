/*
 * Checks the YAML line scanner by turning short texts into a Source, scanning a byte range of it
 * and comparing the per-line records. The records hold kinds and byte offsets rather than text, so
 * the helpers cut the tokens back out of the same Source before comparing them. Table tests cover
 * tokens and values, line kinds, line ranges and TAB indentation, and the small position helpers
 * are also called directly. The last test passes the finished scans on to the search for fmt
 * directive comments, which depends on them to tell block scalar bodies from other lines.
 */
#include "core/yaml/read/scan.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_read_scan_test {
namespace {

// The tokens of a scanned line as text, each prefixed by its kind: "-" ":"
// "[" "]" "{" "}" "," "?" "|" for structural tokens, "tag " "anchor "
// "alias " for property tokens.
std::vector<std::string> structural_texts(const Source& source, const YamlLineScan& scan) {
    // Indexed by token.kind, so the order must match the enum's. The last entry stands for both
    // block indicators, "|" and ">".
    static const char* const kNames[] = {"-", ":", "[", "]", "{", "}", ",", "?", "|"};
    std::vector<std::string> texts;
    for (const YamlScanToken& token : scan.structural_tokens) {
        // A structural token is one byte long, even in a header such as ">-", where only the ">"
        // is the token.
        EXPECT_EQ(token.end, token.start + 1);
        const std::string text = std::string(range_text(source.text, token.start, token.end));
        const std::string name = kNames[token.kind];
        // A block indicator shows as itself; the rest must be the named character.
        if (name != "|") {
            EXPECT_EQ(text, name);
        }
        // Stores the source text and not the name, so that a folded header shows as ">" in the
        // expected lists.
        texts.push_back(text);
    }
    return texts;
}

std::vector<std::string> property_texts(const Source& source, const YamlLineScan& scan) {
    // Also indexed by token.kind. The prefix makes a wrong kind visible even when the token's
    // range is right.
    static const char* const kNames[] = {"tag ", "anchor ", "alias "};
    std::vector<std::string> texts;
    for (const YamlScanToken& token : scan.property_tokens) {
        texts.push_back(kNames[token.kind] +
                        std::string(range_text(source.text, token.start, token.end)));
    }
    return texts;
}

// Takes non-empty text only, since an empty Source yields no scans. EXPECT does not leave the
// function, and ASSERT cannot be used in one that returns a value, so front() is reached either
// way.
YamlLineScan scan_first_line(const Source& source) {
    YamlLineScanResult result = scan_yaml_lines(source, 0, source.text.size());
    EXPECT_FALSE(result.scans.empty());
    return std::move(result.scans.front());
}

TEST(YamlLineScanner, TokensAndValues) {
    using enum YamlValueKind;
    struct Case {
        std::string line;
        std::vector<std::string> structural;
        std::vector<std::string> properties;
        YamlValueKind value_kind;
        std::string value;
    };
    // A closed quoted value ends at its quote and drops what follows, while an unclosed one runs
    // to the end of the line. In "a: b#c d" the "#" has no blank before it, so it stays in the
    // value.
    const Case cases[] = {
        {"key: value # comment", {":"}, {}, Plain, "value"},
        {"url: http://x.y", {":", ":"}, {}, Plain, "http://x.y"},
        {"- &a !t [b, c]", {"-", "[", ",", "]"}, {"anchor &a", "tag !t"}, Plain, "[b, c]"},
        {"a: 'b' # c", {":"}, {}, SingleQuoted, "'b'"},
        {"a: \"b\\\"c\" d", {":"}, {}, DoubleQuoted, "\"b\\\"c\""},
        {"a: 'b", {":"}, {}, SingleQuoted, "'b"},
        {"a: |2", {":", "|"}, {}, BlockScalarHeader, "|2"},
        {"a: >- # c", {":", ">"}, {}, BlockScalarHeader, ">-"},
        {"- |", {"-", "|"}, {}, BlockScalarHeader, "|"},
        {"a: # c", {":"}, {}, None, ""},
        {"a:", {":"}, {}, None, ""},
        {"- ", {"-"}, {}, None, ""},
        {"- ? x", {"-"}, {}, Plain, "x"},
        {"? x", {"?"}, {}, Plain, "x"},
        {"- a: b", {"-", ":"}, {}, Plain, "b"},
        {"a: &x !t b", {":"}, {"anchor &x", "tag !t"}, Plain, "b"},
        {"a: b#c d", {":"}, {}, Plain, "b#c d"},
        {"a: b \t", {":"}, {}, Plain, "b"},
        {"a|b", {}, {}, Plain, "a|b"},
        {"a#b: c", {}, {}, Plain, "a#b: c"}, // "#" ends the token scan even unspaced
        {"'a:b': [c]", {":", "[", "]"}, {}, Plain, "[c]"},
        {"# a: b", {}, {}, None, ""},
        {"-a: b", {":"}, {}, Plain, "b"}, // a leading "-" is passed over
        // Any ":" outside quotes is a token and moves the value start, also one
        // inside a tag.
        {"!<tag:x> a", {":"}, {"tag !<tag:x>"}, Plain, "x> a"},
        {"!<tag:x a", {":"}, {"tag !<tag:x a"}, Plain, "x a"},
        {"!t:x a", {":"}, {"tag !t:x"}, Plain, "x a"},
        {"a: b!c", {":"}, {}, Plain, "b!c"},
        {"[!t a, &b c]", {"[", ",", "]"}, {"tag !t", "anchor &b"}, Plain, "[!t a, &b c]"},
        {"a, !t b", {","}, {}, Plain, "a, !t b"},
        {"a: *x &y", {":"}, {"alias *x"}, Plain, "&y"}, // an alias is passed over too
        {"a: *x", {":"}, {"alias *x"}, None, ""},
        {"a:b !t", {":"}, {}, Plain, "b !t"},
        {"'a' !t", {}, {}, SingleQuoted, "'a'"},
        {"a: {b: &c d}", {":", "{", ":", "}"}, {"anchor &c"}, Plain, "{b: &c d}"},
        {"a: &x:y b", {":", ":"}, {"anchor &x"}, Plain, ":y b"},
        {"? &a b", {"?"}, {"anchor &a"}, Plain, "b"},
        {"a: \"b", {":"}, {}, DoubleQuoted, "\"b"},
    };
    for (const Case& c : cases) {
        const Source source = source_from_text(c.line);
        const YamlLineScan scan = scan_first_line(source);
        EXPECT_EQ(structural_texts(source, scan), c.structural) << c.line;
        EXPECT_EQ(property_texts(source, scan), c.properties) << c.line;
        EXPECT_EQ(scan.value_kind, c.value_kind) << c.line;
        // With kind None the value offsets are not compared, and the empty string in those rows is
        // only a filler.
        if (c.value_kind != None) {
            EXPECT_EQ(range_text(source.text, scan.value_start, scan.value_end), c.value) << c.line;
        }
    }
}

TEST(YamlLineScanner, LineKinds) {
    using enum YamlLineKind;
    // Leading byte order marks are skipped, even two in a row, and wide spaces count as blanks. A
    // comment is a directive only with the colon after "fmt", so "# fmt on" is a plain comment.
    // "%YAML" needs an argument and "%FOO" is no known directive, so both are content. Document
    // markers may be indented, but "---x" is content because no blank follows the dashes.
    const std::pair<std::string, YamlLineKind> cases[] = {
        {"", Blank},
        {" \t ", Blank},
        {"\u00A0\u3000", Blank},
        {"\xEF\xBB\xBF", Blank},
        {"# fmt: off", Directive},
        {"#fmt: off", Directive},
        {"#\u3000fmt:x", Directive},
        {"\xEF\xBB\xBF\xEF\xBB\xBF# fmt: on", Directive},
        {"  # fmt:", Directive},
        {"# hello", Comment},
        {"# fmt on", Comment},
        {"%YAML 1.2", Directive},
        {"%TAG ! tag:x,1:", Directive},
        {"%YAML", Content},
        {"%FOO bar", Content},
        {"---", DocumentMarker},
        {"  --- # c", DocumentMarker},
        {"...", DocumentMarker},
        {"... x", DocumentMarker},
        {"---x", Content},
        {"a: b", Content},
    };
    for (const auto& [line, kind] : cases) {
        const Source source = source_from_text(line);
        const YamlLineScanResult result = scan_yaml_lines(source, 0, source.text.size());
        // Empty text has no line at all, so its row checks only the count, and its kind is not
        // compared. The assertion also guards the scans[0] below.
        ASSERT_EQ(result.scans.size(), line.empty() ? 0U : 1U) << line;
        if (!line.empty()) {
            EXPECT_EQ(result.scans[0].line_kind, kind) << line;
        }
    }
}

// The lines start at bytes 0, 6 and 13, and the text is 15 bytes long. The first line's CRLF takes
// bytes 4 and 5.
TEST(YamlLineScanner, LineRecordsAndRange) {
    const Source source = source_from_text("a: 1\r\n  b: 2\nc\n");
    const YamlLineScanResult all = scan_yaml_lines(source, 0, source.text.size());
    ASSERT_EQ(all.scans.size(), 3U);
    EXPECT_EQ(all.first_line, 0U);
    EXPECT_EQ(all.end_line, 3U);
    EXPECT_EQ(all.scanned_lines, 3U);
    EXPECT_EQ(all.source_scans, 1U);
    const YamlLineScan& second = all.scans[1];
    EXPECT_EQ(second.line_index, 1U);
    EXPECT_EQ(second.line_start, 6U);
    EXPECT_EQ(second.line_end, 13U);
    // content_start is the line start and still includes the two indentation spaces. content_end
    // stops before the line break at 12, while line_end is 13, just after it.
    EXPECT_EQ(second.content_start, 6U);
    EXPECT_EQ(second.content_end, 12U);
    EXPECT_EQ(second.indentation, 2U);
    EXPECT_EQ(second.newline, NewlineStyle::Lf);
    EXPECT_EQ(all.scans[0].newline, NewlineStyle::Crlf);
    EXPECT_EQ(all.scans[2].line_end, source.text.size());

    struct Range {
        std::uint64_t start;
        std::uint64_t end;
        std::uint64_t first_line;
        std::uint64_t end_line;
    };
    // end_line is exclusive. In {5, 14}, byte 5 is the "\n" of the first line's CRLF and byte 14
    // the break after "c", so all three lines are touched: 0 to 3.
    const Range ranges[] = {
        {6, 13, 1, 2},  // exactly the second line
        {5, 14, 0, 3},  // inside the first line's terminator, into the third line
        {6, 6, 1, 1},   // an empty range at a line start holds no line
        {8, 8, 1, 2},   // an empty range inside a line holds that line
        {15, 15, 3, 3}, // at the end
    };
    for (const Range& r : ranges) {
        const YamlLineScanResult result = scan_yaml_lines(source, r.start, r.end);
        EXPECT_EQ(result.first_line, r.first_line) << r.start << ".." << r.end;
        EXPECT_EQ(result.end_line, r.end_line) << r.start << ".." << r.end;
        EXPECT_EQ(result.scans.size(), r.end_line - r.first_line);
        // The region is reported as it was asked for, not widened to whole lines.
        EXPECT_EQ(result.region_start, r.start);
        EXPECT_EQ(result.region_end, r.end);
    }
    EXPECT_TRUE(scan_yaml_lines(source_from_text(""), 0, 0).scans.empty());
}

TEST(YamlLineScanner, FirstTabAndByteOrderMark) {
    const Source tabs = source_from_text("a: 1\n   \tb: 2\n\tc\n");
    const YamlLineScanResult result = scan_yaml_lines(tabs, 0, tabs.text.size());
    EXPECT_TRUE(result.tab_found);
    EXPECT_EQ(result.tab_line, 1U);
    EXPECT_EQ(result.tab_column, 3U);

    // Only the region's own lines count.
    const YamlLineScanResult tail = scan_yaml_lines(tabs, 14, tabs.text.size());
    EXPECT_TRUE(tail.tab_found);
    // The line number counts from the start of the whole Source, not of the region, so a scan from
    // byte 14 still says 2.
    EXPECT_EQ(tail.tab_line, 2U);
    EXPECT_EQ(tail.tab_column, 0U);

    // A TAB after other text is no indentation; the mark is not skipped.
    for (const std::string text : {"a:\tb\n", "\xEF\xBB\xBF\tx\n", "  a \t\n"}) {
        const Source source = source_from_text(text);
        EXPECT_FALSE(scan_yaml_lines(source, 0, source.text.size()).tab_found) << text;
    }

    const Source bom = source_from_text("\xEF\xBB\xBF  - &a x\n");
    const YamlLineScan scan = scan_first_line(bom);
    // The mark's three bytes are skipped for the indentation, although a TAB behind a mark is not
    // reported as indentation above.
    EXPECT_EQ(scan.indentation, 2U);
    EXPECT_EQ(structural_texts(bom, scan), std::vector<std::string>{"-"});
    EXPECT_EQ(property_texts(bom, scan), std::vector<std::string>{"anchor &a"});
    EXPECT_EQ(range_text(bom.text, scan.value_start, scan.value_end), "x");
}

TEST(YamlLineScanner, ValueStartPositions) {
    struct Case {
        std::string line;
        std::size_t first;
        std::size_t position;
        bool expected;
    };
    // Only one leading "-" is passed over: "- |" holds at 2, but "- - |" fails at 4. No blank is
    // needed after an indicator, as "-|" and "a:|" show. The last row asks for a position before
    // the line's first text and is refused.
    const Case cases[] = {
        {"|", 0, 0, true},     {"  |", 2, 2, true},    {"- |", 0, 2, true},
        {"-   |", 0, 4, true}, {"-|", 0, 1, true},     {"? >", 0, 2, true},
        {"a: |", 0, 3, true},  {"a:|", 0, 2, true},    {"a: b |", 0, 5, false},
        {"a |", 0, 2, false},  {"- - |", 0, 4, false}, {"   |", 3, 2, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_value_start_position(c.line, c.first, c.position), c.expected) << c.line;
    }
    // The result is an exclusive end: "&anchor" fills 0 to 6, so 7. A blank, ":", "," or "#" ends
    // the token.
    EXPECT_EQ(plain_token_end("&anchor rest", 0), 7U);
    EXPECT_EQ(plain_token_end("&a:b", 0), 2U);
    EXPECT_EQ(plain_token_end("*a,b]", 0), 2U);
    EXPECT_EQ(plain_token_end("*a#", 0), 2U);
    EXPECT_EQ(plain_token_end("&:", 0), 1U); // the start itself is not tested
    EXPECT_EQ(plain_token_end("&abc", 0), 4U);
    // A start at the end of the text gives back that same offset.
    EXPECT_EQ(plain_token_end("&abc", 4), 4U);
}

TEST(YamlLineScanner, FmtDirectiveCommentsOutsideBlockScalarBodies) {
    // A body lasts while lines are indented deeper than the header's line. "  a: |" followed by a
    // comment at column 2 is over at once, so the comment counts. Blank lines do not end a body,
    // and a comment led by a TAB still belongs to it. In the long row with "c: 1 # fmt: off" only
    // that last comment counts; the row after it drops it and finds nothing.
    const std::pair<std::string, bool> cases[] = {
        {"a: 1\n", false},
        {"# fmt: off\n", true},
        {"a: 1 # fmt: off\n", true},
        {"a: 1 #fmt:off\n", true},
        {"# fmt:", true},
        {"# fmt", false},
        {"a: 1 #x fmt: off\n", false},
        {"a: '# fmt: off'\n", false},
        {"a: 1#fmt: off\n", false},
        {"\xEF\xBB\xBF# fmt: off\n", true},
        // Inside a block scalar body the comment is content.
        {"a: |-\n  # fmt: off\n", false},
        {"a: |-\n  x\n# fmt: off\n", true},
        {"  a: |\n  # fmt: off\n", true},
        {"a: |\n\n  x\n   \n\t# fmt: off\n", false},
        {"a: |\n \t# fmt: off\n", false},
        {"a: |\n  x\nb: >\n  # fmt: on\nc: 1 # fmt: off\n", true},
        {"a: |\n  x\nb: >\n  # fmt: on\nc: 1\n", false},
        // A header line's own comment counts.
        {"a: | # fmt: off\n", true},
    };
    for (const auto& [text, expected] : cases) {
        const Source source = source_from_text(text);
        // The scans cover the text from its start, so the header line that opens a body is among
        // them.
        const YamlLineScanResult result = scan_yaml_lines(source, 0, source.text.size());
        EXPECT_EQ(has_fmt_directive_comment(source.text, result.scans), expected) << text;
    }
}

} // namespace
} // namespace core_yaml_read_scan_test
} // namespace tovrin

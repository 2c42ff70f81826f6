#include "core/yaml/read/lex.h"
#include "core/yaml/read/prescan.h"
#include "core/yaml/region.h"
#include "support/yaml_markdown_mode.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_read_prescan_test {
namespace {

std::optional<YamlPrescanHit> prescan(const Source& source) {
    return find_unsupported_yaml_construct(source, 0, source.lines.size());
}

// Every cause of pass-through, one row each: the test that finds the
// construct (0 when the region is parsed) and the line it is found on. The
// region entry writes exactly the regions with a finding as read.
TEST(YamlPrescan, TableOfCases) {
    struct Case {
        const char* name;
        std::string text;
        std::uint8_t test;
        std::size_t line = 0;
    };
    const std::vector<Case> cases = {
        {"plain mapping", "a: 1\nb: [1, 2]\nc: {d: e}\n", 0},
        {"empty text", "", 0},
        // A block scalar on a "---" line is kept as read, not passed through.
        {"literal on start marker", "--- |\n  text\n", 0},
        {"folded with chomping on start marker", "--- >-\n  text\n", 0},
        {"body on start marker never tested", "--- >-\n  a\n  &c\n  %d\n", 0},
        {"tag between marker and indicator", "--- !!str |\n  text\n", 0},
        {"plain value on start marker", "--- text\n", 0},
        // 2: directive lines; block scalar bodies are never tested.
        {"%YAML line", "%YAML 1.2\n---\na: 1\n", 2},
        {"%TAG line later", "a: 1\n%TAG ! tag:x,2000:\n", 2, 1},
        {"directive line holding a flow mapping", "%TAG =O: &x {k: v}\n---\na: 1\n", 2},
        {"percent inside a block scalar body", "key: |\n  %not a directive\n  - ? x\n", 0},
        {"body of an item's key never tested", "- key: >-\n    o\n    &c\n    %d\n", 0},
        {"body of a nested item's key never tested", "- - key: |\n      *c\n", 0},
        // 3: flow collections continued over lines with unsupported syntax.
        {"flow over lines with \" : \"", "a: [1,\n  2 : 3]\n", 3},
        {"flow over lines, plain", "a: [1,\n  2]\nb: {c: 1,\n  d: 2}\n", 0},
        {"flow over lines with a comment", "a: [1, # c\n  2]\n", 3},
        {"flow over lines with \"::\"", "a: [b::c,\n  d]\n", 3},
        {"flow over lines with a \"?\" line", "a: [\n? x\n]\n", 3},
        {"flow over lines with a \":\" line", "a: {x\n: y}\n", 3},
        {"flow over lines with a quoted line break", "a: ['x\n  y']\n", 3},
        {"flow over lines behind an anchor", "a: &x [1,\n  2 : 3]\n", 3},
        {"item flow over lines", "- [1,\n   2 : 3]\n", 3},
        {"flow over lines followed by text", "a: [1,\n  2] tail\n", 0},
        {"flow that never closes", "a: [1,\n  2\n", 0},
        // 4: unterminated quoted values; a backslash lets a valid value span lines.
        {"double quote over lines", "a: \"open\n  close\"\n", 4},
        {"single quote over lines", "a: 'it''s\n  ok'\n", 4},
        {"escaped line break", "a: \"open\\\n  - ? x\"\nb: 1\n", 0},
        {"backslash but invalid value", "a: \"x\\ty\n z\"\n", 4},
        {"quote closed before a comment", "a: 'x' # c\n", 0},
        {"hash inside an open quote", "a: \"x # y\n", 4},
        {"quote behind a tag on an item", "- !t \"open\n", 4},
        {"item key with a quoted value over lines", "- k: \"a\\\n  b\"\n", 0},
        // 5: misplaced ":".
        {"colon glued to text", "a:\n  :x\n", 5, 1},
        {"colon indicator with value", ": value\n", 0},
        // 6: explicit keys.
        {"explicit key with value line", "? key\n: value\n", 0},
        {"explicit key, blank and comment lines between", "? key\n\n# c\n: value\n", 0},
        {"explicit key, value line at another column", "? key\n  : value\n", 6},
        {"explicit key on the last line", "? key\n", 0},
        {"explicit key followed by a mapping", "? key\nother: 1\n", 6},
        {"explicit key line gets no further test", "? a: b\n: c\n", 0},
        // 7: properties on keys or alone.
        {"anchor on a key", "&a key: 1\n", 7},
        {"tag on a key", "!t key: 1\n", 7},
        {"anchor alone on a line", "a:\n  &anchor\n  b: 1\n", 7, 1},
        {"tag alone on a line", "a:\n  !tag\n  b: 1\n", 7, 1},
        {"anchor and tag alone", "- !t &a\n  b: 1\n", 0},
        {"anchor before a plain value", "&x value\n", 0},
        {"anchor with trailing blanks", "&x \n", 0},
        {"anchor on a value", "a: &x value\n", 0},
        // 8: aliases as keys.
        {"alias as a key", "*a : 1\n", 8},
        // 9: ":" in alias and anchor names.
        {"alias name with a colon", "a: *b:c\n", 9},
        {"anchor name with a colon", "a: &x:y v\n", 9},
        {"alias without a colon", "a: *b\n", 0},
        {"\"*:\" keeps the line from the flow pass", "a: *: [x]\n", 9},
        {"\"&:\" keeps the line from the flow pass", "a: &: [x]\n", 9},
        // 10: stray ": ".
        {"separator inside a comment", "a # b: c\n", 0},
        {"one-line flow passes", "x [a : b]\n", 0},
        // A ":" glued to the next character, a quote or an apostrophe inside
        // a plain key leave the key's colon to be found.
        {"separator glued to a key", "key:value: x\n", 0},
        {"key with an apostrophe ending its line", "don't:\n", 0},
        {"key with quotes inside ending its line", "a's \"b\": \t\n", 0},
        {"apostrophe in a value", "a: don't\n", 0},
        {"colons inside a key without quotes", "a:\n  pkg:::fun:\n    b: 1\n", 0},
        {"separator after a document marker", "--- a: b\n", 10},
        // A ": " inside a quoted scalar is text.
        {"separator inside a double-quoted root", "\"x \\\"y\\\": z\"\n", 0},
        {"separator inside a single-quoted root", "'x: y'\n", 0},
        {"separator inside a quoted flow item line", "a: [\n  \"x \\\"y\\\": z\", b]\n", 0},
        // 11: items.
        {"item holding an explicit plain key", "- ? a\n", 11},
        {"item holding an explicit flow key", "- ? [a]\n", 0},
        // A quote after a plain word is a character of the key "a 'b".
        {"item with a quote inside a plain key", "- a 'b: c'\n", 0},
        {"item mapping", "- a: b\n", 0},
        {"item with properties and \" : \"", "- &x a : b\n", 11},
        // A YAML reader takes "!a:" for a tag; "&a:" ends where readers
        // disagree. A tag before a key is a key's tag.
        {"item tag holding the separator", "- !a: o x\n", 11},
        {"item bare tag holding the separator", "- !: o x\n", 11},
        {"item anchor holding the separator", "- &a !b: o\n", 11},
        {"item tag holding a separator at the end", "- !a:\n", 11},
        {"item tag on a key", "- !t k: v\n", 0},
        {"item anchor holding the separator, value below", "- &a:\n  k: v\n", 0},
        {"item anchor holding the separator, comment after", "- &a: # c\n  k: v\n", 0},
        {"item quoted", "- \"a: b\"\n", 0},
        {"item key with a nested separator", "- a: b: c\n", 0},
        {"item with a glued colon, then \": \"", "- a:b c: d\n", 0}, // the key "a:b c"
        {"item explicit key alone", "- ?\n", 11},
        {"item plain scalar starting with \"?\"", "- ?x\n- ?x: 1\n", 0},
        {"item dash alone", "-\n-  \n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Source source = source_from_text(c.text);
        FormatOptions options;
        const auto region =
            format_yaml_region(source, 0, source.text.size(), options, default_config(),
                               testing::with_markdown(kYamlModeStandard));
        ASSERT_TRUE(region.has_value()) << region.error().message;
        EXPECT_EQ(region->skip, c.test != 0);
        const std::optional<YamlPrescanHit> hit = prescan(source);
        if (c.test == 0) {
            EXPECT_FALSE(hit.has_value()) << "test " << int(hit->test) << " on line " << hit->line;
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->test, c.test);
        EXPECT_EQ(hit->line, c.line);
        EXPECT_FALSE(hit->work_bound);
    }
}

TEST(YamlPrescan, TabIndentedLines) {
    const Source source = source_from_text("a:\n  b: 1\n  \tc: 2\nd: x\te\n");
    EXPECT_EQ(find_tab_indented_line(source, 0, source.lines.size()), 2U);
    EXPECT_EQ(find_tab_indented_line(source, 3, source.lines.size()), std::nullopt);
    // A tab after other text does not count; a byte-order mark is not indentation.
    const Source later = source_from_text("\xEF\xBB\xBF\tkey: 1\n");
    EXPECT_EQ(find_tab_indented_line(later, 0, later.lines.size()), 0U);
}

// --- Test 3 against a fresh scan from every line ----------------------------

bool closes_on_line_as_written(std::string_view content, std::size_t bracket) {
    const std::size_t cut = find_comment_start(content, bracket).value_or(content.size());
    const std::size_t end = trim_end_whitespace(content, bracket + 1, cut);
    const char closer = content[bracket] == '[' ? ']' : '}';
    return end > bracket + 1 && content[end - 1] == closer;
}

// Test 3 as written, scanning from the line's value to the collection's end.
bool flow_test_by_fresh_scan(const Source& source, std::size_t line) {
    const std::string_view content = line_content_text(source, line);
    const ValueStart value = value_start_after_indicator(content);
    if (!value.is_flow_collection) {
        return false;
    }
    const std::uint64_t base = source.lines[line].start;
    const FlowCollectionExtent extent =
        find_flow_collection_end(source, line, source.lines.size(), value.start, base);
    if (extent.kind != FlowExtentKind::Closed && extent.kind != FlowExtentKind::ClosedWithComment) {
        return false;
    }
    if (closes_on_line_as_written(content, extent.collection_start - base) ||
        extent.collection_end <= source.lines[line].content_end) {
        return false;
    }
    const std::string_view text =
        std::string_view(source.text)
            .substr(extent.collection_start, extent.collection_end - extent.collection_start);
    for (const std::string_view pattern : {"\n?", "\n:", " : ", "::", "#"}) {
        if (text.find(pattern) != std::string_view::npos) {
            return true;
        }
    }
    return quoted_text_has_line_break(text);
}

TEST(YamlPrescan, FlowOverLinesMatchesAFreshScanFromEveryLine) {
    // Openers and closers come often, so that many collections span lines.
    const std::vector<std::string> pieces = {
        "a: [", "a: [", "- [", "- [",   "k: {",   "[",  "{",   "]",   "]", "}",   "}",
        "],",   "x, ",  "x, ", "'",     "\"",     "\\", "''",  " #c", "#", " : ", "::",
        "? ",   ": ",   "b",   "\"q\\", "- {k: ", "]]", "&a ", "[x]", " ",
    };
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> line_count(1, 10);
    std::uniform_int_distribution<std::size_t> piece_count(1, 4);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> indent(0, 3);
    std::uniform_int_distribution<int> ending(0, 3);
    std::size_t flow_hits = 0;
    std::size_t flow_lines = 0;
    for (int round = 0; round < 6000; ++round) {
        std::string text;
        const std::size_t lines = line_count(random);
        for (std::size_t i = 0; i < lines; ++i) {
            text.append(static_cast<std::size_t>(indent(random)), ' ');
            const std::size_t count = piece_count(random);
            for (std::size_t j = 0; j < count; ++j) {
                text += pieces[piece(random)];
            }
            text += ending(random) == 0 ? "\r\n" : "\n";
        }
        const Source source = source_from_text(text);
        const std::vector<std::uint8_t> hits = flow_over_lines_hits(source, 0, source.lines.size());
        ASSERT_EQ(hits.size(), source.lines.size());
        for (std::size_t line = 0; line < source.lines.size(); ++line) {
            ASSERT_EQ(hits[line] == 1, flow_test_by_fresh_scan(source, line))
                << "line " << line << " of:\n"
                << text;
            ASSERT_NE(hits[line], 2);
            flow_hits += hits[line];
            flow_lines +=
                value_start_after_indicator(line_content_text(source, line)).is_flow_collection;
        }
    }
    // The generated lines exercise both answers often.
    EXPECT_GT(flow_hits, 200U) << flow_lines;
    EXPECT_GT(flow_lines, 3 * flow_hits);
}

// The colons the walk records answer, for every line it recorded and every
// column, what find_mapping_colon finds on the line: the block parser reads
// them in its place. Lines of keys, items, quotes, comments, flow text and
// indicators, at varied indentation, with and without a byte-order mark.
TEST(YamlPrescan, RecordedColonsAnswerAsTheColonSearch) {
    const std::vector<std::string> pieces = {
        "a:",  "a: ", "- ",     "? ", ": ", "k",   "'q: r'", "\"s: t\"", " #c: d", "::", "-x",
        "---", "...", "[a: b]", "{",  "}",  "&a ", "!t ",    "*z",       " ",      "\t", "http://x",
    };
    std::mt19937 random(20261218);
    std::uniform_int_distribution<std::size_t> line_count(1, 8);
    std::uniform_int_distribution<std::size_t> piece_count(1, 4);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> indent(0, 4);
    std::uniform_int_distribution<int> bom(0, 15);
    std::size_t recorded = 0;
    std::size_t colons = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text = bom(random) == 0 ? "\xEF\xBB\xBF" : "";
        const std::size_t lines = line_count(random);
        for (std::size_t i = 0; i < lines; ++i) {
            text.append(static_cast<std::size_t>(indent(random)), ' ');
            const std::size_t count = piece_count(random);
            for (std::size_t j = 0; j < count; ++j) {
                text += pieces[piece(random)];
            }
            text += "\n";
        }
        const Source source = source_from_text(text);
        YamlLineColons table;
        table.cover(0, source.lines.size());
        find_unsupported_yaml_construct(source, 0, source.lines.size(), &table);
        for (std::size_t line = 0; line < source.lines.size(); ++line) {
            const std::string_view content = line_content_text(source, line);
            const bool bom = content.starts_with("\xEF\xBB\xBF");
            for (std::size_t column = 0; column <= content.size(); ++column) {
                const std::optional<std::optional<std::size_t>> known = table.find(line, column);
                // Inside the mark no column is asked about.
                if (!known || (bom && (column == 1 || column == 2))) {
                    continue;
                }
                ASSERT_EQ(*known, find_mapping_colon(content, column))
                    << "line " << line << " column " << column << " of:\n"
                    << text;
                recorded += 1;
                colons += known->has_value() ? 1 : 0;
            }
        }
    }
    // Both answers are met often.
    EXPECT_GT(colons, 1000U);
    EXPECT_GT(recorded, 10 * colons);
}

std::string repeated(std::string_view line, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += line;
    }
    return text;
}

// Brackets that never close, and collections nested over many lines, are
// answered without scanning the rest of the region again for every line.
TEST(YamlPrescan, ManyOpenBracketLinesNeedNoRescan) {
    const Source open = source_from_text(repeated("a: [\n", 20000));
    EXPECT_EQ(prescan(open), std::nullopt);

    const Source nested = source_from_text(repeated("- [\n", 20000) + repeated("]\n", 20000));
    EXPECT_EQ(prescan(nested), std::nullopt);
}

// Lines built so that no scan can reuse another's answer (every bracket
// stands inside the quote of every earlier scan, and all close on the last
// line) exhaust the scans' work bound: the region is treated as holding an
// unsupported collection instead of being scanned in quadratic time.
TEST(YamlPrescan, ScansDefeatingTheMemoEndInTheWorkBound) {
    // Each line closes the quote an earlier scan is in and opens a new one
    // after a comma, while a scan from its own bracket opens that one only.
    const Source source = source_from_text(repeated("- [\"\", \"\\\n", 20000) + "\"]\n");
    const std::optional<YamlPrescanHit> hit = prescan(source);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->test, 3);
    EXPECT_TRUE(hit->work_bound);
}

} // namespace
} // namespace core_yaml_read_prescan_test
} // namespace tovrin

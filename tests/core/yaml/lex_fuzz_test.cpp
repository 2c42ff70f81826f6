// Random mutations of valid YAML fed to the line helpers, the line scanner and
// the flow-collection parser: every answer must stay inside the text and point
// at what it claims, and no input may raise an internal error or read outside
// the text (the sanitizers watch the reads). The generator is seeded, so every
// run sees the same inputs.
#include "core/ascii.h"
#include "core/internal_error.h"
#include "core/utf8.h"
#include "core/yaml/read/flow_parser.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/read/properties.h"
#include "core/yaml/read/scan.h"

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_lex_fuzz_test {
namespace {

// The texts cover block scalars, quoted scalars over several lines, a byte order mark, CRLF
// endings and Unicode spaces. One has brackets that never close, so the recovery paths are reached
// even before a mutation breaks anything.
const char* const kSeeds[] = {
    "key: value # comment\nlist:\n  - a\n  - 'b'\n  - \"c\\n\"\n",
    "---\na: &x !t [1, 2, {b: c}]\nd: *x\n...\n",
    "a: |2-  # c\n    body\n\n    more\nb: >\n  folded\n",
    "\xEF\xBB\xBF  - ? key\n    : value\n",
    "a: 'x\n  y' # c\nb: \"p\\\n  q\"\n",
    "a: [b,\n  c, # note\n  d]\ne: {f: 1,\n  g: 2}\n",
    "a: [\n  - x\n  - y\nb: {c: 1\n  d: 2\n",
    "# fmt: off\na:\tb\n\t- c\n%YAML 1.2\n--- !tag &a\n",
    "url: http://x.y:80/z\nit's: no\n\"k\": v\n'k2': v\n",
    "- \u00E9\u00A0: \u3000x\r\n- *al\u0085\r\n? [a]\r\n: b\r\n",
    "{a: b}: c\n[a, b]: c\n!<tag:x> d: e\n",
    "a: [1, 2] # after\nb: !t {c: d}  # x\n- [e,\n  f] #g\n",
};

// Whole characters, so that every mutation keeps the text valid UTF-8.
const char* const kPieces[] = {
    "-",   ":",    "?",      "[",      "]",      "{",      "}",      ",",      "#",          "'",
    "\"",  "\\",   "|",      ">",      "!",      "&",      "*",      "%",      " ",          "\t",
    "\n",  "\r",   "\r\n",   "\f",     "\v",     "0",      "2",      "+",      "a",          "---",
    "...", "fmt:", "\u00E9", "\u00A0", "\u3000", "\u0085", "\uFEFF", "\u2028", "\U0001F600",
};

class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : random_(seed) {}

    // Gives a number from 0 to `bound - 1`. `bound` must be at least 1, since 0 would wrap around;
    // callers that may have an empty text pass its size plus one.
    std::size_t below(std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
    }

    // A random character boundary of the text, its end included.
    std::size_t boundary(std::string_view text) {
        std::size_t offset = below(text.size() + 1);
        // Stepping back over continuation bytes finds the start of the character: in `é`, which is
        // two bytes long, offset 1 becomes 0. Valid UTF-8 never begins with a continuation byte,
        // so the loop stops at 0 at the latest.
        while (offset < text.size() &&
               is_utf8_continuation(static_cast<unsigned char>(text[offset]))) {
            --offset;
        }
        return offset;
    }

    // Applies one to four edits, each to the result of the one before. All cuts fall on character
    // boundaries and the inserted pieces are whole characters, so valid input stays valid, which
    // the tests assert before they use the text.
    std::string mutate(std::string text) {
        const std::size_t count = 1 + below(4);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = boundary(text);
            // At the end of the text there is no character to decode, so `next` equals `at`.
            // Erasing then changes nothing, and replacing acts as an insertion.
            const std::size_t next = at < text.size() ? at + decode_utf8_char(text, at).length : at;
            switch (below(4)) {
            case 0:
                text.insert(at, kPieces[below(std::size(kPieces))]);
                break;
            case 1:
                text.erase(at, next - at);
                break;
            case 2:
                text.replace(at, next - at, kPieces[below(std::size(kPieces))]);
                break;
            default: {
                // Doubles a stretch of the text: for `abcd` with `at` 1 and `end` 3 the result is
                // `abcbcd`. When the second boundary is not after the first, this edit does
                // nothing.
                const std::size_t end = boundary(text);
                if (end > at) {
                    text.insert(end, text.substr(at, end - at));
                }
                break;
            }
            }
        }
        return text;
    }

private:
    std::mt19937 random_;
};

// The view built from a literal leaves out its terminating zero, so a zero byte in the text is not
// reported as a member, as it would be with `strchr`.
bool is_one_of(char c, std::string_view set) {
    return set.find(c) != std::string_view::npos;
}

void check_flow_extent(const Source& source, const FlowCollectionExtent& extent) {
    // Offsets are examined for the two closed kinds; for other kinds no claim about them is
    // tested.
    if (extent.kind != FlowExtentKind::Closed && extent.kind != FlowExtentKind::ClosedWithComment) {
        return;
    }
    const std::string& text = source.text;
    ASSERT_LE(extent.value_start, extent.collection_start);
    // The end is exclusive: for `[b]` starting at 3 the end is 6, and the closing bracket is at 5.
    // The strict comparison also guarantees that `collection_end - 1` is a valid index below.
    ASSERT_LT(extent.collection_start, extent.collection_end);
    ASSERT_LE(extent.collection_end, extent.node_end);
    ASSERT_LE(extent.node_end, text.size());
    EXPECT_TRUE(is_one_of(text[extent.collection_start], "[{"));
    // Opening and closing brackets are tested separately, so this does not show that `[` was
    // paired with `]` rather than `}`.
    EXPECT_TRUE(is_one_of(text[extent.collection_end - 1], "]}"));
    if (extent.kind == FlowExtentKind::ClosedWithComment) {
        // A comment must have at least its `#` and must lie within the node, so `node_end` covers
        // the comment as well as the collection.
        ASSERT_LT(extent.comment.start, extent.comment.end);
        ASSERT_LE(extent.comment.end, extent.node_end);
        EXPECT_EQ(text[extent.comment.start], '#');
    }
}

void check_quoted_extent(const Source& source, const std::optional<QuotedValueExtent>& extent) {
    if (!extent) {
        return;
    }
    // The value cannot be empty, which makes `value_end - 1` a valid index. The last character
    // must be a quote; the first one is not tested here.
    ASSERT_LT(extent->value_start, extent->value_end);
    ASSERT_LE(extent->value_end, extent->node_end);
    ASSERT_LE(extent->node_end, source.text.size());
    EXPECT_TRUE(is_one_of(source.text[extent->value_end - 1], "'\""));
}

void check_hint(const Source& source, const std::optional<FlowCollapseHint>& hint) {
    if (!hint) {
        return;
    }
    // The hint covers exactly one byte, the opening bracket, and does not say where the collection
    // ends.
    ASSERT_EQ(hint->bracket_end, hint->bracket_start + 1);
    ASSERT_LT(hint->bracket_start, source.text.size());
    EXPECT_TRUE(is_one_of(source.text[hint->bracket_start], "[{"));
}

void check_header(const Source& source, const std::optional<BlockScalarHeader>& header) {
    if (!header) {
        return;
    }
    ASSERT_LE(header->header_line_start, header->header_text_start);
    ASSERT_LT(header->header_text_start, header->header_text_end);
    ASSERT_LE(header->header_text_end, header->header_line_end);
    // The body begins exactly where the header line ends, with no gap. It may be empty, as for a
    // header on the last line.
    ASSERT_EQ(header->body_start, header->header_line_end);
    ASSERT_LE(header->body_start, header->body_end);
    ASSERT_LE(header->body_end, source.text.size());
    // The flag and the digit must agree both ways: a digit from 1 to 9 means an explicit indent,
    // and any other value means none.
    EXPECT_EQ(header->explicit_indent, header->indent_digit >= 1 && header->indent_digit <= 9);
    // The header text must stop before trailing spaces and a comment: in `a: |2-  # c` the
    // character before its end can be the `-`, but not a space or the `c`.
    EXPECT_TRUE(is_one_of(source.text[header->header_text_end - 1], "|>+-123456789"));
}

// Every helper, asked at the offsets of the line that a caller would use and
// at the brackets, quotes and property starts of the line.
void exercise_line(const Source& source, std::size_t line, std::size_t limit, Mutator& mutator) {
    const std::string_view content = line_content_text(source, line);
    // Two kinds of offsets are in use. Most helpers count from the start of the line's content,
    // and `base` turns such an offset into one in the whole text.
    const std::size_t base = source.lines[line].content().begin_offset();
    const std::size_t line_start = source.lines[line].line().begin_offset();

    const BomAndIndent indent = skip_bom_and_indent(content);
    ASSERT_LE(indent.content_column, content.size());
    ASSERT_LE(content_column_after_indicator(content), content.size());
    ASSERT_LE(value_start_after_indicator(content).start, content.size());
    // The answers of this call and the next are dropped; the calls are made so that a bad read or
    // an internal error in them shows up.
    is_alias_value(content);
    quoted_text_has_line_break(content);
    if (const auto separator = scan_mapping_separator(content)) {
        ASSERT_EQ(content[*separator], ':');
    }
    // The marker helper gets the whole line, unlike the calls above, which get its content. Its
    // rest offset must still fall within the content.
    const DocumentMarker marker =
        document_marker_line(span_text(source.text, source.lines[line].line()));
    ASSERT_LE(marker.rest_offset, content.size());
    check_header(source, classify_block_scalar_line(source, line, limit));

    // These are positions a caller would pass, plus one random character boundary. An offset may
    // equal the content size, so the helpers are also asked at the very end of a line.
    std::vector<std::size_t> offsets = {
        0, indent.content_column, content_column_after_indicator(content),
        value_start_after_indicator(content).start, mutator.boundary(content)};
    for (std::size_t i = 0; i < content.size(); ++i) {
        // All characters in this set are ASCII, so a byte that matches is never the inside of a
        // longer UTF-8 character.
        if (is_one_of(content[i], "[{'\"!& \t#")) {
            offsets.push_back(i);
        }
    }
    for (const std::size_t offset : offsets) {
        if (const auto comment = find_comment_start(content, offset)) {
            // A comment found from an offset must not lie before it, and its position counts from
            // the start of the content.
            ASSERT_GE(*comment, offset);
            ASSERT_EQ(content[*comment], '#');
        }
        if (const auto colon = find_mapping_colon(content, offset)) {
            ASSERT_EQ(content[*colon], ':');
        }
        const TrailingComment trailing = find_trailing_comment(content, offset, base);
        if (trailing.kind == TrailingCommentKind::Comment) {
            // `base` was passed in, so the comment's position refers to the whole text and is
            // looked up there, not in the content.
            ASSERT_EQ(source.text[trailing.comment.start], '#');
        }
        ASSERT_LE(trim_end_whitespace(content, 0, offset), offset);
        const ByteRange trimmed = trim_span(content, offset, content.size());
        ASSERT_LE(trimmed.start, trimmed.end);
        preceded_by_whitespace(content, 0, offset);
        // The bound comes first because an offset may be one past the last character of the
        // content.
        if (offset < content.size() && is_one_of(content[offset], "'\"")) {
            // The scan gets the whole text rather than the line, since a quoted scalar may go on
            // over later lines. With no closing quote it may run up to the end of the text, but
            // not beyond.
            ASSERT_LE(skip_quoted_scalar(source.text, base + offset, content[offset]).offset,
                      source.text.size());
        }
        check_flow_extent(source, match_flow_brackets(source, line, limit, offset, line_start));
        check_flow_extent(source,
                          find_flow_collection_end(source, line, limit, offset, line_start));
        // The same position is asked with the flag on and off, so both paths must give a
        // well-formed hint or none.
        check_hint(source, flow_collection_at(source, line, limit, offset, true));
        check_hint(source, flow_collection_at(source, line, limit, offset, false));
        check_hint(source, flow_collection_in_entry(source, line, limit, offset));
        check_quoted_extent(source,
                            multiline_quoted_value_at(source, line, limit, offset, line_start));
        check_quoted_extent(source, quoted_value_on_line(source, line, limit, offset, line_start));
        // This asks again with a value position supplied by the caller. For arbitrary offsets the
        // position may not start a header at all, and then no header is an acceptable answer.
        check_header(source,
                     classify_block_scalar_line(source, line, limit,
                                                GivenValuePosition{offset, indent.content_column}));
    }
    check_hint(source, flow_collection_on_line(source, line, limit, 0));
}

// Checks a scan of any range from `start` to `end`, including ranges that are empty or begin in
// the middle of a line.
void check_scan(const Source& source, std::size_t start, std::size_t end) {
    const YamlLineScanResult result = scan_yaml_lines(source, start, end);
    // There must be one scan for each line from `first_line` up to, but not including, `end_line`.
    ASSERT_EQ(result.scans.size(), result.end_line - result.first_line);
    ASSERT_EQ(result.scanned_lines, result.scans.size());
    for (const YamlLineScan& scan : result.scans) {
        ASSERT_LE(scan.line_start, scan.content_start);
        ASSERT_LE(scan.content_start, scan.content_end);
        ASSERT_LE(scan.content_end, scan.line_end);
        ASSERT_LE(scan.line_end, source.text.size());
        ASSERT_LE(scan.indentation, scan.content_end - scan.content_start);
        for (const auto* tokens : {&scan.structural_tokens, &scan.property_tokens}) {
            // `previous` moves to the end of each token, so the tokens of a list are in order, not
            // empty and do not overlap: 2 to 3 followed by 3 to 5 passes, 2 to 4 followed by 3 to
            // 5 fails. The two lists are checked apart, so a token of one may overlap one of the
            // other.
            std::uint64_t previous = scan.content_start;
            for (const YamlScanToken& token : *tokens) {
                ASSERT_GE(token.start, previous);
                ASSERT_LT(token.start, token.end);
                ASSERT_LE(token.end, scan.content_end);
                previous = token.end;
            }
        }
        if (scan.value_kind != YamlValueKind::None) {
            ASSERT_LE(scan.content_start, scan.value_start);
            ASSERT_LT(scan.value_start, scan.value_end);
            ASSERT_LE(scan.value_end, scan.content_end);
        }
    }
    if (result.tab_found) {
        ASSERT_LT(result.tab_line, source.lines.size());
        // The tab column counts from the start of the line's content, not from the start of the
        // text.
        ASSERT_EQ(line_content_text(source, result.tab_line)[result.tab_column], '\t');
    }
    // The implication is tested in one direction: a reported directive needs `fmt:` somewhere in
    // the text, but `fmt:` in the text need not be reported, as it may not stand in a comment.
    if (has_fmt_directive_comment(source.text, result.scans)) {
        EXPECT_NE(source.text.find("fmt:"), std::string::npos);
    }
}

TEST(YamlLexFuzz, RandomMutationsOfValidYaml) {
    Mutator mutator(20240611);
    // A fatal assertion in a helper leaves just that helper, so the loop itself must look for
    // failures. Stopping after the first failing round keeps the report to one input.
    for (int round = 0; round < 2500 && !::testing::Test::HasFailure(); ++round) {
        const std::string text = mutator.mutate(kSeeds[mutator.below(std::size(kSeeds))]);
        ASSERT_TRUE(is_valid_utf8(text));
        // The trace adds the text, with its control characters escaped, to failures raised in this
        // scope, including those from the helpers and the catch below.
        SCOPED_TRACE(::testing::PrintToString(text));
        try {
            const Source source = source_from_text(text);
            for (std::size_t line = 0; line < source.lines.size(); ++line) {
                // The limit is always greater than `line`, so the range given to the helpers is
                // never empty.
                const std::size_t limit = line + 1 + mutator.below(source.lines.size() - line + 1);
                exercise_line(source, line, limit, mutator);
            }
            check_scan(source, 0, text.size());
            const std::size_t first = mutator.boundary(text);
            const std::size_t second = mutator.boundary(text);
            // The boundaries are drawn independently, so they are put in order first. They may be
            // equal, which gives an empty range.
            check_scan(source, std::min(first, second), std::max(first, second));
        } catch (const InternalError& error) {
            ADD_FAILURE() << "internal error: " << error.what();
        }
    }
}

// Long lines of one construct: the helpers walk them without recursion, and a
// construct that never closes runs to the end of the text.
TEST(YamlLexFuzz, LongHostileLines) {
    // Large enough that a helper recursing once per character would be likely to exhaust the
    // stack.
    const std::size_t n = 100000;
    const std::string texts[] = {
        "a: " + std::string(n, '['),
        "a: " + std::string(n, '{') + std::string(n, '}'),
        "a: '" + std::string(n, '\''),
        "a: \"" + std::string(n, '\\'),
        "- " + std::string(n, ' ') + std::string(n, '|'),
        std::string(n, '-'),
        "a: " + std::string(n, '#'),
        "a: [" + std::string(n, '\n'),
    };
    for (const std::string& text : texts) {
        const Source source = source_from_text(text);
        const std::size_t lines = source.lines.size();
        const std::string_view content = line_content_text(source, 0);
        // Of these texts, just the one with balanced braces can close, and it is also the one with
        // `{` at index 4. The value starts at offset 3, after `a: `, and the line starts at 0.
        EXPECT_EQ(match_flow_brackets(source, 0, lines, 3, 0).kind == FlowExtentKind::Closed,
                  text[4] == '{');
        find_flow_collection_end(source, 0, lines, 2, 0);
        flow_collection_at(source, 0, lines, 3, true);
        multiline_quoted_value_at(source, 0, lines, 3, 0);
        classify_block_scalar_line(source, 0, lines);
        find_comment_start(content, 0);
        quoted_text_has_line_break(content);
        const YamlLineScanResult scan = scan_yaml_lines(source, 0, source.text.size());
        // This also holds for the last text, whose newlines make a great many almost empty lines.
        EXPECT_EQ(scan.scans.size(), lines);
        has_fmt_directive_comment(source.text, scan.scans);
    }
}

// Besides nested collections, properties and comments, the texts contain single pairs without
// braces, missing keys and values, and stray commas. One uses `{{ }}` and `<% %>`, the delimiter
// pairs the test passes to the parser, with a `]` inside a pair that must not be mistaken for a
// closing bracket.
const char* const kFlowSeeds[] = {
    "[a, b, c]",
    "{a: 1, b: [2, 3], c: {d: e}}",
    "!t &x [a: b, ? c : d, [e]: f, 'g': h, : i]",
    "[a, # one\n\n  b # two\n  , {c: *d}]",
    "{? [a]: b, {c: d}: e, \"f\\\"\": 'g''h'}",
    "[a {{ x, y }} b, {{ c }}, \"{{\", <% ] %>]",
    "[!!int 1, !!str , &a *b, !t {x: y}, ,]\r\n",
    "{a: [b,\n  c], d: {e: f,\n  g: h} # tail\n}",
    "[[[[a]]], {{{b: c}: d}: e}, x[y: z]: w]",
};

// The records a successful parse appended after the first `before` nodes:
// every span lies inside the text on character boundaries, children come
// before their parents, and the collection list names every collection in
// the order of completion, the root last.
void check_flow_nodes(std::string_view text, const YamlNodeList& nodes, std::size_t before,
                      std::uint32_t root, const std::vector<std::uint32_t>& collections) {
    // Node indices start at 1, so the first node appended after `before` existing ones has index
    // `before + 1`. With two placeholders, the smallest valid root is 3.
    ASSERT_GT(root, before);
    ASSERT_LE(root, nodes.size());
    ASSERT_FALSE(collections.empty());
    ASSERT_EQ(collections.back(), root);
    // A fatal assertion here leaves the lambda, not the enclosing function, so the checks after it
    // still run and may report more failures.
    const auto check_child = [&](std::uint32_t child, std::uint32_t parent) {
        ASSERT_GT(child, before);
        ASSERT_LT(child, parent);
    };
    const auto check_trivia = [&](const std::vector<YamlTriviaSpan>& trivia) {
        for (const YamlTriviaSpan& span : trivia) {
            const std::string_view piece = span_text(text, span.span);
            ASSERT_FALSE(piece.empty());
            if (span.kind == YamlTriviaKind::Comment) {
                ASSERT_EQ(piece.front(), '#');
            } else {
                ASSERT_EQ(span.kind, YamlTriviaKind::Blank);
                // A blank span must hold nothing but ASCII whitespace, and the check above has
                // already ruled out an empty one.
                ASSERT_EQ(trim_ascii_whitespace(piece), "");
            }
        }
    };
    std::size_t collection_count = 0;
    for (std::size_t i = before; i < nodes.size(); ++i) {
        const YamlNode& node = nodes[i];
        const auto index = static_cast<std::uint32_t>(i + 1);
        // The returned text is not needed: the call is there to take the span. An internal error
        // it raises is turned into a failure by the catch in the test.
        span_text(text, node.span);
        if (const auto* scalar = std::get_if<YamlScalar>(&node.payload)) {
            span_text(text, scalar->value);
            ASSERT_GE(scalar->value.start, node.span.start);
            ASSERT_LE(scalar->value.end, node.span.end);
        } else if (const auto* alias = std::get_if<YamlAlias>(&node.payload)) {
            ASSERT_EQ(span_text(text, alias->alias).front(), '*');
        } else if (const auto* sequence = yaml_flow_sequence_if(node)) {
            ++collection_count;
            span_text(text, sequence->text);
            for (const std::uint32_t item : sequence->items) {
                check_child(item, index);
            }
            check_trivia(sequence->trivia);
            // The flag may be set while the list is empty, but a list with entries requires the
            // flag.
            ASSERT_TRUE(sequence->trivia.empty() || sequence->has_trivia);
        } else if (const auto* mapping = yaml_flow_mapping_if(node)) {
            ++collection_count;
            span_text(text, mapping->text);
            // A mapping without braces is a single pair written inside a sequence, as in `[a: b]`,
            // so it must have exactly one entry.
            ASSERT_TRUE(mapping->braces || mapping->entries.size() == 1);
            for (const YamlFlowEntry& entry : mapping->entries) {
                // Key and value must both refer to new nodes. For a missing one, as the key in `:
                // i`, the parser still has to append a node and cannot leave the index at 0.
                check_child(entry.key, index);
                check_child(entry.value, index);
                span_text(text, entry.entry);
            }
            check_trivia(mapping->trivia);
            ASSERT_TRUE(mapping->trivia.empty() || mapping->has_trivia);
        } else {
            // Scalars, aliases and the two flow collections are the accepted results. An omitted
            // value must therefore also appear as one of these, not as an empty node.
            FAIL() << "a flow parse made a node of kind " << node.payload.index();
        }
    }
    // Equal counts, strictly rising indices and the kind check below together show that the list
    // names each collection exactly once.
    ASSERT_EQ(collections.size(), collection_count);
    for (std::size_t i = 0; i < collections.size(); ++i) {
        ASSERT_GT(collections[i], i == 0 ? before : collections[i - 1]);
        const YamlNodeKind kind = yaml_node_kind(nodes[collections[i] - 1]);
        ASSERT_TRUE(kind == YamlNodeKind::FlowSequence || kind == YamlNodeKind::FlowMapping);
    }
}

// One parse of a range of the text after `before` placeholder nodes; a
// refusal must leave the lists as the parse found them.
void check_flow_parse(std::string_view text, std::size_t before, const FlowDirectives& directives,
                      const FlowValueRanges& ranges) {
    YamlNodeList nodes;
    // The placeholders shift the indices of the parsed nodes, so a parser that numbered its nodes
    // from the start of its own work instead of the list would be caught.
    for (std::size_t i = 0; i < before; ++i) {
        nodes.push_back(new_yaml_node(YamlEmpty{}, 0, 0, {}, 0));
    }
    // The list starts with a leftover entry. After a refusal it must be empty, and after a success
    // it must hold just the new collections, so the parser has to clear it in both cases.
    std::vector<std::uint32_t> collections = {1};
    const std::uint32_t root = flow_node_from_span(text, nodes, collections, directives, ranges);
    // Index 0 can stand for a refusal because real node indices start at 1. Nodes appended before
    // the parser gave up must be gone again.
    if (root == 0) {
        ASSERT_EQ(nodes.size(), before);
        ASSERT_TRUE(collections.empty());
        return;
    }
    check_flow_nodes(text, nodes, before, root, collections);
}

TEST(YamlLexFuzz, FlowParserOnMutatedFlowTexts) {
    Mutator mutator(20240612);
    const std::vector<DelimiterPair> pairs = {{"{{", "}}"}, {"<%", "%>"}};
    int parsed = 0;
    for (int round = 0; round < 4000 && !::testing::Test::HasFailure(); ++round) {
        const std::string text = mutator.mutate(kFlowSeeds[mutator.below(std::size(kFlowSeeds))]);
        ASSERT_TRUE(is_valid_utf8(text));
        SCOPED_TRACE(::testing::PrintToString(text));
        const FlowDirectives directives{static_cast<std::uint32_t>(round), pairs,
                                        mutator.below(2) == 0};
        try {
            // The properties before the collection are split off first, and the parser gets the
            // remaining content as a range of its own beside the whole text.
            const NodeProperties properties = split_node_properties(text, 0, text.size());
            const ByteRange whole{0, text.size()};
            YamlNodeList nodes;
            std::vector<std::uint32_t> collections;
            // This first parse starts from empty lists and serves to count the successes; the
            // checks are made by the second parse of the same text below.
            if (flow_node_from_span(
                    text, nodes, collections, directives,
                    FlowValueRanges{whole, whole, properties.content, std::nullopt}) != 0) {
                ++parsed;
            }
            // Zero to two placeholder nodes are put in front, so the result is checked with and
            // without shifted indices.
            check_flow_parse(text, mutator.below(3), directives,
                             FlowValueRanges{whole, whole, properties.content, std::nullopt});
            const std::size_t first = mutator.boundary(text);
            const std::size_t second = mutator.boundary(text);
            // A random part of the text is used for all three ranges, without splitting off
            // properties. It may start or end inside a construct, so either a refusal or a
            // well-formed result is accepted, and neither adds to `parsed`.
            const ByteRange part{std::min(first, second), std::max(first, second)};
            check_flow_parse(text, 1, directives, FlowValueRanges{part, part, part, std::nullopt});
        } catch (const InternalError& error) {
            ADD_FAILURE() << "internal error: " << error.what();
        }
    }
    // The mutations leave enough texts whole that the checks of a parse run.
    EXPECT_GT(parsed, 400);
}

} // namespace
} // namespace core_yaml_lex_fuzz_test
} // namespace tovrin

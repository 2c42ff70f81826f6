#include "core/yaml/read/flow_parser.h"
#include "core/yaml/read/properties.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_read_flow_parser_test {
namespace {

struct Parsed {
    YamlNodeList nodes;
    std::vector<std::uint32_t> collections;
    std::uint32_t root = 0;
};

// Parses the whole text as one flow value: its node and value ranges are the
// whole text, its content what follows the properties.
Parsed parse(std::string_view text, const FlowDirectives& directives = {}) {
    Parsed parsed;
    const NodeProperties properties = split_node_properties(text, 0, text.size());
    parsed.root = flow_node_from_span(
        text, parsed.nodes, parsed.collections, directives,
        FlowValueRanges{{0, text.size()}, {0, text.size()}, properties.content, std::nullopt});
    return parsed;
}

std::string span_string(std::string_view text, Span span) {
    return std::string(span_text(text, span));
}

std::string properties_prefix(std::string_view text, Span tag, Span anchor) {
    std::string prefix;
    if (tag.present()) {
        prefix += span_string(text, tag) + " ";
    }
    if (anchor.present()) {
        prefix += span_string(text, anchor) + " ";
    }
    return prefix;
}

// A compact picture of a node: scalars as written ("<>" when empty), aliases
// as "alias *x", sequences in brackets, mappings in braces with "=" between
// key and value, "? " before an explicit key, and a pair written without
// braces in parentheses. Tags and anchors go in front.
std::string describe(std::string_view text, const YamlNodeList& nodes, std::uint32_t index) {
    const YamlNode& node = nodes.at(index - 1);
    if (const auto* scalar = std::get_if<YamlScalar>(&node.payload)) {
        const std::string value =
            scalar->value.length() == 0 ? "<>" : span_string(text, scalar->value);
        return properties_prefix(text, scalar_extras(*scalar).tag, scalar_extras(*scalar).anchor) +
               value;
    }
    if (const auto* alias = std::get_if<YamlAlias>(&node.payload)) {
        return "alias " + span_string(text, alias->alias);
    }
    if (const auto* sequence = yaml_flow_sequence_if(node)) {
        std::string out = properties_prefix(text, sequence->tag, sequence->anchor) + "[";
        for (std::size_t i = 0; i < sequence->items.size(); ++i) {
            out += (i > 0 ? ", " : "") + describe(text, nodes, sequence->items[i]);
        }
        return out + "]";
    }
    const auto& mapping = yaml_flow_mapping(node);
    std::string out = properties_prefix(text, mapping.tag, mapping.anchor);
    out += mapping.braces ? "{" : "(";
    for (std::size_t i = 0; i < mapping.entries.size(); ++i) {
        const YamlFlowEntry& entry = mapping.entries[i];
        out += (i > 0 ? ", " : "") + std::string(entry.explicit_key ? "? " : "") +
               describe(text, nodes, entry.key) + "=" + describe(text, nodes, entry.value);
    }
    return out + (mapping.braces ? "}" : ")");
}

// The picture of the parse, or "" when it failed.
std::string picture(std::string_view text, const FlowDirectives& directives = {}) {
    const Parsed parsed = parse(text, directives);
    if (parsed.root == 0) {
        EXPECT_TRUE(parsed.nodes.empty()) << text;
        EXPECT_TRUE(parsed.collections.empty()) << text;
        return "";
    }
    return describe(text, parsed.nodes, parsed.root);
}

struct PictureCase {
    std::string text;
    std::string expected; // "" for a refused text
};

void expect_pictures(const std::vector<PictureCase>& cases, const FlowDirectives& directives = {}) {
    for (const PictureCase& c : cases) {
        EXPECT_EQ(picture(c.text, directives), c.expected) << c.text;
    }
}

TEST(FlowParser, SequencesAndMappings) {
    expect_pictures({
        {"[]", "[]"},
        {"{}", "{}"},
        {"[ ]", "[]"},
        {"[a, b]", "[a, b]"},
        {"[a, b,]", "[a, b]"},
        {"[a, b, ]", "[a, b]"},
        // An item or entry written as nothing is no YAML.
        {"[a,,b]", ""},
        {"[ , ]", ""},
        {"{a: b, c: d,}", "{a=b, c=d}"},
        {"{a, b: c}", "{a=<>, b=c}"},
        {"{a: , b}", "{a=<>, b=<>}"},
        {"{: b}", "{<>=b}"},
        {"{,}", ""},
        {"{a: 1, , b: 2}", ""},
        // A colon glued to the next character is part of a plain key; in
        // value context only the flow terminators end a plain scalar.
        {"{a:b}", "{a:b=<>}"},
        {"{a: b: c}", "{a=b: c}"},
        {"{url: http://x.y:80/z}", "{url=http://x.y:80/z}"},
        {"{\"a\":b, 'c' :d}", "{\"a\"=b, 'c'=d}"},
        // A quoted key without a value ends where its entry ends.
        {"{\"a\", 'b' , c: d}", "{\"a\"=<>, 'b'=<>, c=d}"},
        {"[{\"a\"}, {b: c}]", "[{\"a\"=<>}, {b=c}]"},
        {"{'a' x: y}", "{'a' x=y}"},
        {"[a b, c d]", "[a b, c d]"},
        {"['a, b', \"c]\", 'it''s', \"q\\\"x\"]", "['a, b', \"c]\", 'it''s', \"q\\\"x\"]"},
        {"{a: [b, {c: d}], e: f}", "{a=[b, {c=d}], e=f}"},
        {"[[], {}, [[]]]", "[[], {}, [[]]]"},
        // Nested collections as keys.
        {"{[a, b]: c}", "{[a, b]=c}"},
        {"{{a: b}: c}", "{{a=b}=c}"},
        // Explicit keys.
        {"{? a: b}", "{? a=b}"},
        {"{? a, ? }", "{? a=<>, ? <>=<>}"},
        {"{?a: b}", "{?a=b}"},
        // Aliases; a lone "*" or a name with a space is a plain scalar.
        {"[*a, *, *a b]", "[alias *a, *, *a b]"},
        {"{*a : *b}", "{alias *a=alias *b}"},
        // Over several lines.
        {"[a,\n  b\n  c,\n]", "[a, b\n  c]"},
        {"{\n  a: 1,\n  b: 2\n}", "{a=1, b=2}"},
        {"[a,\r\n b]", "[a, b]"},
        // Only TAB, LF, FF, CR and space are white space here: a VT or a
        // no-break space stays in the scalar, and a "#" after it is text.
        {"[\fa\t,\vb\v, \u00A0c#d]", "[a, \vb\v, \u00A0c#d]"},
        {"[a\v#b, c\u2028#d]", "[a\v#b, c\u2028#d]"},
    });
}

TEST(FlowParser, PairsWrittenAsSequenceItems) {
    expect_pictures({
        {"[a: b]", "[(a=b)]"},
        {"[a: b, c]", "[(a=b), c]"},
        {"[a b: c d]", "[(a b=c d)]"},
        {"[a:, b]", "[(a=<>), b]"},
        {"[a:b]", "[a:b]"},
        {"[? a : b, c]", "[(? a=b), c]"},
        {"[? a]", "[(? a=<>)]"},
        {"[?a]", "[?a]"},
        {"[[a]: b]", "[([a]=b)]"},
        {"[{a: b}: c]", "[({a=b}=c)]"},
        {"[[a] , b]", "[[a], b]"},
        {"['a b': c]", "[('a b'=c)]"},
        {"['a', b]", "['a', b]"},
        {"['a' b: c]", "[('a' b=c)]"},
        {"[: b]", "[(<>=b)]"},
        {"[!t a: b]", "[(!t a=b)]"},
        {"[&x [a]: b]", "[(&x [a]=b)]"},
        // A plain key counts brackets, so a colon inside them is no separator.
        {"[a[b: c]: d]", "[(a[b: c]=d)]"},
        {"[a[b, c]: d]", "[(a[b, c]=d)]"},
        {"[a [, b]", "[a [, b]"},
        // The value of a pair may hold ": ".
        {"[a: b c: d]", "[(a=b c: d)]"},
    });
}

TEST(FlowParser, ImplicitKeysStandOnTheLineOfTheirColon) {
    expect_pictures({
        // A key without "?" over lines, or before a ":" on a later line, its
        // properties and comments included: YAML readers refuse it.
        {"{a\n b: c}", ""},
        {"{foo\n: bar}", ""},
        {"{\"foo\"\n: bar}", ""},
        {"{!t\n a: c}", ""},
        {"{&x\n a: c}", ""},
        {"{[a,\n b]: c}", ""},
        {"{a # c\n : b}", ""},
        {"{x: y, *a\n : b}", ""},
        {"[\"a\"\n  : c]", ""},
        {"[a\n : c]", ""},
        {"[[a]\n : c]", ""},
        {"[x, {a\n b: c}]", ""},
        // Over lines without a ":" after it, after "?", or in the value: read.
        {"{a\n b, c: d}", "{a\n b=<>, c=d}"},
        {"{? a\n b: c}", "{? a\n b=c}"},
        {"{? a\n : c}", "{? a=c}"},
        {"[? a\n : b]", "[(? a=b)]"},
        {"{a: [b,\n c], d:\n e}", "{a=[b, c], d=e}"},
        {"{a: b,\n c: d}", "{a=b, c=d}"},
    });
}

TEST(FlowParser, Properties) {
    expect_pictures({
        {"[!t a, &x b, !t &x [c], &x !!str {d: e}]", "[!t a, &x b, !t &x [c], !!str &x {d=e}]"},
        // A node has one tag and one anchor at most: keeping one of two
        // would lose the other.
        {"[!a !b x]", ""},
        {"[&p &q y]", ""},
        {"[&p !t &q y]", ""},
        {"{!a !b k: v}", ""},
        {"[!a !b k: v]", ""},
        {"[!!null , !t]", "[!!null <>, !t <>]"},
        {"{a: !!null }", "{a=!!null <>}"},
        {"{!k a: !v b}", "{!k a=!v b}"},
        {"{&k [a]: &v {b: c}}", "{&k [a]=&v {b=c}}"},
        {"[!t # note\n  a]", "[!t a]"},
        {"!!seq &s [a]", "!!seq &s [a]"},
        // An alias keeps no properties.
        {"[!t *a]", "[alias *a]"},
    });
}

// A quote opens a quoted scalar only where a scalar starts; inside a plain
// word it is an ordinary character, and what follows it keeps its meaning.
TEST(FlowParser, QuotesInsidePlainWordsAreCharacters) {
    expect_pictures({
        {"[a 'b]", "[a 'b]"},
        {"[it's, b]", "[it's, b]"},
        {"{d: it's}", "{d=it's}"},
        {"{b: it's x, c: d}", "{b=it's x, c=d}"},
        {"{it's: x}", "{it's=x}"},
        {"[a\"b, \"c, d\"]", "[a\"b, \"c, d\"]"},
        {"{\"a\":\"b, c\"}", "{\"a\"=\"b, c\"}"},
        // A quote after a blank inside a plain key is a character of it.
        {"{a 'b: c}", "{a 'b=c}"},
        {"[a \"b]", "[a \"b]"},
    });
}

TEST(FlowParser, RefusedTexts) {
    expect_pictures({
        {"", ""},
        {"   ", ""},
        {"a", ""},
        {"'[a]'", ""},
        {"[a", ""},
        {"[a, b", ""},
        {"[a}", ""},
        {"{a]", ""},
        {"{a: b", ""},
        {"[a]b", ""},
        {"[a] x", ""},
        {"[a]]", ""},
        {"[a] [b]", ""},
        {"['a]", ""},
        {"[\"a\\\"]", ""},
        {"[a b c", ""},
        // A plain key whose brackets or quotes do not balance.
        {"{a [b: c}", ""},
        // A "#" that is no comment cannot start a scalar.
        {"[#a]", ""},
        {"[a,#b]", ""},
        {"{#a: b}", ""},
        // Text between an item and the next comma.
        {"[[a] b]", ""},
        {"{a: [b] c}", ""},
        {"{[a] b: c}", ""},
    });
}

// The comment and blank-line trivia of each collection, as "#text" and
// "blank(text)".
std::string trivia_picture(std::string_view text, const std::vector<YamlTriviaSpan>& trivia) {
    std::string out;
    for (const YamlTriviaSpan& span : trivia) {
        if (!out.empty()) {
            out += " ";
        }
        const std::string piece = span_string(text, span.span);
        out += span.kind == YamlTriviaKind::Comment ? piece : "blank(" + piece + ")";
    }
    return out;
}

const std::vector<YamlTriviaSpan>& trivia_of(const YamlNode& node) {
    if (const auto* sequence = yaml_flow_sequence_if(node)) {
        return sequence->trivia;
    }
    return yaml_flow_mapping(node).trivia;
}

bool has_trivia(const YamlNode& node) {
    if (const auto* sequence = yaml_flow_sequence_if(node)) {
        return sequence->has_trivia;
    }
    return yaml_flow_mapping(node).has_trivia;
}

TEST(FlowParser, CommentsAndBlankLinesBecomeTriviaOfEveryEnclosingCollection) {
    const std::string text = "[a, # one\n\n  b # two\n  , [c, # three\n \t\n  ], {d: e}\n]";
    const Parsed parsed = parse(text);
    ASSERT_NE(parsed.root, 0U);
    EXPECT_EQ(describe(text, parsed.nodes, parsed.root), "[a, b, [c], {d=e}]");
    const YamlNode& root = parsed.nodes[parsed.root - 1];
    EXPECT_EQ(trivia_picture(text, trivia_of(root)), "# one blank(\n) # two # three blank( \t\n)");
    EXPECT_TRUE(has_trivia(root));
    // The inner sequence holds only its own; the mapping holds none.
    const auto& items = yaml_flow_sequence(root).items;
    EXPECT_EQ(trivia_picture(text, trivia_of(parsed.nodes[items[2] - 1])), "# three blank( \t\n)");
    EXPECT_TRUE(has_trivia(parsed.nodes[items[2] - 1]));
    EXPECT_FALSE(has_trivia(parsed.nodes[items[3] - 1]));
    EXPECT_TRUE(trivia_of(parsed.nodes[items[3] - 1]).empty());
    // The scalar before a comment ends before it.
    EXPECT_EQ(span_string(text, std::get<YamlScalar>(parsed.nodes[items[1] - 1].payload).value),
              "b");
}

TEST(FlowParser, TriviaCases) {
    struct Case {
        std::string text;
        std::string root_trivia;
        bool root_has_trivia;
    };
    const Case cases[] = {
        {"[a, b]", "", false},
        {"[a,\r\n\r\n b]", "blank(\r\n)", true},
        {"[a,\r\r b]", "blank(\r)", true},
        {"[a,\n\f \t\n\v\n b]", "blank(\f \t\n)", true},
        {"{a: b, # c\n d: e}", "# c", true},
        {"{a: # c\n b}", "# c", true},
        // A "#" glued to the text before it is not a comment.
        {"[a#b, c]", "", false},
        {"['a'#b]", "", false},
        // Trivia after the outermost collection: none inside it, but the
        // collection is still marked.
        {"[a] # after", "", true},
        {"[a]\n\n# after", "", true},
        {"[? a # k\n : b]", "# k", true},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.text);
        ASSERT_NE(parsed.root, 0U) << c.text;
        const YamlNode& root = parsed.nodes[parsed.root - 1];
        EXPECT_EQ(trivia_picture(c.text, trivia_of(root)), c.root_trivia) << c.text;
        EXPECT_EQ(has_trivia(root), c.root_has_trivia) << c.text;
    }
    // The pair without braces keeps the trivia since its "?".
    const std::string text = "[x, ? a # k\n : b]";
    const Parsed parsed = parse(text);
    ASSERT_NE(parsed.root, 0U);
    const auto& items = yaml_flow_sequence(parsed.nodes[parsed.root - 1]).items;
    EXPECT_EQ(trivia_picture(text, trivia_of(parsed.nodes[items[1] - 1])), "# k");
}

TEST(FlowParser, TemplateExpressionsInsideScalarsAreSkippedWhole) {
    const std::vector<DelimiterPair> pairs = {{"", ""}, {"<%", "%>"}, {"{{", "}}"}};
    const FlowDirectives active{0, pairs, true};
    const std::vector<PictureCase> cases = {
        {"[a {{ x, y }} b, c]", "[a {{ x, y }} b, c]"},
        {"[a <% ] %>, c]", "[a <% ] %>, c]"},
        {"{a{{ k, x }}: v}", "{a{{ k, x }}=v}"},
        {"[a{{ k: x }}: v]", "[(a{{ k: x }}=v)]"},
        // An item or value that starts with "{" is a flow mapping all the same.
        {"[{{ x }}]", "[{{x=<>}=<>}]"},
        {"{k: {{ v }}}", "{k={{v=<>}=<>}}"},
        // An opening delimiter whose closing one never follows is plain text.
        {"[a {{ b, c]", "[a {{ b, c]"},
        {"[a }} {{ b, c]", ""},
        // Inside quotes nothing is a template.
        {"['{{', '}}']", "['{{', '}}']"},
    };
    expect_pictures(cases, active);
    // Without templates the same texts split at the commas and brackets.
    expect_pictures({{"[a {{ x, y }} b, c]", ""},
                     {"[a <% ] %>, c]", ""},
                     // A plain key counts brackets, so this one holds together.
                     {"{a{{ k, x }}: v}", "{a{{ k, x }}=v}"},
                     {"[a {{ b, c]", "[a {{ b, c]"}},
                    FlowDirectives{0, pairs, false});
}

std::string core_types(std::string_view text) {
    const Parsed parsed = parse(text);
    EXPECT_NE(parsed.root, 0U) << text;
    std::string out;
    for (const std::uint32_t item : yaml_flow_sequence(parsed.nodes.at(parsed.root - 1)).items) {
        out += std::to_string(
            static_cast<int>(std::get<YamlScalar>(parsed.nodes[item - 1].payload).core_type));
    }
    return out;
}

TEST(FlowParser, ScalarsAreTypedAsWritten) {
    // 0 string, 1 null, 2 bool, 3 int, 4 float, 5 other.
    EXPECT_EQ(core_types("[~, null, True, -0x1_F, 1_000, .5, -.inf, 1__000, +.nan, abc, 'true', "
                         "\"1\"]"),
              "112334400000");
    EXPECT_EQ(core_types("[!!int '12', !!int 0x1F, !!str 5, !!float 12, !!bool yes, !t x]"),
              "350455");
    // An empty scalar is null unless a tag says otherwise.
    EXPECT_EQ(core_types("[!!null , !!str , !!null , !t ]"), "1015");
}

TEST(FlowParser, SpansPointIntoTheSource) {
    const std::string source = "key: !t &a [x, 'y', {z: *w }, ? k]  # tail\nnext: 1\n";
    const std::size_t value_start = source.find('!');
    const std::size_t content_start = source.find('[');
    const std::size_t value_end = source.find(']') + 1;
    const std::size_t comment_start = source.find('#');
    const std::size_t line_end = source.find('\n') + 1;
    YamlNodeList nodes;
    std::vector<std::uint32_t> collections = {99};
    const std::uint32_t root =
        flow_node_from_span(source, nodes, collections, FlowDirectives{7, {}, false},
                            FlowValueRanges{{0, line_end},
                                            {value_start, value_end},
                                            {content_start, value_end + 2},
                                            ByteRange{comment_start, line_end - 1}});
    ASSERT_NE(root, 0U);
    ASSERT_EQ(root, nodes.size()); // the outermost collection is completed last

    const YamlNode& node = nodes[root - 1];
    EXPECT_EQ(node.span, new_span(0, line_end));
    const auto& sequence = yaml_flow_sequence(node);
    EXPECT_EQ(span_string(source, sequence.text), "!t &a [x, 'y', {z: *w }, ? k]");
    EXPECT_EQ(span_string(source, sequence.tag), "!t");
    EXPECT_EQ(span_string(source, sequence.anchor), "&a");
    EXPECT_EQ(span_string(source, sequence.trailing_comment), "# tail");
    EXPECT_FALSE(sequence.has_trivia);
    ASSERT_EQ(sequence.items.size(), 4U);

    const YamlNode& quoted = nodes[sequence.items[1] - 1];
    const auto& scalar = std::get<YamlScalar>(quoted.payload);
    EXPECT_EQ(span_string(source, scalar.value), "'y'");
    EXPECT_EQ(scalar.style, YamlScalarStyle::SingleQuoted);
    EXPECT_EQ(scalar.core_type, YamlCoreType::String);
    EXPECT_EQ(quoted.span, scalar.value);
    EXPECT_EQ(quoted.plan.kind, RenderPlanKind::Rendered);
    EXPECT_EQ(quoted.plan.style, RenderStyle::RenderedScalar);

    const YamlNode& braces = nodes[sequence.items[2] - 1];
    const auto& mapping = yaml_flow_mapping(braces);
    EXPECT_EQ(span_string(source, braces.span), "{z: *w }");
    EXPECT_EQ(span_string(source, mapping.text), "{z: *w }");
    EXPECT_TRUE(mapping.braces);
    ASSERT_EQ(mapping.entries.size(), 1U);
    // An entry ends with its value, not with the blanks after it.
    EXPECT_EQ(span_string(source, mapping.entries[0].entry), "z: *w");
    const YamlNode& alias = nodes[mapping.entries[0].value - 1];
    EXPECT_EQ(span_string(source, std::get<YamlAlias>(alias.payload).alias), "*w");
    EXPECT_EQ(alias.plan.kind, RenderPlanKind::Default);

    const YamlNode& pair = nodes[sequence.items[3] - 1];
    const auto& pair_mapping = yaml_flow_mapping(pair);
    EXPECT_FALSE(pair_mapping.braces);
    EXPECT_EQ(span_string(source, pair.span), "? k");
    EXPECT_EQ(span_string(source, pair_mapping.text), "? k");
    ASSERT_EQ(pair_mapping.entries.size(), 1U);
    EXPECT_TRUE(pair_mapping.entries[0].explicit_key);
    // The missing value is an empty scalar right after the key.
    const auto& empty = std::get<YamlScalar>(nodes[pair_mapping.entries[0].value - 1].payload);
    EXPECT_EQ(empty.value, new_span(source.find(']'), source.find(']')));
    EXPECT_EQ(empty.core_type, YamlCoreType::Null);

    for (const YamlNode& each : nodes) {
        EXPECT_EQ(each.state, 7U);
        EXPECT_TRUE(each.leading_trivia.empty());
        EXPECT_EQ(each.protection, YamlProtection::Undecided);
    }
    // Collections in the order they were completed, inner before outer.
    EXPECT_EQ(collections,
              (std::vector<std::uint32_t>{sequence.items[2], sequence.items[3], root}));
}

TEST(FlowParser, PropertiesWidenTheSpansOfInnerNodes) {
    const std::string text = "[!t &a [b], &c {d: e}, !!str f, &g *h]";
    const Parsed parsed = parse(text);
    ASSERT_NE(parsed.root, 0U);
    const auto& items = yaml_flow_sequence(parsed.nodes[parsed.root - 1]).items;
    const std::string spans[] = {"!t &a [b]", "&c {d: e}", "!!str f", "&g *h"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(span_string(text, parsed.nodes[items[i] - 1].span), spans[i]);
    }
    EXPECT_EQ(span_string(text, yaml_flow_sequence(parsed.nodes[items[0] - 1]).text), "!t &a [b]");
    EXPECT_EQ(span_string(text, yaml_flow_mapping(parsed.nodes[items[1] - 1]).text), "&c {d: e}");
    EXPECT_EQ(span_string(text, std::get<YamlScalar>(parsed.nodes[items[2] - 1].payload).value),
              "f");
}

TEST(FlowParser, AFailedParseLeavesNoNodeBehind) {
    const std::string texts[] = {"[a, {b: c}, [d] x", "[a, [b, [c]], {d: [e}]", "{a: [b], c: 'd}"};
    for (const std::string& text : texts) {
        YamlNodeList nodes;
        nodes.push_back(new_yaml_node(YamlEmpty{}, 0, 0, {}, 0));
        nodes.push_back(new_yaml_node(YamlEmpty{}, 0, 0, {}, 0));
        std::vector<std::uint32_t> collections = {1, 2};
        EXPECT_EQ(flow_node_from_span(
                      text, nodes, collections, {},
                      FlowValueRanges{
                          {0, text.size()}, {0, text.size()}, {0, text.size()}, std::nullopt}),
                  0U)
            << text;
        EXPECT_EQ(nodes.size(), 2U) << text;
        EXPECT_TRUE(collections.empty()) << text;
    }
    // A success after existing nodes numbers its nodes after them.
    const std::string text = "[a, [b]]";
    YamlNodeList nodes;
    nodes.push_back(new_yaml_node(YamlEmpty{}, 0, 0, {}, 0));
    std::vector<std::uint32_t> collections;
    const std::uint32_t root = flow_node_from_span(
        text, nodes, collections, {},
        FlowValueRanges{{0, text.size()}, {0, text.size()}, {0, text.size()}, std::nullopt});
    ASSERT_EQ(root, 5U);
    EXPECT_EQ(describe(text, nodes, root), "[a, [b]]");
    EXPECT_EQ(collections, (std::vector<std::uint32_t>{4, 5}));
}

std::string nested(std::size_t depth, std::string_view open, std::string_view close) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += open;
    }
    for (std::size_t i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

TEST(FlowParser, NestingIsBounded) {
    // Up to the bound every level parses; one more refuses the text.
    Parsed parsed = parse(nested(kMaxFlowNesting, "[", "]"));
    ASSERT_NE(parsed.root, 0U);
    EXPECT_EQ(parsed.nodes.size(), kMaxFlowNesting);
    EXPECT_EQ(parsed.collections.front(), 1U); // the innermost is completed first
    EXPECT_NE(parse(nested(kMaxFlowNesting, "{", "}")).root, 0U);
    EXPECT_NE(parse(nested(kMaxFlowNesting / 2, "[{", "}]")).root, 0U);
    EXPECT_NE(parse(nested(kMaxFlowNesting, "[a: ", "]")).root, 0U);
    for (const std::string& text :
         {nested(kMaxFlowNesting + 1, "[", "]"), nested(kMaxFlowNesting + 1, "{", "}"),
          nested(kMaxFlowNesting + 1, "[a: ", "]"), nested(kMaxFlowNesting + 1, "{a: ", "}"),
          nested(kMaxFlowNesting + 1, "[!t ", "]"),
          // Hostile depths, far beyond what the stack could take.
          std::string(100000, '['), std::string(100000, '{'), nested(50000, "[{", "}]"),
          nested(100000, "[", "]")}) {
        EXPECT_EQ(picture(text), "") << text.substr(0, 20);
    }
}

TEST(FlowParser, LongAndHostileTexts) {
    std::string items = "[";
    std::string pairs = "[";
    std::string comments = "[ ";
    std::string templated = "[x";
    for (int i = 0; i < 20000; ++i) {
        items += "a, ";
        pairs += "a: b, ";
        comments += "# c\n";
        templated += " {{a";
    }
    const std::vector<DelimiterPair> delimiters = {{"{{", "}}"}};
    const FlowDirectives active{0, delimiters, true};

    Parsed parsed = parse(items + "]");
    ASSERT_NE(parsed.root, 0U);
    EXPECT_EQ(yaml_flow_sequence(parsed.nodes[parsed.root - 1]).items.size(), 20000U);
    EXPECT_NE(parse(pairs + "]").root, 0U);
    parsed = parse(comments + "]");
    ASSERT_NE(parsed.root, 0U);
    EXPECT_EQ(trivia_of(parsed.nodes[parsed.root - 1]).size(), 20000U);
    // Opening delimiters that never close, and one that closes at the end.
    EXPECT_NE(parse(templated + "]", active).root, 0U);
    EXPECT_EQ(picture(templated + "}}]", active), templated + "}}]");

    const std::size_t n = 100000;
    for (const std::string& text :
         {"[" + std::string(n, '\''), "[" + std::string(n, '"'), "[\"" + std::string(n, '\\'),
          "[" + std::string(n, '#'), "[a " + std::string(n, '#') + "]", "[" + std::string(n, ','),
          "[" + std::string(n, ':'), "[" + std::string(n, '?'), "{" + std::string(n, '?'),
          "[" + std::string(n, '!'), "[" + std::string(n, '\n'), "{" + std::string(n, ']')}) {
        EXPECT_EQ(picture(text), "") << text.substr(0, 3);
    }
    EXPECT_EQ(parse("[" + std::string(n, ',') + "]").root, 0U);
    EXPECT_NE(parse("[a" + std::string(n, ':') + "]").root, 0U);
}

TEST(FlowParser, WorkThatWouldGrowFasterThanTheTextIsRefused) {
    // A plain item with an unclosed "[" makes its look-ahead run past the
    // item; a few such items parse, many are refused.
    EXPECT_EQ(picture("[x [, y]"), "[x [, y]");
    std::string unclosed = "[";
    for (int i = 0; i < 20000; ++i) {
        unclosed += "x [, ";
    }
    EXPECT_EQ(picture(unclosed + "]"), "");

    // Comments inside deep nesting are copied to every level.
    std::string comments;
    for (int i = 0; i < 20000; ++i) {
        comments += "\n# c";
    }
    comments += "\n";
    EXPECT_NE(parse(nested(4, "[", "]").insert(4, comments)).root, 0U);
    EXPECT_EQ(picture(nested(200, "[", "]").insert(200, comments)), "");
}

} // namespace
} // namespace core_yaml_read_flow_parser_test
} // namespace tovrin

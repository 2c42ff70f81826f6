// Editor settings read from front matter: the front matter is parsed by the
// YAML formatter exactly as a Markdown host parses it, from a document whose
// YAML stands between "---" lines, so that every span points into the host
// text at an offset other than zero.
#include "core/directives/tracker.h"
#include "core/markdown/editor_options.h"
#include "core/markdown/yaml_child.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_markdown_editor_options_test {
namespace {

// Unset gets its own mark, so an expected string can tell an option switched off from one that was
// never set.
std::string tri_text(TriState value) {
    switch (value) {
    case TriState::Yes:
        return "on";
    case TriState::No:
        return "off";
    default:
        return "-";
    }
}

// Gives the wrap in the spelling the front matter uses: a column of 80 becomes "80", and sentence
// wrapping with a width of 60 becomes "sentence:60". A missing wrap is "-", which differs from
// "none", an explicit choice not to wrap.
std::string wrap_text(const std::optional<WrapMode>& wrap) {
    if (!wrap) {
        return "-";
    }
    switch (wrap->kind) {
    case WrapKind::None:
        return "none";
    case WrapKind::Paragraph:
        return "paragraph";
    case WrapKind::Sentence:
        return "sentence";
    case WrapKind::Column:
        return std::to_string(wrap->width);
    case WrapKind::SentenceColumn:
        return "sentence:" + std::to_string(wrap->width);
    }
    // Reached only when the kind is none of the listed enumerators; the "?" then matches no
    // expected string.
    return "?";
}

// "wrap=W canonical=T footnotes=T widths=T", or "none". Fails when a part
// that editor options never set is set.
std::string describe(const std::optional<EditorOptions>& options) {
    // "none" means there is no options object at all. An object that exists but sets nothing gives
    // "wrap=- canonical=- footnotes=- widths=-", and the tests rely on that difference.
    if (!options) {
        return "none";
    }
    // These are EXPECT checks because the fatal ASSERT forms cannot be used in a function that
    // returns a value. A failure is recorded and the text is still returned.
    EXPECT_TRUE(options->delimiters.empty());
    EXPECT_FALSE(options->formatter.has_value());
    EXPECT_EQ(options->skip, TriState::Unset);
    EXPECT_EQ(options->markdown, TriState::Unset);
    EXPECT_EQ(options->compact, TriState::Unset);
    EXPECT_EQ(options->table, TriState::Unset);
    return "wrap=" + wrap_text(options->wrap) + " canonical=" + tri_text(options->canonical) +
           " footnotes=" + tri_text(options->footnotes) +
           " widths=" + tri_text(options->table_widths);
}

// A Markdown text with the YAML as its front matter, and the YAML child the
// host would hold for it.
struct FrontMatter {
    // The YAML must be empty or end with a newline, because the closing "---" is appended directly
    // and has to stand on its own line.
    explicit FrontMatter(std::string_view yaml)
        : source(source_from_text("---\n" + std::string(yaml) + "---\n\nBody text.\n")) {
        FormatOptions options;
        // The opening "---" and its newline take 4 bytes. For "title: x" with its newline, 9
        // bytes, the range is 4 up to but not including 13, which leaves out both marker lines.
        const std::uint64_t start = 4;
        const std::uint64_t end = 4 + yaml.size();
        auto parsed = format_yaml_child(source, start, end, options, default_config(), 1);
        // An ASSERT cannot be used in a constructor, so a failed parse is recorded here and the
        // branch below keeps the result from being read.
        EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error().message);
        if (parsed) {
            document = std::move(*parsed);
        }
    }

    Source source;
    // Stays an empty YAML document when parsing fails, so a test can go on without reading an
    // invalid result.
    Document document = new_document(DocumentKind::Yaml, 0, 0);
};

// The source and the parsed document live in the local object until the text is built. Only the
// finished string is returned, so nothing refers to them afterwards.
std::string options_of(std::string_view yaml) {
    const FrontMatter front_matter(yaml);
    return describe(front_matter_editor_options(front_matter.source, front_matter.document));
}

// Shared by the tests for block style, flow style and aliases; the expected text is in the form
// describe() returns.
struct Case {
    const char* name;
    const char* yaml;
    const char* expected;
};

// Two paths are tried in a fixed order, editor_options then markdown, and editor then markdown,
// wherever they stand in the YAML. The second counts only when the first reaches no node. Repeated
// keys are not merged: with two markdown keys the later one replaces the earlier, so its wrap of
// 60 is lost. With two editor_options keys the later one has no markdown, so the walk fails and
// the wrap of 50 under editor applies.
TEST(FrontMatterEditorOptions, ReadsTheOptionsOfEitherPath) {
    const std::vector<Case> cases = {
        {"editor_options", "editor_options:\n  markdown:\n    wrap: 80\n",
         "wrap=80 canonical=- footnotes=- widths=-"},
        {"editor", "title: x\neditor:\n  markdown:\n    wrap: 80\n",
         "wrap=80 canonical=- footnotes=- widths=-"},
        {"all four",
         "editor_options:\n  markdown:\n    wrap: sentence\n    canonical: true\n"
         "    footnotes: preserve\n    table-widths: fit\n",
         "wrap=sentence canonical=on footnotes=off widths=off"},
        {"other keys passed over",
         "editor_options:\n  markdown:\n    mode: gfm\n    wrap: 'sentence:60'\n    extra: [1]\n",
         "wrap=sentence:60 canonical=- footnotes=- widths=-"},
        {"first path wins over the second",
         "editor:\n  markdown:\n    wrap: 50\neditor_options:\n  markdown:\n    wrap: none\n",
         "wrap=none canonical=- footnotes=- widths=-"},
        // The first path reaches a node that sets nothing: the second is not read.
        {"first path final though empty",
         "editor_options:\n  markdown:\n    mode: gfm\neditor:\n  markdown:\n    wrap: 50\n",
         "none"},
        {"first path ends on a scalar",
         "editor_options:\n  markdown: 80\neditor:\n  markdown:\n    wrap: 50\n", "none"},
        // Only the second key missing: the first walk reaches no node.
        {"first path without markdown",
         "editor_options:\n  chunk_output_type: console\neditor:\n  markdown:\n    wrap: 50\n",
         "wrap=50 canonical=- footnotes=- widths=-"},
        {"a value of the path that is no mapping",
         "editor_options: none\neditor:\n  markdown:\n    wrap: 50\n",
         "wrap=50 canonical=- footnotes=- widths=-"},
        {"nothing", "title: x\n", "none"},
        {"keys are case-sensitive", "Editor_Options:\n  markdown:\n    wrap: 80\n", "none"},
        {"quoted keys", "\"editor_options\":\n  'markdown':\n    \"wrap\": 80\n",
         "wrap=80 canonical=- footnotes=- widths=-"},
        {"two wrap keys, later valid", "editor_options:\n  markdown:\n    wrap: 60\n    wrap: 70\n",
         "wrap=70 canonical=- footnotes=- widths=-"},
        // A later invalid value unsets what an earlier valid one set.
        {"two wrap keys, later invalid",
         "editor_options:\n  markdown:\n    wrap: 60\n    wrap: sixty\n    canonical: no\n",
         "wrap=- canonical=off footnotes=- widths=-"},
        {"two markdown keys",
         "editor_options:\n  markdown:\n    wrap: 60\n  markdown:\n    canonical: yes\n",
         "wrap=- canonical=on footnotes=- widths=-"},
        {"two editor_options keys",
         "editor_options:\n  markdown:\n    wrap: 60\neditor_options:\n  other: 1\n"
         "editor:\n  markdown:\n    wrap: 50\n",
         "wrap=50 canonical=- footnotes=- widths=-"},
        {"a value that is not a scalar",
         "editor_options:\n  markdown:\n    wrap: [80]\n    canonical: {a: 1}\n", "none"},
        {"an entry without a value",
         "editor_options:\n  markdown:\n    wrap:\n    canonical: '1'\n",
         "wrap=- canonical=on footnotes=- widths=-"},
    };
    for (const Case& c : cases) {
        // Adds the case name to failures, including those recorded inside FrontMatter and
        // describe(), which do not know the case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(options_of(c.yaml), c.expected);
    }
}

// Each value is tested alone, so a rejected spelling leaves nothing set and the result is "none".
// Spellings are case-sensitive, and zero is rejected as a wrap width but means off for canonical.
// Quotes are removed and the spaces inside them trimmed before the comparison, so "' false '"
// counts as false.
TEST(FrontMatterEditorOptions, AcceptsOnlyTheListedSpellings) {
    struct Value {
        const char* key;
        const char* value;
        const char* expected;
    };
    // The word preserve has opposite effects on two keys: it turns widths on here, while in the
    // test above it turns footnotes off. The spelling table_widths, with an underscore, is an
    // unknown key and is passed over.
    const std::vector<Value> values = {
        {"wrap", "none", "wrap=none canonical=- footnotes=- widths=-"},
        {"wrap", "paragraph", "wrap=paragraph canonical=- footnotes=- widths=-"},
        {"wrap", "\"72\"", "wrap=72 canonical=- footnotes=- widths=-"},
        {"wrap", "sentence:0", "none"},
        {"wrap", "0", "none"},
        {"wrap", "Sentence", "none"},
        {"wrap", "''", "none"},
        {"canonical", "True", "none"},
        {"canonical", "on", "none"},
        {"canonical", "\"yes\"", "wrap=- canonical=on footnotes=- widths=-"},
        {"canonical", "' false '", "wrap=- canonical=off footnotes=- widths=-"},
        {"canonical", "0", "wrap=- canonical=off footnotes=- widths=-"},
        {"footnotes", "wrap", "wrap=- canonical=- footnotes=on widths=-"},
        {"footnotes", "format", "wrap=- canonical=- footnotes=on widths=-"},
        {"footnotes", "1", "wrap=- canonical=- footnotes=on widths=-"},
        {"footnotes", "none", "wrap=- canonical=- footnotes=off widths=-"},
        {"footnotes", "no", "wrap=- canonical=- footnotes=off widths=-"},
        {"footnotes", "maybe", "none"},
        {"table-widths", "preserve", "wrap=- canonical=- footnotes=- widths=on"},
        {"table-widths", "fit", "wrap=- canonical=- footnotes=- widths=off"},
        {"table-widths", "yes", "none"},
        {"table_widths", "preserve", "none"},
    };
    for (const Value& v : values) {
        SCOPED_TRACE(std::string(v.key) + ": " + v.value);
        // Builds a complete front matter around the pair. The four spaces put the key below
        // markdown, and the value is inserted unquoted, so any quotes in the table reach the YAML
        // parser.
        EXPECT_EQ(options_of("editor_options:\n  markdown:\n    " + std::string(v.key) + ": " +
                             v.value + "\n"),
                  v.expected);
    }
}

// Flow mappings are a separate notation for the same data, so the path, the option keys and even
// the root are each tried in it. The rules stay the same: the later of two wrap keys gives 61, and
// a list as a value is passed over without losing the footnotes setting beside it.
TEST(FrontMatterEditorOptions, FlowStyleReadsLikeBlockStyle) {
    const std::vector<Case> cases = {
        {"flow options", "editor_options:\n  markdown: {wrap: 66, canonical: 'yes'}\n",
         "wrap=66 canonical=on footnotes=- widths=-"},
        {"flow path", "editor_options: {markdown: {wrap: sentence}}\n",
         "wrap=sentence canonical=- footnotes=- widths=-"},
        {"flow root", "{title: x, editor: {markdown: {table-widths: preserve}}}\n",
         "wrap=- canonical=- footnotes=- widths=on"},
        {"flow, later key wins", "editor_options: {markdown: {wrap: 60, wrap: 61}}\n",
         "wrap=61 canonical=- footnotes=- widths=-"},
        {"flow, quoted key", "editor_options: {\"markdown\": {'wrap': none}}\n",
         "wrap=none canonical=- footnotes=- widths=-"},
        {"flow, non-scalar value passed over",
         "editor_options: {markdown: {wrap: [1], footnotes: format}}\n",
         "wrap=- canonical=- footnotes=on widths=-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(options_of(c.yaml), c.expected);
    }
}

// Both texts define a wrap of 40 behind an anchor. If an alias were followed, 40 would appear in
// the result, so its absence is the point of each case.
TEST(FrontMatterEditorOptions, AliasesAreNotFollowed) {
    const std::vector<Case> cases = {
        // An alias for editor_options: the first walk reaches no node.
        {"alias as editor_options",
         "base: &b\n  markdown:\n    wrap: 40\neditor_options: *b\n"
         "editor:\n  markdown:\n    wrap: 50\n",
         "wrap=50 canonical=- footnotes=- widths=-"},
        // An alias for markdown ends both walks.
        {"alias as markdown", "base: &b\n  wrap: 40\neditor_options:\n  markdown: *b\n", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(options_of(c.yaml), c.expected);
    }
}

TEST(FrontMatterEditorOptions, NoOptionsWithoutAModel) {
    EXPECT_EQ(options_of(""), "none");
    // YAML outside the supported subset is written as read and has no model.
    const FrontMatter opaque("a:\n  &x\n  b: 1\n");
    // Confirms that there really is no model, so that the "none" below comes from its absence and
    // not from a model without options.
    EXPECT_FALSE(opaque.document.yaml.has_value());
    EXPECT_EQ(describe(front_matter_editor_options(opaque.source, opaque.document)), "none");
}

// Calls the reader for a single path directly. When the path leads to a scalar the reader returns
// an options object with nothing set; when the path leads nowhere it returns no object.
// front_matter_editor_options gives "none" for this same YAML, so the difference is visible only
// at this level.
TEST(FrontMatterEditorOptions, AnOptionsNodeThatIsNoMappingSetsNothing) {
    const FrontMatter front_matter("editor_options:\n  markdown: 80\n");
    // The model is dereferenced below, so the test must stop here if it is missing.
    ASSERT_TRUE(front_matter.document.yaml.has_value());
    const std::array<std::string_view, 2> path{"editor_options", "markdown"};
    const auto options =
        read_editor_options(front_matter.source, *front_matter.document.yaml, path);
    EXPECT_EQ(describe(options), "wrap=- canonical=- footnotes=- widths=-");
    // The YAML has no editor key, so the walk fails at its first step.
    const std::array<std::string_view, 2> missing{"editor", "markdown"};
    EXPECT_FALSE(read_editor_options(front_matter.source, *front_matter.document.yaml, missing));
}

// The list holds one item for each form a value can take. The text is taken as written:
// surrounding spaces and one pair of quotes go, but escapes and doubled quotes stay undecoded.
TEST(FrontMatterEditorOptions, ScalarText) {
    const FrontMatter front_matter("- plain\n- '  single  '\n- '\"x\"'\n- \"\\t\"\n- \"\"\n"
                                   "- [x]\n- 'it''s'\n");
    ASSERT_TRUE(front_matter.document.yaml.has_value());
    const YamlModel& model = *front_matter.document.yaml;
    // Node numbers start at 1, hence the subtraction before indexing. The value numbers of the
    // items are passed to yaml_node_text unchanged, because it takes the same numbering.
    const YamlNode& root = model.nodes[model.documents.at(0).root - 1];
    const auto& items = yaml_block_sequence(root).items;
    // Must be fatal, as the checks below index the items up to 6.
    ASSERT_EQ(items.size(), 7U);
    // The spans in the model point into the host text with its "---" lines, so the full text is
    // needed here and not the YAML alone.
    const std::string_view text = front_matter.source.text;
    auto item_text = [&](std::size_t i) {
        return yaml_node_text(text, model.nodes, items[i].value);
    };
    EXPECT_EQ(item_text(0), "plain");
    EXPECT_EQ(item_text(1), "single"); // trimmed again inside the quotes
    EXPECT_EQ(item_text(2), "\"x\"");  // one pair of quotes only
    EXPECT_EQ(item_text(3), "\\t");    // no escape is decoded
    // An empty scalar gives an empty text, which is different from the missing result for the list
    // in the next check.
    EXPECT_EQ(item_text(4), "");
    EXPECT_FALSE(item_text(5).has_value());
    EXPECT_EQ(item_text(6), "it''s");
    // The number 0 stands for no node, so it gives no text.
    EXPECT_FALSE(yaml_node_text(text, model.nodes, 0).has_value());
}

// The options reach the blocks after the front matter as a from-here
// directive does, and none of the other settings of the current state move.
TEST(FrontMatterEditorOptions, DirectiveRefinesTheFollowingState) {
    // Works on the tracker directly, without parsing any text, so the starting state is known
    // exactly and each setting can be compared.
    Document document = new_document(DocumentKind::Markdown, 0, 0);
    DirectiveState start = initial_directive_state();
    // A pair that the options do not mention, present so that the test can show it survives the
    // directive.
    start.delimiters.push_back(DelimiterPair{"{{", "}}"});
    // The tracker gets a clone, so start keeps its delimiters for the comparison at the end.
    DirectiveTracker tracker = new_directive_tracker(clone_directive_state(start));
    EditorOptions options;
    options.wrap = WrapMode{WrapKind::Column, 60};
    options.canonical = TriState::Yes;
    // The directive has to be pushed before a state is requested, because it affects only the
    // targets that follow.
    EXPECT_FALSE(push_directive(tracker, document, editor_options_directive(options), true));
    const DirectiveState& state =
        document.states[directive_state_for_target(tracker, document, DirectiveTargetKind::Block)];
    ASSERT_TRUE(state.wrap.has_value());
    EXPECT_EQ(state.wrap->width, 60U);
    EXPECT_EQ(state.canonical, TriState::Yes);
    // The options leave markdown and skip unset, and an unset field must not overwrite the current
    // value, so both still read No.
    EXPECT_EQ(state.markdown, TriState::No);
    EXPECT_EQ(state.skip, TriState::No);
    EXPECT_EQ(state.delimiters, start.delimiters);
    // And the one after that too: the scope is the rest of the region.
    const DirectiveState& next =
        document.states[directive_state_for_target(tracker, document, DirectiveTargetKind::Block)];
    EXPECT_EQ(next.canonical, TriState::Yes);
}

} // namespace
} // namespace core_markdown_editor_options_test
} // namespace tovrin

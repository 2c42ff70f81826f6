// The planner decides line fits from inline widths; the writers then write
// the node. If the two disagree, a line the planner said fits overflows, or
// a rendering the planner promised is refused (an internal error). The
// property checked here over real files and generated ones: every node
// planned inline or compact renders to exactly its measured width in
// characters, every node with a measured flow-item width renders inside a
// flow collection to exactly that width, and every collection planned
// expanded or as a table is written so.
#include "core/utf8.h"
#include "core/yaml/plan/render_plan.h"
#include "core/yaml/plan/widths.h"
#include "core/yaml/region.h"
#include "core/yaml/write/emit_context.h"
#include "core/yaml/write/flow_render.h"
#include "core/yaml/write/yaml_table.h"
#include "support/yaml_markdown_mode.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_inline_width_property_test {
namespace {

// How many renderings of each kind were checked.
struct Checked {
    // Both single-line styles add to this counter. A node counted here can also be counted in
    // `flow_items`, because that check runs separately for the same node.
    std::size_t inline_or_compact = 0;
    std::size_t flow_items = 0;
    std::size_t expanded = 0;
    std::size_t tables = 0;
};

// Checks every node of the planned text, adding a failure naming `label` for
// each mismatch.
void check_rendered_widths(const std::string& text, const std::string& label, FormatOptions options,
                           Checked& checked) {
    // The emit context below keeps pointers to the source and to the planned document, so both
    // must stay alive until the loop ends.
    const Source source = source_from_text(text);
    Expected<Document, Diagnostic> planned =
        format_yaml_region(source, 0, source.text.size(), options, default_config(),
                           testing::with_markdown(kYamlModeStandard));
    // A text that cannot be planned, has no YAML model or is marked to be skipped returns without
    // a failure and without adding to `checked`. The generated test therefore needs lower bounds
    // on the counters; without them, refusing all texts would pass.
    if (!planned || !planned->yaml || planned->skip) {
        return;
    }
    Document& document = *planned;
    YamlEmitContext context{options, &source, &document, &*document.yaml, nullptr};
    // The measuring context is derived from the context the writers get, so both sides of the
    // comparison start from the same options and document.
    const YamlMeasureContext measure = measure_context_of(context);
    const std::size_t count = document.yaml->nodes.size();
    // Node indices start at 1 and the vector at 0, so index 1 is stored in `nodes[0]`. The
    // measuring and writing calls take the 1-based index.
    for (std::uint32_t index = 1; index <= count; ++index) {
        const YamlNode& node = document.yaml->nodes[index - 1];
        const RenderPlan plan = node.plan;
        std::string output;
        if (plan_is_rendered(plan, RenderStyle::InlineFlow)) {
            // The inline form is measured and written as a value outside a flow collection, hence
            // the `false`. The flow-item check further down passes `true` and compares against a
            // different width.
            const std::optional<std::uint64_t> width = value_width_cached(measure, index);
            const bool written = render_node_inline(output, context, index, false);
            ++checked.inline_or_compact;
            // The order of the conditions matters: `*width` is read after `width` is known to hold
            // a value. Characters are counted, not bytes, so `é` counts as 1 although it takes two
            // bytes.
            EXPECT_TRUE(written && width && count_utf8_chars(output) == *width)
                << label << ": node " << index << " planned inline, measured "
                << (width ? std::to_string(*width) : "none") << ", written \"" << output << "\"";
        } else if (plan_is_rendered(plan, RenderStyle::Compact)) {
            // Compact collections have their own measure and their own writer, so this branch must
            // not be merged with the inline one.
            const std::optional<std::uint64_t> width = collection_inline_width(measure, index);
            const bool written = render_compact_collection(output, context, index);
            ++checked.inline_or_compact;
            EXPECT_TRUE(written && width && count_utf8_chars(output) == *width)
                << label << ": node " << index << " planned compact, measured "
                << (width ? std::to_string(*width) : "none") << ", written \"" << output << "\"";
        }
        // Plans that promise a rendering the writer must not refuse.
        if (plan_is_rendered(plan, RenderStyle::ExpandedFlow)) {
            // There is no single width to compare for a rendering spread over lines, so the check
            // is that the writer accepts the node.
            ++checked.expanded;
            EXPECT_TRUE(
                try_expand_flow_collection(output, context, index, 0, "\n", options, std::nullopt))
                << label << ": node " << index << " planned expanded";
        } else if (plan_is_rendered(plan, RenderStyle::Table)) {
            // The table form comes from the state the node refers to, not from its plan:
            // `TriState::Yes` selects the compact form, and the other values select the ordinary
            // one.
            const TriState table = document.states[node.state].table;
            ++checked.tables;
            EXPECT_TRUE(
                emit_yaml_table(output, context, index, 0,
                                table == TriState::Yes ? kYamlCompactTableForm : kYamlTableForm))
                << label << ": node " << index << " planned as a table";
        }
        // Both sentinels mean that there is no width to compare, so they must be excluded before
        // the value is used as a number.
        const std::uint32_t cached = document.yaml->nodes[index - 1].flow_item_width;
        if (cached != YAML_WIDTH_CACHE_EMPTY && cached != YAML_WIDTH_CACHE_NONE) {
            // The branches above may have written to `output`; without clearing it, their
            // characters would be counted as part of the flow item.
            output.clear();
            const bool written = render_node_inline(output, context, index, true);
            ++checked.flow_items;
            EXPECT_TRUE(written && count_utf8_chars(output) == cached)
                << label << ": node " << index << " measured " << cached
                << " inside a flow collection, written \"" << output << "\"";
        }
    }
}

FormatOptions options_with(std::uint64_t line_width, bool compact) {
    FormatOptions options;
    options.line_width = line_width;
    options.compact = compact;
    return options;
}

// A random YAML text: block mappings and sequences holding flow collections
// and scalars of every style the writers normalise.
class YamlGenerator {
public:
    explicit YamlGenerator(std::uint32_t seed) : random_(seed) {}

    std::string document() {
        std::string text;
        block_mapping(text, 0, 0);
        return text;
    }

private:
    // `n` must be at least 1: with 0, `n - 1` wraps to the largest `std::size_t` and the result
    // would index far past a table. The engine's sequence is fixed by the C++ standard but the
    // distribution's mapping is not, so a seed may give another text with another standard
    // library.
    std::size_t pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

    std::string scalar() {
        // Several entries sit on the edge of a YAML rule. `'42'` would become a number without its
        // quotes, `a#b` has no comment because no space precedes the `#`, `-x` and `?y` are plain
        // because no space follows the indicator, and `a [b]` is plain in block context while its
        // brackets have meaning inside a flow collection.
        static const char* const kScalars[] = {
            "a",        "plain text", "True",       "NULL",           "~",          "false",
            "42",       "0x1F",       "1.5",        "'single'",       "'it''s'",    "\"double\"",
            "\"a,b\"",  "'a: b'",     "\"tab\\t\"", "\"caf\\u00e9\"", "'42'",       "\"\\x01\"",
            "a#b",      "é",          "!!str 42",   "!!int '7'",      "!!bool Yes", "!!bool TRUE",
            "!!null ~", "!!float .5", "*ref",       "'\"q\"'",        "\"'\"",      "x:y",
            "-x",       "?y",         "!t tagged",  "&an value",      "a [b]",      "a {b}",
        };
        return kScalars[pick(std::size(kScalars))];
    }

    // Nesting stops at depth 2, so a call with depth 0 yields at most three levels of collections.
    // A tag, if drawn, comes before the anchor, as in `!!map &f {k0: a}`.
    std::string flow(std::size_t depth) {
        const bool mapping = pick(2) == 0;
        std::string text = pick(8) == 0 ? (mapping ? "!!map " : "!!seq ") : "";
        if (pick(10) == 0) {
            text += "&f ";
        }
        text += mapping ? "{" : "[";
        // The count runs from 0 to 3, so empty `{}` and `[]` occur too.
        const std::size_t count = pick(4);
        for (std::size_t i = 0; i < count; ++i) {
            // The second separator puts the space before the comma and none after it, as in `[a
            // ,b]`, so that the source spacing differs from the usual form.
            text += i == 0 ? "" : (pick(2) == 0 ? ", " : " ,");
            const std::string value = depth < 2 && pick(4) == 0 ? flow(depth + 1) : scalar();
            if (mapping) {
                // Numbering the keys by position keeps them distinct within one mapping.
                text += "k" + std::to_string(i) + ": " + value;
            } else {
                text += value;
            }
        }
        text += mapping ? "}" : "]";
        return text;
    }

    std::string value(std::size_t depth) { return pick(3) == 0 ? flow(depth) : scalar(); }

    // At least one entry is written, so a key that announces a nested mapping is always followed
    // by one. At depth 3 the shape is fixed to an inline value, which ends the recursion.
    void block_mapping(std::string& text, std::size_t indent, std::size_t depth) {
        const std::size_t count = 1 + pick(4);
        for (std::size_t i = 0; i < count; ++i) {
            text += std::string(indent, ' ') + "key" + std::to_string(i) + ":";
            const std::size_t shape = depth < 3 ? pick(4) : 3;
            if (shape == 0) {
                text += "\n";
                block_mapping(text, indent + 2 + pick(2) * 2, depth + 1);
            } else if (shape == 1) {
                text += "\n";
                // The extra indent may be 0, because YAML lets a sequence start in the same column
                // as its parent key.
                block_sequence(text, indent + pick(2) * 2, depth + 1);
            } else {
                text += " " + value(0) + (pick(6) == 0 ? " # note" : "") + "\n";
            }
        }
    }

    void block_sequence(std::string& text, std::size_t indent, std::size_t depth) {
        // The directive comment takes the indent of the items, so it stands directly above the
        // first one.
        if (pick(5) == 0) {
            text += std::string(indent, ' ') +
                    (pick(2) == 0 ? "# fmt: table\n" : "# fmt: compact table\n");
        }
        const std::size_t count = 1 + pick(4);
        for (std::size_t i = 0; i < count; ++i) {
            // These rows share the keys `a` and `bb`, so a sequence that draws several of them has
            // uniform rows.
            if (pick(4) == 0) {
                text +=
                    std::string(indent, ' ') + "- {a: " + scalar() + ", bb: " + scalar() + "}\n";
            } else if (depth < 3 && pick(4) == 0) {
                text += std::string(indent, ' ') + "- k: " + value(0) + "\n";
                // The second key is indented by two more columns to line up with `k` after the `-
                // `; otherwise it would not belong to the same item.
                text += std::string(indent + 2, ' ') + "j: " + value(0) + "\n";
            } else {
                text += std::string(indent, ' ') + "- " + value(0) + "\n";
            }
        }
    }

    std::mt19937 random_;
};

TEST(InlineWidthProperty, GeneratedModelsRenderAtTheirMeasuredWidth) {
    Checked checked;
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        YamlGenerator generator(seed);
        const std::string text = generator.document();
        // The label carries the whole text, so a failure can be reproduced without running the
        // generator again.
        const std::string label = "seed " + std::to_string(seed) + ":\n" + text;
        check_rendered_widths(text, label, options_with(80, seed % 2 == 0), checked);
        // At 24 columns far fewer collections fit on a line than at 80, which drives the same text
        // towards the expanded renderings.
        check_rendered_widths(text, label, options_with(24, true), checked);
    }
    // The generator must reach every kind of rendering.
    EXPECT_GT(checked.inline_or_compact, 500U);
    // The counters add up over all seeds and both option sets. A change to the generator or the
    // planner that makes a kind of rendering rare fails here instead of leaving its checks idle.
    EXPECT_GT(checked.flow_items, 2000U);
    EXPECT_GT(checked.expanded, 100U);
    EXPECT_GT(checked.tables, 20U);
}

TEST(InlineWidthProperty, CorpusFilesRenderAtTheirMeasuredWidth) {
    const char* configured = std::getenv("TOVRIN_CORPUS");
    std::filesystem::path root = configured ? configured : "/tmp/tovrin-corpus";
    // A `yaml` subdirectory is preferred when there is one; otherwise the root itself is searched.
    if (std::filesystem::is_directory(root / "yaml")) {
        root /= "yaml";
    }
    std::error_code error;
    // The corpus is optional: a missing directory skips the test instead of failing it.
    if (!std::filesystem::is_directory(root, error)) {
        GTEST_SKIP() << "no YAML corpus at " << root;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".yaml" || extension == ".yml")) {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no specified order, so sorting makes the order of checks and
    // failures repeatable.
    std::sort(files.begin(), files.end());
    Checked checked;
    for (const std::filesystem::path& file : files) {
        // Binary mode keeps line endings as stored, so CRLF files reach the planner unchanged.
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string text = bytes.str();
        // Widths are counted in UTF-8 characters, so a file that is not valid UTF-8 has nothing to
        // compare and is passed over.
        if (!is_valid_utf8(text)) {
            continue;
        }
        check_rendered_widths(text, file.string(), options_with(80, true), checked);
    }
}

} // namespace
} // namespace core_yaml_inline_width_property_test
} // namespace tovrin

#include "config/discovery.h"
#include "core/document_kind.h"
#include "core/options.h"
#include "json_to_yaml/json5_root_parts.h"
#include "json_to_yaml/json5_to_yaml.h"
#include "json_to_yaml/json_to_yaml.h"
#include "json_to_yaml/root_item_batches.h"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace json_to_yaml_root_item_batches_test {
namespace {

// Root items of many shapes: strings with line feeds (block scalars), long
// strings and words, nested and empty collections, keys that need quotes or
// are too long for an implicit key, numbers as written, text outside ASCII,
// words YAML readers type, template-like text.
std::string varied_item(int i) {
    const std::string n = std::to_string(i);
    switch (i % 9) {
    case 0:
        return "{\"id\": " + n + ", \"body\": \"line one\\nline two " + n + "\\n\"}";
    case 1:
        return "[" + n + ", 1E+2, -0, 0.50, true, null, [], {}, \"no\", \"\"]";
    case 2:
        return "{\"a b\": {\"c\": [{\"d\": \"" + std::string(120, 'x') + "\"}]}, \"y\": \"n\"}";
    case 3:
        return "\"na\u00efve \\t " + n + "\"";
    case 4:
        return "{\"words\": \"" + std::string(30, 'w') + " " + std::string(30, 'v') + " " +
               std::string(30, 'u') + "\", \"k\": \"{{ name }}\"}";
    case 5:
        return "{\"" + std::string(1100, 'k') + n + "\": [1, {\"x\": null}]}";
    case 6:
        return "[[\"- a\", \"# b\", \"c: d\"], {\"\": \"\", \"on\": \"off\"}]";
    case 7:
        return "{\"short\": 1, \"list\": [\"" + std::string(70, 'z') + "\", 2]}";
    default:
        return "{}";
    }
}

std::string root_array(int item_count) {
    std::string text = "[\n";
    for (int i = 0; i < item_count; ++i) {
        text += "  " + varied_item(i) + (i + 1 < item_count ? ",\n" : "\n");
    }
    return text + "]\n";
}

std::string root_object(int member_count) {
    std::string text = "{";
    for (int i = 0; i < member_count; ++i) {
        text += "\"key " + std::to_string(i) + "\": " + varied_item(i) +
                (i + 1 < member_count ? ", " : "");
    }
    return text + "}";
}

const std::filesystem::path kPath = "data.json";

// Wrapper objects around long members, as GeoJSON, lock files and API
// exports have: members read in parts, with small members around them.
std::string wrapper_object(int item_count) {
    std::string list;
    std::string members;
    for (int i = 0; i < item_count; ++i) {
        list += (i > 0 ? ", " : "") + varied_item(i);
        members += (i > 0 ? ", \"" : "\"") + std::string(i % 4 == 0 ? "tovrin-part-mark" : "id") +
                   std::to_string(i) + "\": " + varied_item(i + 3);
    }
    return "{\"type\": \"FeatureCollection\", \"features\": [" + list +
           "], \"count\": 3, \"index\": {" + members + "}, \"last\": [" + list +
           "], \"after\": {\"done\": true}}";
}

// The same long members nested in wrappers of their own, beside small
// members at every level: each level read in parts.
std::string nested_wrappers(int item_count) {
    return "{\"meta\": {\"v\": 1}, \"data\": {\"x\": 1, \"inner\": {\"deep\": " +
           wrapper_object(item_count) +
           "}, \"y\": [2], \"also\": " + wrapper_object(item_count / 2) + "}, \"z\": 3}";
}

YamlTextFormatter yaml_formatter(const FormatOptions& options) {
    const std::filesystem::path path = kPath;
    auto config = resolve_config_for_path(path, std::nullopt);
    EXPECT_TRUE(config.has_value());
    config->template_delimiters.clear();
    FormatOptions yaml_options = options;
    yaml_options.skip_embedded_formatters = true;
    return [path, yaml_options, resolved = *config](std::string yaml) {
        return format_document(path, std::move(yaml), DocumentKind::Yaml, yaml_options, resolved,
                               RunOptions{});
    };
}

// The document formatted whole, as the output always was.
std::string formatted_whole(std::string_view text, const YamlTextFormatter& format_yaml) {
    auto tree = parse_json_value(text, 0);
    EXPECT_TRUE(tree.has_value());
    std::string yaml;
    write_json_flow(yaml, *tree);
    yaml += '\n';
    auto formatted = format_yaml(std::move(yaml));
    EXPECT_TRUE(formatted.has_value());
    return formatted ? formatted->output : std::string();
}

std::vector<FormatOptions> option_sets() {
    FormatOptions compact;
    compact.compact = true;
    FormatOptions narrow;
    narrow.line_width = 40;
    narrow.indent_width = 4;
    return {FormatOptions{}, compact, narrow};
}

TEST(RootItemsApart, RunsOfItemsFormatAsTheWholeDocument) {
    for (const FormatOptions& options : option_sets()) {
        const YamlTextFormatter format_yaml = yaml_formatter(options);
        for (const std::string& text :
             {root_array(200), root_object(200), wrapper_object(120), wrapper_object(4),
              nested_wrappers(120), nested_wrappers(4),
              // Wrappers as elements of a root array, among other items.
              "[" + wrapper_object(120) + "]",
              "[1, " + wrapper_object(120) + ", [" + wrapper_object(30) +
                  "], {\"layer\": " + wrapper_object(60) + ", \"n\": 2}, {\"z\": 3}]"}) {
            for (const std::size_t run_bytes : {std::size_t{300}, text.size() / 5}) {
                auto apart = format_json_root_items_apart(kPath, text, JsonDialect::Strict,
                                                          format_yaml, run_bytes);
                ASSERT_TRUE(apart.has_value());
                ASSERT_TRUE(apart->has_value())
                    << text.substr(0, 40) << " in runs of " << run_bytes;
                EXPECT_EQ(**apart, formatted_whole(text, format_yaml));
            }
        }
    }
}

TEST(RootItemsApart, LeavesToTheWholeConversionWhatRunsCannotShow) {
    const YamlTextFormatter format_yaml = yaml_formatter(FormatOptions{});
    const std::string items = root_array(100);
    FormatOptions wide;
    wide.line_width = 1000000;
    const std::vector<std::pair<std::string, JsonDialect>> whole_cases = {
        {"[1, 2]", JsonDialect::Strict},                             // too short
        {"\"" + std::string(5000, 'x') + "\"", JsonDialect::Strict}, // a root scalar
        {"// note\n" + items, JsonDialect::Jsonc},                   // a comment
    };
    for (const auto& [text, dialect] : whole_cases) {
        auto apart = format_json_root_items_apart(kPath, text, dialect, format_yaml, 300);
        ASSERT_TRUE(apart.has_value());
        EXPECT_FALSE(apart->has_value()) << text.substr(0, 40);
    }
    // A fault of JSON, or of JSONC without comments, is the whole
    // conversion's error, with the path.
    for (const std::string& faulty :
         {items.substr(0, items.size() - 3), items + "[]", items.substr(0, 900) + "]"}) {
        for (const JsonDialect dialect : {JsonDialect::Strict, JsonDialect::Jsonc}) {
            auto apart = format_json_root_items_apart(kPath, faulty, dialect, format_yaml, 300);
            ASSERT_FALSE(apart.has_value());
            std::optional<Diagnostic> whole;
            if (dialect == JsonDialect::Strict) {
                auto tree = parse_json_value(faulty, 0);
                whole = tree ? std::nullopt : std::optional(tree.error());
            } else {
                auto yaml = read_jsonc_text(faulty);
                whole = yaml ? std::nullopt : std::optional(yaml.error());
            }
            ASSERT_TRUE(whole.has_value());
            EXPECT_EQ(apart.error().message, whole->message);
            EXPECT_EQ(apart.error().line, whole->line);
            EXPECT_EQ(apart.error().column, whole->column);
            EXPECT_EQ(apart.error().path, kPath);
        }
    }
    // Runs that fit on one line: the whole might too.
    for (const std::string& text : {items, wrapper_object(120)}) {
        auto on_one_line = format_json_root_items_apart(kPath, text, JsonDialect::Strict,
                                                        yaml_formatter(wide), 300);
        ASSERT_TRUE(on_one_line.has_value());
        EXPECT_FALSE(on_one_line->has_value());
    }
    // JSONC without comments, trailing commas included, takes the runs.
    auto jsonc = format_json_root_items_apart(kPath, items.substr(0, items.size() - 3) + ",\n]\n",
                                              JsonDialect::Jsonc, format_yaml, 300);
    ASSERT_TRUE(jsonc.has_value());
    ASSERT_TRUE(jsonc->has_value());
    EXPECT_EQ(**jsonc, formatted_whole(items, format_yaml));
}

// JSON5 of many shapes in its flow form: the items above with numbers and
// keys only JSON5 has.
std::string json5_root(bool object, int item_count) {
    std::string text = object ? "{" : "[";
    for (int i = 0; i < item_count; ++i) {
        text += i > 0 ? ",\n" : "\n";
        if (object) {
            text +=
                (i % 2 == 0 ? "key" : "'k e y ") + std::to_string(i) + (i % 2 == 0 ? ": " : "': ");
        }
        text += i % 3 == 0 ? "{hex: 0x1F, inf: -Infinity, nan: NaN, plus: +.5, s: 'it\\'s'}"
                           : varied_item(i);
    }
    return text + (object ? ",\n}\n" : ",\n]\n");
}

TEST(RootItemsApart, RunsOfJson5FlowTextFormatAsTheWhole) {
    for (const FormatOptions& options : option_sets()) {
        const YamlTextFormatter format_yaml = yaml_formatter(options);
        for (const bool object : {false, true}) {
            const std::string text = json5_root(object, 150);
            std::vector<std::size_t> item_ends;
            auto flow = read_json5_text(text, &item_ends);
            ASSERT_TRUE(flow.has_value());
            ASSERT_EQ(item_ends.size(), 150U);
            auto whole = format_yaml(*flow);
            ASSERT_TRUE(whole.has_value());
            for (const std::size_t run_bytes : {std::size_t{300}, flow->size() / 5}) {
                auto apart = format_flow_root_items_apart(*flow, item_ends, format_yaml, run_bytes);
                ASSERT_TRUE(apart.has_value());
                ASSERT_TRUE(apart->has_value()) << "runs of " << run_bytes;
                EXPECT_EQ(**apart, whole->output);
            }
        }
    }
    // Too short, no items, or runs that stay on one line: left whole.
    const YamlTextFormatter format_yaml = yaml_formatter(FormatOptions{});
    FormatOptions wide;
    wide.line_width = 1000000;
    std::vector<std::size_t> item_ends;
    auto flow = read_json5_text(json5_root(false, 150), &item_ends);
    ASSERT_TRUE(flow.has_value());
    for (const auto& [ends, formatter, run_bytes] :
         {std::tuple{item_ends, format_yaml, flow->size()},
          std::tuple{std::vector<std::size_t>{}, format_yaml, std::size_t{300}},
          std::tuple{item_ends, yaml_formatter(wide), std::size_t{300}}}) {
        auto apart = format_flow_root_items_apart(*flow, ends, formatter, run_bytes);
        ASSERT_TRUE(apart.has_value());
        EXPECT_FALSE(apart->has_value());
    }
}

// JSON5 wrappers read in parts, with and without comments: a list under two
// keys and an object under one; a long member with members of its wrappers
// before or after it, at one to three levels, keys quoted or holding
// brackets. The runs of their members, cut where the parts were, format as
// the whole text does, none left to the whole.
TEST(RootItemsApart, RunsOfJson5NestedMembersFormatAsTheWhole) {
    const std::string list = json5_root(false, 120);
    const std::string members = json5_root(true, 120);
    for (const std::string& wrappers : {
             "{kind: 1, layer: {features: " + list + "}, index: {by_id: " + members + "}}\n",
             "{a: {x: 1, y: 'two', b: " + list + "}}\n",
             "{a: {b: " + list + ", z: [1, 2], w: {q: 1}}, c: 4}\n",
             "{p: 1, a: {x: {}, y: [], b: " + members + ", z: 3}}\n",
             "{p: 1, a: {x: 1, b: {y: 2, c: " + list + ", t: 9}, u: 8}, v: 7}\n",
             "{'a b': {\"x:y\": 1, 'c{d': " + list + ", '}': 2}}\n",
             "{a: {x: 1, b: " + list + "}, c: {y: 2, d: " + members + "}}\n",
             // Two long members in one wrapper, at one level or two.
             "{w: {a: " + list + ", q: 1, b: " + members + ", r: [2]}}\n",
             "{w: {v: {a: " + list + "}, 'b]': " + list + "}, z: 1}\n",
             // Wrappers as elements of a root array.
             "[{features: " + list + "}]\n",
             "[1, {x: 1, f: {g: " + list + ", h: 2}, y: " + members + "}, [3], {z: 4}]\n",
         }) {
        for (const bool commented : {false, true}) {
            // A comment also ends the outermost wrapper.
            std::string text = wrappers;
            if (commented) {
                text.insert(text.rfind('}'), " // end\n");
                text.insert(0, "// wrappers\n");
            }
            auto whole_yaml = read_json5_text(text);
            ASSERT_TRUE(whole_yaml.has_value());
            auto parts = read_json5_text_in_parts(text, 2000);
            ASSERT_TRUE(parts.has_value());
            ASSERT_GT(parts->member_cuts.size(), 2U);
            EXPECT_EQ(parts->yaml, *whole_yaml);
            for (const FormatOptions& options : option_sets()) {
                const YamlTextFormatter format_yaml = yaml_formatter(options);
                auto whole = format_yaml(*whole_yaml);
                ASSERT_TRUE(whole.has_value());
                if (commented) {
                    auto apart = format_block_root_items_apart(
                        parts->yaml, parts->item_starts, format_yaml, 2000, parts->member_cuts);
                    ASSERT_TRUE(apart.has_value()) << text.substr(0, 40);
                    EXPECT_EQ(*apart, whole->output);
                } else {
                    auto apart = format_flow_root_items_apart(
                        parts->yaml, parts->item_ends, format_yaml, 2000, parts->member_cuts);
                    ASSERT_TRUE(apart.has_value());
                    ASSERT_TRUE(apart->has_value()) << text.substr(0, 40);
                    EXPECT_EQ(**apart, whole->output) << text.substr(0, 40);
                }
            }
        }
    }
}

// A root of varied items with comments around and inside them: before the
// root and after it, after its bracket, above items, at keys, after values,
// at the end of lines and after a trailing comma; JSON5 items of its own
// kinds when json5 is set.
std::string commented_root(bool object, int item_count, bool json5) {
    std::string text = std::string("// before the root\n") + (object ? "{" : "[") + " /* open */";
    for (int i = 0; i < item_count; ++i) {
        const std::string n = std::to_string(i);
        text += i > 0 ? "," : "";
        text += i % 4 == 0 ? "\n  // item " + n + "\n  " : "\n  ";
        if (object) {
            text += json5 && i % 2 == 0 ? "key" + n : "\"key " + n + "\"";
            text += i % 5 == 0 ? " /* at key */: " : ": ";
        }
        text += json5 && i % 3 == 0 ? "{hex: 0x1F, /* in */ inf: -Infinity, s: 'it\\'s',}"
                                    : varied_item(i);
        text += i % 3 == 1 ? " /* after " + n + " */" : "";
        text += i % 7 == 2 ? " // to the end of the line\n" : "";
    }
    return text + ", // after the last comma\n" + (object ? "}" : "]") + "\n// after the root\n";
}

// The block text of a commented root and where its items start.
std::string block_text(const std::string& text, bool json5, std::vector<std::size_t>& starts) {
    auto block = json5 ? read_json5_text(text, nullptr, &starts) : read_jsonc_text(text, &starts);
    EXPECT_TRUE(block.has_value()) << text.substr(0, 80);
    return block ? *block : std::string();
}

TEST(RootItemsApart, RunsOfBlockTextWithCommentsFormatAsTheWhole) {
    for (const FormatOptions& options : option_sets()) {
        const YamlTextFormatter format_yaml = yaml_formatter(options);
        for (const bool json5 : {false, true}) {
            for (const bool object : {false, true}) {
                std::vector<std::size_t> starts;
                const std::string block =
                    block_text(commented_root(object, 150, json5), json5, starts);
                ASSERT_EQ(starts.size(), 150U);
                auto whole = format_yaml(block);
                ASSERT_TRUE(whole.has_value());
                for (const std::size_t run_bytes : {std::size_t{300}, block.size() / 5}) {
                    auto apart =
                        format_block_root_items_apart(block, starts, format_yaml, run_bytes);
                    ASSERT_TRUE(apart.has_value())
                        << "JSON5 " << json5 << ", object " << object << ", runs of " << run_bytes;
                    EXPECT_EQ(*apart, whole->output);
                }
            }
        }
    }
}

// Commented JSONC whose long members sit inside wrapper members, with
// comments at every level: the members are read and written a part at a
// time, the block text the same as read whole, and its runs formatted
// under their members' keys come out as the whole does.
TEST(RootItemsApart, MembersOfCommentedWrappersFormatInRunsAsTheWhole) {
    const std::string text = "// head\n{\"meta\": {\"v\": 1}, /* before data */ \"data\": { // in\n"
                             "\"x\": 1, \"inner\": {\"deep\": " +
                             commented_root(false, 150, false) +
                             "}, \"also\" /* key */: " + commented_root(true, 80, false) +
                             " // after also\n}, \"z\": 3}\n// tail\n";
    std::vector<std::size_t> whole_starts;
    const std::string whole_block = block_text(text, false, whole_starts);
    const std::vector<FormatOptions> options = option_sets();
    for (std::size_t o = 0; o < options.size(); ++o) {
        const YamlTextFormatter format_yaml = yaml_formatter(options[o]);
        auto whole = format_yaml(whole_block);
        ASSERT_TRUE(whole.has_value());
        for (const std::size_t part_bytes : {std::size_t{300}, std::size_t{2000}}) {
            std::vector<std::size_t> starts;
            std::vector<RootMemberCut> cuts;
            auto block = read_jsonc_text(text, &starts, &cuts, part_bytes);
            ASSERT_TRUE(block.has_value());
            EXPECT_EQ(*block, whole_block);
            EXPECT_EQ(starts.size(), 3U);
            ASSERT_GT(cuts.size(), 4U);
            EXPECT_EQ(cuts.front().head, "data:\n  inner:\n    deep:\n");
            EXPECT_EQ(cuts.back().head,
                      part_bytes == 300 ? "data:\n  also:\n" : "data:\n  inner:\n    deep:\n");
            auto apart =
                format_block_root_items_apart(*block, starts, format_yaml, part_bytes, cuts);
            ASSERT_TRUE(apart.has_value()) << "option set " << o << ", parts of " << part_bytes;
            EXPECT_EQ(*apart, whole->output);
        }
    }
}

// The same inside an object element of a root array, whose "-" line opens
// the head of every run that goes on inside it, the element alone or among
// other items.
TEST(RootItemsApart, CommentedWrappersInARootArrayFormatInRunsAsTheWhole) {
    const std::string wrapper =
        "{\"x\": 1, /* list */ \"inner\": " + commented_root(false, 150, false) +
        ", \"y\": 2} // after it\n";
    for (const std::string& text :
         {"// head\n[" + wrapper + "]\n", "[1, /* el */ " + wrapper + ", {\"z\": 3}, {\"m\": " +
                                              commented_root(true, 80, false) + "}]\n"}) {
        std::vector<std::size_t> whole_starts;
        const std::string whole_block = block_text(text, false, whole_starts);
        for (const FormatOptions& options : option_sets()) {
            const YamlTextFormatter format_yaml = yaml_formatter(options);
            auto whole = format_yaml(whole_block);
            ASSERT_TRUE(whole.has_value());
            std::vector<std::size_t> starts;
            std::vector<RootMemberCut> cuts;
            auto block = read_jsonc_text(text, &starts, &cuts, 300);
            ASSERT_TRUE(block.has_value());
            EXPECT_EQ(*block, whole_block);
            ASSERT_GT(cuts.size(), 4U);
            EXPECT_EQ(cuts.front().head, "-\n  inner:\n");
            auto apart = format_block_root_items_apart(*block, starts, format_yaml, 300, cuts);
            ASSERT_TRUE(apart.has_value()) << text.substr(0, 20);
            EXPECT_EQ(*apart, whole->output);
        }
    }
}

TEST(RootItemsApart, LeavesBlockTextToTheWholeWhereARunCannotShowIt) {
    const YamlTextFormatter format_yaml = yaml_formatter(FormatOptions{});
    std::vector<std::size_t> starts;
    const std::string block = block_text(commented_root(false, 100, false), false, starts);
    ASSERT_TRUE(format_block_root_items_apart(block, starts, format_yaml, 300).has_value());
    // Too short, or no items.
    EXPECT_FALSE(format_block_root_items_apart(block, starts, format_yaml, block.size()));
    EXPECT_FALSE(format_block_root_items_apart(block, {}, format_yaml, 300));
    // A directive comment may reach across items.
    std::vector<std::size_t> directive_starts;
    const std::string directive =
        block_text("// fmt: off\n" + commented_root(false, 100, false), false, directive_starts);
    EXPECT_FALSE(format_block_root_items_apart(directive, directive_starts, format_yaml, 300));
    // A run the formatter fails on, or keeps as read, may be one the whole
    // text keeps as read, or reports at another line.
    const YamlTextFormatter failing = [](std::string) -> Expected<FormattedDocument, Diagnostic> {
        return unexpected(diagnostic_from_message("refused"));
    };
    const YamlTextFormatter keeping =
        [](std::string yaml) -> Expected<FormattedDocument, Diagnostic> {
        FormattedDocument kept;
        kept.output = std::move(yaml);
        kept.kept_as_read = true;
        return kept;
    };
    EXPECT_FALSE(format_block_root_items_apart(block, starts, failing, 300));
    EXPECT_FALSE(format_block_root_items_apart(block, starts, keeping, 300));
    // Runs whose items fit on one line: the whole might too.
    FormatOptions wide;
    wide.line_width = 1000000;
    wide.compact = true;
    std::vector<std::size_t> plain_starts;
    const std::string plain = block_text("// note\n" + root_array(100), false, plain_starts);
    EXPECT_FALSE(format_block_root_items_apart(plain, plain_starts, yaml_formatter(wide), 300));
}

} // namespace
} // namespace json_to_yaml_root_item_batches_test
} // namespace tovrin

/*
 * Checks the values of a default config and that a clone of a filled one is complete and
 * independent. The clone tests rest on two helpers: one builds the same filled config on each
 * call, the other compares two configs field by field. Completeness is shown by comparing clone
 * and source, independence by changing the clone and comparing the source with a newly built
 * config.
 */
#include "core/options.h"

#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_options_test {
namespace {

// Vector equality also compares order, so a default list with the same pairs in another sequence
// fails.
const std::vector<DelimiterPair> kDefaultPairs = {
    {"{{", "}}"}, {"{%", "%}"}, {"{#", "#}"}, {"<%", "%>"}};

TEST(DefaultConfig, HasOnlyTheTemplateDelimiters) {
    const Config config = default_config();
    EXPECT_EQ(config.format, FormatSettings{});
    EXPECT_FALSE(config.format.compact.has_value());
    EXPECT_FALSE(config.format.wrap.has_value());
    EXPECT_FALSE(config.format.table_widths.has_value());
    EXPECT_FALSE(config.format.markdown_horizontal_rule.has_value());
    EXPECT_EQ(config.template_delimiters, kDefaultPairs);
    EXPECT_EQ(config.embedded_markdown_delimiters, kDefaultPairs);
    EXPECT_TRUE(config.template_line_delimiters.empty());
    EXPECT_TRUE(config.paths.empty());
    EXPECT_FALSE(config.config_dir.has_value());
    EXPECT_TRUE(config.embedded.empty());
}

TEST(DefaultConfig, EachCallIsFresh) {
    Config first = default_config();
    first.template_delimiters.clear();
    first.embedded_markdown_delimiters.push_back({"[[", "]]"});
    EXPECT_EQ(default_config().template_delimiters, kDefaultPairs);
    EXPECT_EQ(default_config().embedded_markdown_delimiters, kDefaultPairs);
}

// Returned by value and built anew on each call, so a second call gives a baseline that no earlier
// change can have reached.
Config populated_config() {
    Config config = default_config();
    config.format.compact = true;
    config.format.wrap = WrapMode{WrapKind::SentenceColumn, 60};
    config.format.table_widths = TableWidths::Preserve;
    config.format.markdown_horizontal_rule = "***";
    config.template_line_delimiters = {{"<<", ">>"}};
    // The two entries cover the states of an optional list: filled, unset, and set but empty. The
    // last two compare unequal, so a clone that turned an empty replacement into an unset one
    // would be caught.
    config.paths = {
        PathConfig{"docs",
                   std::vector<DelimiterPair>{{"[[", "]]"}},
                   {{"((", "))"}},
                   std::nullopt,
                   {{"<!", "!>"}}},
        PathConfig{"docs/api", std::nullopt, {}, std::vector<DelimiterPair>{}, {}},
    };
    config.config_dir = std::filesystem::path("/project");
    config.embedded["r"] = FormatterCommand{{"air", "format", "{path}"}, ".R", false};
    config.embedded["py"] = FormatterCommand{{"ruff", "format", "{path}", "-"}, ".ipynb", true};
    return config;
}

void expect_same_config(const Config& actual, const Config& expected) {
    EXPECT_EQ(actual.format, expected.format);
    EXPECT_EQ(actual.template_delimiters, expected.template_delimiters);
    EXPECT_EQ(actual.embedded_markdown_delimiters, expected.embedded_markdown_delimiters);
    EXPECT_EQ(actual.template_line_delimiters, expected.template_line_delimiters);
    EXPECT_EQ(actual.paths, expected.paths);
    EXPECT_EQ(actual.config_dir, expected.config_dir);
    // Equal sizes keep the iterator below from running past the end of the expected map. A failure
    // here leaves only this helper, and the calling test goes on.
    ASSERT_EQ(actual.embedded.size(), expected.embedded.size());
    auto e = expected.embedded.begin();
    for (const auto& [name, formatter] : actual.embedded) {
        EXPECT_EQ(name, e->first);
        EXPECT_EQ(formatter.command, e->second.command) << name;
        EXPECT_EQ(formatter.path_suffix, e->second.path_suffix) << name;
        EXPECT_EQ(formatter.notebook, e->second.notebook) << name;
        ++e;
    }
}

TEST(CloneConfig, CopiesEveryField) {
    const Config original = populated_config();
    const Config copy = clone_config(original);
    expect_same_config(copy, original);
    // The map keeps byte order of the names, whatever the insertion order.
    ASSERT_EQ(copy.embedded.size(), 2u);
    EXPECT_EQ(copy.embedded.begin()->first, "py");
}

TEST(CloneConfig, SharesNothingWithItsSource) {
    const Config original = populated_config();
    Config copy = clone_config(original);

    // Writing through the arrow needs the optional to hold a value, which the filled config
    // ensures.
    copy.format.wrap->width = 10;
    copy.format.markdown_horizontal_rule->assign("---");
    copy.template_delimiters[0].open = "%%";
    copy.embedded_markdown_delimiters.clear();
    copy.template_line_delimiters.push_back({"a", "b"});
    copy.paths[0].template_replace->front().close = "}}}";
    copy.paths[0].template_add.clear();
    // Only the second path has this list set; it starts empty, and the first path's is unset.
    copy.paths[1].embedded_markdown_replace->push_back({"x", "y"});
    copy.config_dir->append("sub");
    copy.embedded["r"].command[0] = "other";
    copy.embedded["py"].path_suffix = ".py";

    expect_same_config(original, populated_config());
}

} // namespace
} // namespace core_options_test
} // namespace tovrin

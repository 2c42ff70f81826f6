/*
 * Pins down the two lookup tables behind formatter names, using expected copies written out by
 * hand. A name first goes through default_alias_builtin, which gives a built-in's name, and that
 * goes to builtin_formatter_spec, which gives the command, file suffix and notebook flag. The
 * tests check each step against its copy, then that the steps fit together, so that an alias
 * cannot lead to a built-in without a command. A change to either table needs the same change
 * here.
 */
#include "plugins/registry.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace {

// Separate from DefaultAlias, so the table under test is compared with an independent copy and not
// with itself.
struct AliasCase {
    std::string_view name;
    std::string_view builtin;
};

// Every lookup name and the built-in it must resolve to.
constexpr AliasCase kExpectedAliases[] = {
    {"ruff", "ruff"},
    {"air", "air"},
    {"mdformat", "mdformat"},
    {"prettier-json", "prettier-json"},
    {"prettier-jsonc", "prettier-jsonc"},
    {"prettier-json5", "prettier-json5"},
    {"prettier-graphql", "prettier-graphql"},
    {"prettier-css", "prettier-css"},
    {"prettier-scss", "prettier-scss"},
    {"prettier-less", "prettier-less"},
    {"prettier-postcss", "prettier-postcss"},
    {"prettier-html", "prettier-html"},
    {"prettier-js", "prettier-js"},
    {"prettier-jsx", "prettier-jsx"},
    {"prettier-ts", "prettier-ts"},
    {"prettier-tsx", "prettier-tsx"},
    {"python", "ruff"},
    {"r", "air"},
    {"json", "prettier-json"},
    {"jsonc", "prettier-jsonc"},
    {"json5", "prettier-json5"},
    {"graphql", "prettier-graphql"},
    {"gql", "prettier-graphql"},
    {"graphqls", "prettier-graphql"},
    {"css", "prettier-css"},
    {"scss", "prettier-scss"},
    {"less", "prettier-less"},
    {"postcss", "prettier-postcss"},
    {"pcss", "prettier-postcss"},
    {"html", "prettier-html"},
    {"js", "prettier-js"},
    {"javascript", "prettier-js"},
    {"jsx", "prettier-jsx"},
    {"ts", "prettier-ts"},
    {"typescript", "prettier-ts"},
    {"tsx", "prettier-tsx"},
};

TEST(DefaultAliasTable, EveryNameResolvesToItsBuiltin) {
    for (const AliasCase& alias : kExpectedAliases) {
        SCOPED_TRACE(std::string(alias.name));
        const auto builtin = default_alias_builtin(alias.name);
        // Leaves the test before the dereference below when a name is unknown.
        ASSERT_TRUE(builtin.has_value());
        EXPECT_EQ(*builtin, alias.builtin);
    }
}

// Comparing whole sets catches a name missing from the table as well as one added without a row
// here. A set would hide a repeated name, so duplicates are caught at insertion.
TEST(DefaultAliasTable, HoldsExactlyTheExpectedNamesOnce) {
    std::set<std::string_view> names;
    for (const DefaultAlias& alias : kDefaultAliases) {
        // insert gives false in second when the name is already in the set.
        EXPECT_TRUE(names.insert(alias.name).second) << alias.name;
    }
    std::set<std::string_view> expected;
    for (const AliasCase& alias : kExpectedAliases) {
        expected.insert(alias.name);
    }
    EXPECT_EQ(names, expected);
}

// A built-in's name is an alias for itself, so resolving twice changes nothing: python gives ruff,
// and ruff gives ruff.
TEST(DefaultAliasTable, EveryTargetIsABuiltinReachableUnderItsOwnName) {
    for (const DefaultAlias& alias : kDefaultAliases) {
        SCOPED_TRACE(std::string(alias.name));
        // An empty optional compares unequal to any value, so a target that does not resolve fails
        // here without a separate check.
        EXPECT_EQ(default_alias_builtin(alias.builtin), alias.builtin);
    }
}

TEST(DefaultAliasTable, NearMissesResolveToNothing) {
    // Comparison is exact and case-sensitive: no trimming, no folding, no
    // prefixes, and no rows for Markdown or YAML names.
    constexpr std::string_view kNearMisses[] = {
        "Python",   "R",        "JS",    "Ruff",          "python ",     " python", "python3",
        "ipython3", "prettier", "md",    "markdown",      "yaml",        "yml",     "rmd",
        "qmd",      "",         "jsonl", "prettier-yaml", "prettier-md",
    };
    for (std::string_view name : kNearMisses) {
        SCOPED_TRACE(std::string(name));
        EXPECT_FALSE(default_alias_builtin(name).has_value());
    }
    // The explicit length keeps the zero byte in the view. Built from the literal alone, the view
    // would end before it and be ts, which does resolve.
    EXPECT_FALSE(default_alias_builtin(std::string_view("ts\0", 3)).has_value());
}

struct BuiltinCase {
    std::string_view name;
    std::vector<std::string> command;
    std::string_view path_suffix;
    bool notebook;
};

// Shared by the prettier rows, which differ only in suffix: prettier picks its parser from the
// file name it is given. It must stay above kExpectedBuiltins, which copies it during
// initialization, in order of definition.
const std::vector<std::string> kPrettier = {"prettier", "--stdin-filepath", "{path}"};

// ruff is the one row with the notebook exchange, hence its .ipynb suffix. The mdformat command
// has no {path}, so its suffix does not appear among its arguments.
const BuiltinCase kExpectedBuiltins[] = {
    {"air", {"air", "format", "--stdin-file-path", "{path}"}, ".R", false},
    {"ruff", {"ruff", "format", "--stdin-filename", "{path}", "-"}, ".ipynb", true},
    {"mdformat", {"mdformat", "-"}, ".md", false},
    {"prettier-js", kPrettier, ".js", false},
    {"prettier-ts", kPrettier, ".ts", false},
    {"prettier-css", kPrettier, ".css", false},
    {"prettier-jsx", kPrettier, ".jsx", false},
    {"prettier-tsx", kPrettier, ".tsx", false},
    {"prettier-json", kPrettier, ".json", false},
    {"prettier-scss", kPrettier, ".scss", false},
    {"prettier-less", kPrettier, ".less", false},
    {"prettier-html", kPrettier, ".html", false},
    {"prettier-jsonc", kPrettier, ".jsonc", false},
    {"prettier-json5", kPrettier, ".json5", false},
    {"prettier-graphql", kPrettier, ".graphql", false},
    {"prettier-postcss", kPrettier, ".pcss", false},
};

// Commands are compared argument by argument and in order, with {path} still unfilled, since the
// spec is a template.
TEST(BuiltinFormatterSpec, EveryBuiltinHasItsCommand) {
    for (const BuiltinCase& builtin : kExpectedBuiltins) {
        SCOPED_TRACE(std::string(builtin.name));
        const auto spec = builtin_formatter_spec(builtin.name);
        ASSERT_TRUE(spec.has_value());
        EXPECT_EQ(spec->command, builtin.command);
        EXPECT_EQ(spec->path_suffix, builtin.path_suffix);
        EXPECT_EQ(spec->notebook, builtin.notebook);
    }
}

// This lookup does not follow aliases: python and json resolve in the alias table but give nothing
// here, so a caller has to resolve the alias first.
TEST(BuiltinFormatterSpec, OnlyExactBuiltinNamesResolve) {
    // Language names are aliases, not built-ins; plain "prettier" is none.
    constexpr std::string_view kNotBuiltins[] = {
        "prettier", "Ruff",          "AIR",         "python",           "r", "json", "ruff ",
        "",         "prettier-yaml", "prettier-md", "prettier-postcss2"};
    for (std::string_view name : kNotBuiltins) {
        SCOPED_TRACE(std::string(name));
        EXPECT_FALSE(builtin_formatter_spec(name).has_value());
    }
}

// Walks the real alias table rather than the copy, so a newly added alias is covered at once.
TEST(BuiltinFormatterSpec, EveryAliasTargetIsABuiltin) {
    for (const DefaultAlias& alias : kDefaultAliases) {
        SCOPED_TRACE(std::string(alias.name));
        EXPECT_TRUE(builtin_formatter_spec(alias.builtin).has_value());
    }
}

} // namespace
} // namespace tovrin

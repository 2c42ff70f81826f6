/*
 * Checks how a name becomes a formatter command, in two stages that are tested first apart and
 * then together. A fixed alias table maps a name to a built-in, and a second lookup gives that
 * built-in its command words, path suffix and notebook flag. A registry built from a configuration
 * puts the configured entries in front of this chain and marks entries whose command counts as
 * optional. The later tests cover what the registry carries besides entries: the notes recorded on
 * it and the runner that receives resolved chunks. The expected tables are written out here by
 * hand, so a changed row in the tables under test shows up as a mismatch.
 */
#include "core/formatter_registry.h"
#include "core/options.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_formatter_registry_test {
namespace {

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
        // ASSERT rather than EXPECT: the next line dereferences the result, which must not happen
        // when it is empty. The first missing name therefore ends the whole test.
        ASSERT_TRUE(builtin.has_value());
        EXPECT_EQ(*builtin, alias.builtin);
    }
}

TEST(DefaultAliasTable, HoldsExactlyTheExpectedNamesOnce) {
    std::set<std::string_view> names;
    for (const DefaultAlias& alias : kDefaultAliases) {
        // The set would silently merge a repeated name and the comparison below would still pass,
        // so duplicates have to be caught at insertion, where second is false for a name already
        // present.
        EXPECT_TRUE(names.insert(alias.name).second) << alias.name;
    }
    std::set<std::string_view> expected;
    for (const AliasCase& alias : kExpectedAliases) {
        expected.insert(alias.name);
    }
    // Comparing whole sets works both ways: a row missing from the table fails, and so does a row
    // added there without a matching one in kExpectedAliases.
    EXPECT_EQ(names, expected);
}

TEST(DefaultAliasTable, EveryTargetIsABuiltinReachableUnderItsOwnName) {
    for (const DefaultAlias& alias : kDefaultAliases) {
        SCOPED_TRACE(std::string(alias.name));
        // Each target must also be a name that maps to itself, as "gql" gives "prettier-graphql"
        // and "prettier-graphql" gives itself. An empty result compares unequal to a value, so a
        // target without its own row fails here too.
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
    // The explicit length keeps the NUL as a third character. Built from the literal alone, the
    // view would stop at the NUL and be plain "ts", which does resolve.
    EXPECT_FALSE(default_alias_builtin(std::string_view("ts\0", 3)).has_value());
}

// One built-in with the values its lookup must return. The command holds owning strings in a
// vector, which is why the table of these is const and not constexpr like the alias table.
struct BuiltinCase {
    std::string_view name;
    std::vector<std::string> command;
    std::string_view path_suffix;
    bool notebook;
};

// Copied into every prettier row below, so those rows differ only in name and suffix. It has to be
// defined before the table that reads it during initialization.
const std::vector<std::string> kPrettier = {"prettier", "--stdin-filepath", "{path}"};

// Only the ruff row sets the notebook flag, and it goes with the ".ipynb" suffix. The loop over
// this table checks just the names listed, so a new built-in is covered only once it has a row
// here.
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

TEST(BuiltinFormatterCommand, EveryBuiltinHasItsCommand) {
    for (const BuiltinCase& builtin : kExpectedBuiltins) {
        SCOPED_TRACE(std::string(builtin.name));
        const auto formatter = builtin_formatter_command(builtin.name);
        ASSERT_TRUE(formatter.has_value());
        EXPECT_EQ(formatter->command, builtin.command);
        EXPECT_EQ(formatter->path_suffix, builtin.path_suffix);
        EXPECT_EQ(formatter->notebook, builtin.notebook);
    }
}

TEST(BuiltinFormatterCommand, OnlyExactBuiltinNamesResolve) {
    // Language names are aliases, not built-ins; plain "prettier" is none.
    constexpr std::string_view kNotBuiltins[] = {
        "prettier", "Ruff",          "AIR",         "python",           "r", "json", "ruff ",
        "",         "prettier-yaml", "prettier-md", "prettier-postcss2"};
    for (std::string_view name : kNotBuiltins) {
        SCOPED_TRACE(std::string(name));
        EXPECT_FALSE(builtin_formatter_command(name).has_value());
    }
}

// Joins the two tables: an alias is useful only if its target has a command. For example "pcss"
// leads to "prettier-postcss", which leads to the prettier command with ".pcss".
TEST(BuiltinFormatterCommand, EveryAliasTargetIsABuiltin) {
    for (const DefaultAlias& alias : kDefaultAliases) {
        SCOPED_TRACE(std::string(alias.name));
        EXPECT_TRUE(builtin_formatter_command(alias.builtin).has_value());
    }
}

// A configuration whose `embedded` table holds the given entries.
Config config_with(std::vector<std::pair<std::string, FormatterCommand>> entries) {
    Config config = default_config();
    // The entries are taken by value, so each formatter can be moved out. Assignment through the
    // subscript means that a name given twice keeps its last formatter.
    for (auto& [name, formatter] : entries) {
        config.embedded[name] = std::move(formatter);
    }
    return config;
}

// How a name resolves, written as "none" or "<command words> <suffix> [optional]".
std::string describe_resolution(const std::optional<FormatterEntry>& entry) {
    if (!entry) {
        return "none";
    }
    std::string text;
    // Each word brings its own trailing space, so the suffix can follow directly: {"mdformat",
    // "-"} with ".md" reads "mdformat - .md". An empty command leaves the suffix alone.
    for (const std::string& item : entry->formatter.command) {
        text += item + " ";
    }
    text += entry->formatter.path_suffix;
    // The notebook word comes before the optional one, and the expected strings depend on that
    // order, as in ".ipynb notebook optional".
    if (entry->formatter.notebook) {
        text += " notebook";
    }
    if (entry->optional) {
        text += " optional";
    }
    return text;
}

TEST(FormatterRegistry, ResolvesConfiguredNamesThenAliasesExactly) {
    // The configuration is a temporary that is gone after this statement, so the lookups below
    // work only if the registry holds its own copies.
    const FormatterRegistry registry = build_formatter_registry(config_with({
        // A configured name beats the alias of the same name, and a command
        // that is not one of the four known programs is not optional.
        {"python", FormatterCommand{{"black", "-q", "{path}"}, ".py", false}},
        // A command of our own that runs ruff is still optional.
        {"lint", FormatterCommand{{"ruff", "check", "--fix", "{path}"}, ".py", false}},
        // Configured names are exact too: "Python" is its own entry.
        {"Python", FormatterCommand{{"/usr/bin/ruff", "{path}"}, ".py", false}},
    }));
    struct Case {
        std::string_view name;
        std::string_view expected;
    };
    // The rows cover the three outcomes: a configured entry, an alias or built-in name that is not
    // configured, and no match. "python" shows the precedence, since without its entry it would
    // give the ruff command.
    const Case cases[] = {
        {"python", "black -q {path} .py"},
        {"lint", "ruff check --fix {path} .py optional"},
        {"Python", "/usr/bin/ruff {path} .py"},
        {"r", "air format --stdin-file-path {path} .R optional"},
        {"typescript", "prettier --stdin-filepath {path} .ts optional"},
        {"ruff", "ruff format --stdin-filename {path} - .ipynb notebook optional"},
        {"mdformat", "mdformat - .md optional"},
        {"gql", "prettier --stdin-filepath {path} .graphql optional"},
        {"R", "none"},
        {"JS", "none"},
        {"PYTHON", "none"},
        {"md", "none"},
        {"markdown", "none"},
        {"yaml", "none"},
        {"prettier", "none"},
        {" r", "none"},
        {"", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(describe_resolution(resolve_formatter(registry, c.name)), c.expected);
    }
}

TEST(FormatterRegistry, WithoutConfiguredEntriesOnlyAliasesResolve) {
    const FormatterRegistry registry = build_formatter_registry(default_config());
    // Built-ins are not copied into the entries: the map stays empty, yet "python" still resolves
    // below through the alias table.
    EXPECT_TRUE(registry.entries.empty());
    EXPECT_EQ(describe_resolution(resolve_formatter(registry, "python")),
              "ruff format --stdin-filename {path} - .ipynb notebook optional");
    EXPECT_EQ(describe_resolution(resolve_formatter(registry, "Python")), "none");
    EXPECT_EQ(describe_resolution(resolve_formatter(registry, "lint")), "none");
}

TEST(FormatterRegistry, OptionalOnlyForTheFourProgramsByTheirBareNames) {
    struct Case {
        std::vector<std::string> command;
        bool optional;
    };
    // Only the first word counts, compared exactly: a path, an extension, a capital or a trailing
    // space makes it a different program, and "ruff" as second word does not help. An empty
    // command has no first word and must give false.
    const Case cases[] = {
        {{"ruff", "format", "{path}"}, true}, {{"air", "{path}"}, true},
        {{"prettier", "{path}"}, true},       {{"mdformat", "{path}"}, true},
        {{"black", "{path}"}, false},         {{"/usr/bin/ruff", "{path}"}, false},
        {{"./air", "{path}"}, false},         {{"ruff.exe", "{path}"}, false},
        {{"Ruff", "{path}"}, false},          {{"ruff ", "{path}"}, false},
        {{"{path}", "ruff"}, false},          {{}, false},
    };
    for (const Case& c : cases) {
        // Calling front on an empty vector is undefined, so the empty case gets a label of its
        // own.
        SCOPED_TRACE(c.command.empty() ? std::string("(empty)") : c.command.front());
        EXPECT_EQ(is_optional_formatter_command(c.command), c.optional);
        // The same command also goes through a registry, so that the flag stored in the entry is
        // held to the same answer as the direct call.
        const FormatterRegistry registry = build_formatter_registry(
            config_with({{"x", FormatterCommand{c.command, ".x", false}}}));
        // Checked first because at throws when the key is absent.
        ASSERT_EQ(registry.entries.count("x"), 1U);
        EXPECT_EQ(registry.entries.at("x").optional, c.optional);
    }
}

TEST(FormatterRegistry, BuildCopiesEveryEntryWithoutPathOrNotes) {
    Config config = config_with({
        {"zeta", FormatterCommand{{"z", "{path}"}, ".z", false}},
        {"alpha", FormatterCommand{{"a", "{path}"}, ".a", true}},
    });
    const FormatterRegistry registry = build_formatter_registry(config);
    // The configuration may change or go away; the registry owns its commands.
    config.embedded.at("alpha").command[0] = "changed";
    // The edit above would show through a shared command, and clearing destroys the source
    // entries, so the checks on "alpha" below pass only with independent copies.
    config.embedded.clear();

    EXPECT_FALSE(registry.document_path.has_value());
    EXPECT_TRUE(registry.reports.empty());
    std::vector<std::string> names;
    for (const auto& [name, entry] : registry.entries) {
        names.push_back(name);
    }
    // "zeta" was listed first, but the names are expected in alphabetical order, so this
    // comparison relies on the entries iterating sorted by name.
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "zeta"}));
    const FormatterEntry& alpha = registry.entries.at("alpha");
    EXPECT_EQ(alpha.formatter.command, (std::vector<std::string>{"a", "{path}"}));
    EXPECT_EQ(alpha.formatter.path_suffix, ".a");
    EXPECT_TRUE(alpha.formatter.notebook);
}

TEST(FormatterRegistry, ConfigTestMatchesRegistryResolution) {
    const Config config =
        config_with({{"mine", FormatterCommand{{"cat", "{path}"}, ".txt", false}}});
    const FormatterRegistry registry = build_formatter_registry(config);
    constexpr std::string_view kNames[] = {"mine", "Mine", "r", "R", "typescript", "JS", "md", ""};
    for (std::string_view name : kNames) {
        SCOPED_TRACE(std::string(name));
        // The two functions must agree on every kind of name: configured, alias, wrong case,
        // unknown and empty.
        EXPECT_EQ(has_formatter(config, name), resolve_formatter(registry, name).has_value());
    }
    // Agreement alone would also hold if both gave the same wrong answer, so one hit and one miss
    // are pinned down.
    EXPECT_TRUE(has_formatter(config, "mine"));
    EXPECT_FALSE(has_formatter(config, "Mine"));
}

TEST(FormatterRegistry, NotesAreRecordedThroughAConstReferenceAndKept) {
    FormatterRegistry owned = build_formatter_registry(default_config());
    owned.document_path = "docs/a.md";
    // Recording and taking must both compile and work through this const reference, while the
    // notes still end up in the registry it refers to.
    const FormatterRegistry& shared = owned;
    EXPECT_TRUE(take_formatter_reports(shared).empty());

    Diagnostic first = diagnostic_from_message("missing optional embedded formatter `ruff`");
    first.severity = Severity::Note;
    first.line = 4;
    Diagnostic second = diagnostic_from_message("embedded formatter `air` failed");
    second.severity = Severity::Note;
    record_formatter_note(shared, first);
    record_formatter_note(shared, second);

    // The notes are expected in the order in which they were recorded.
    const std::vector<Diagnostic> expected = {first, second};
    EXPECT_EQ(take_formatter_reports(shared), expected);
    // Taking the notes leaves them in place.
    EXPECT_EQ(take_formatter_reports(shared), expected);
}

TEST(FormatterCommandText, JoinsWithSingleSpacesAndQuotesNothing) {
    struct Case {
        std::string_view program;
        std::vector<std::string> arguments;
        std::string_view expected;
    };
    // The words are for reading, not for splitting again: the space inside "docs/a
    // b.md-chunk-3.ipynb" looks like any separator. An empty argument still gets its separator,
    // hence the two spaces after "fmt".
    const Case cases[] = {
        {"ruff",
         {"format", "--stdin-filename", "docs/a b.md-chunk-3.ipynb", "-"},
         "ruff format --stdin-filename docs/a b.md-chunk-3.ipynb -"},
        {"mdformat", {}, "mdformat"},
        {"fmt", {"", "it's", "\"q\""}, "fmt  it's \"q\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected));
        EXPECT_EQ(formatter_command_text(c.program, c.arguments), c.expected);
    }
}

// The core hands chunks only to the runner it is given: with none, every
// chunk stays as read and no note is left; with one, a resolved name reaches
// it with its entry, and a name that resolves to nothing does not.
TEST(FormatterRegistry, RunsThroughTheRunnerItIsGiven) {
    FormatterRegistry registry;
    // "python" resolves through the alias table even in this empty registry, so the unchanged
    // result comes from the absent runner and not from an unknown name.
    const FormatterRun none = run_embedded_formatter(registry, "python", "x=1\n", 3);
    EXPECT_EQ(none.kind, FormatterRunKind::Unchanged);
    EXPECT_TRUE(registry.reports.empty());

    registry.runner = [](const FormatterRegistry&, std::string_view name,
                         const FormatterEntry& entry, std::string_view text, std::uint64_t line) {
        FormatterRun run;
        run.kind = FormatterRunKind::Formatted;
        // Echoes what the runner was handed. The expected "python ruff 3 x=1" shows that it gets
        // the name as asked for, not the built-in it maps to, together with the resolved entry,
        // the line and the text.
        run.text = std::string(name) + " " + entry.formatter.command.front() + " " +
                   std::to_string(line) + " " + std::string(text);
        return run;
    };
    const FormatterRun python = run_embedded_formatter(registry, "python", "x=1\n", 3);
    EXPECT_EQ(python.kind, FormatterRunKind::Formatted);
    EXPECT_EQ(python.text, "python ruff 3 x=1\n");
    // This runner answers Formatted whenever it is called, so Unchanged proves that it was not
    // reached for the unresolved "Python".
    EXPECT_EQ(run_embedded_formatter(registry, "Python", "x=1\n", 3).kind,
              FormatterRunKind::Unchanged);
}

} // namespace
} // namespace core_formatter_registry_test
} // namespace tovrin

/*
 * Checks how a configuration file is found for a document, loaded, narrowed by its `paths` entries
 * and cached. The tests build small trees in a scratch directory, often change the current
 * directory into them, and compare the returned paths by spelling as well as by place. They follow
 * the data in order: discovery, loading, path normalisation, the per-file effective configuration,
 * then the resolving and cached entry points that join these steps. The current directory is
 * process-wide state, so the expected results for relative paths hold only while the test's guard
 * is alive.
 */
#include "config/discovery.h"
#include "support/scratch_directory.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace config_discovery_test {
namespace {

namespace fs = std::filesystem;
using testing::CurrentDirectoryGuard;
using testing::ScratchDirectory;

// The expected defaults are written out here rather than taken from default_config(), so a change
// to the built-in list shows up as failures wherever a test expects no entry to have applied.
const std::vector<DelimiterPair> kDefaultPairs = {
    {"{{", "}}"}, {"{%", "%}"}, {"{#", "#}"}, {"<%", "%>"}};

// Mostly just a file that loads without error, but RecordsTheCanonicalDirectory also checks the
// wrap mode it yields, so the text cannot be changed freely.
constexpr std::string_view kValidConfig = "[format]\nwrap = \"sentence\"\n";

std::vector<DelimiterPair> pairs_of(const Config& config) {
    return config.template_delimiters;
}

TEST(DiscoverConfigFile, BareNameSearchesOnlyTheCurrentDirectory) {
    ScratchDirectory scratch;
    scratch.write("tovrin.toml", kValidConfig);
    scratch.write("sub/a.md", "# a\n");
    // Declared after `scratch`, so it is destroyed first, while the directory it refers to still
    // exists. Keep this order in new tests.
    CurrentDirectoryGuard cwd(scratch.root() / "sub");

    // Never above the current directory for a relative path...
    EXPECT_EQ(discover_config_file("a.md"), std::nullopt);
    // ...but up to the root for an absolute one.
    EXPECT_EQ(discover_config_file(scratch.root() / "sub" / "a.md"),
              scratch.root() / "tovrin.toml");

    scratch.write("sub/tovrin.toml", kValidConfig);
    // The result keeps the spelling of the argument. fs::path compares element by element, so
    // "tovrin.toml" and "./tovrin.toml" are different values here although they name the same
    // file.
    EXPECT_EQ(discover_config_file("a.md"), fs::path("tovrin.toml"));
    EXPECT_EQ(discover_config_file("./a.md"), fs::path("./tovrin.toml"));
}

// For "../x/deeper/a.md" the candidates are ../x/deeper, ../x, .. and finally the current
// directory. The files are created from the last candidate towards the first, so each new one must
// win over those already there; creating them the other way round would prove nothing about
// precedence.
TEST(DiscoverConfigFile, RelativePathClimbsItsOwnComponentsThenTheCurrentDirectory) {
    ScratchDirectory scratch;
    scratch.make_directory("x/deeper");
    CurrentDirectoryGuard cwd(scratch.make_directory("work"));

    EXPECT_EQ(discover_config_file("../x/deeper/a.md"), std::nullopt);
    scratch.write("work/tovrin.toml", kValidConfig);
    EXPECT_EQ(discover_config_file("../x/deeper/a.md"), fs::path("tovrin.toml"));
    scratch.write("tovrin.toml", kValidConfig);
    EXPECT_EQ(discover_config_file("../x/deeper/a.md"), fs::path("../tovrin.toml"));
    scratch.write("x/tovrin.toml", kValidConfig);
    EXPECT_EQ(discover_config_file("../x/deeper/a.md"), fs::path("../x/tovrin.toml"));
    // A trailing separator is not a directory level of its own.
    EXPECT_EQ(discover_config_file("../x/deeper/"), fs::path("../x/tovrin.toml"));
}

TEST(DiscoverConfigFile, PassesOverADirectoryNamedLikeTheFile) {
    ScratchDirectory scratch;
    scratch.write("tovrin.toml", kValidConfig);
    // A test for mere existence would stop at this directory and return it. The search has to
    // require a file and go on to the parent.
    scratch.make_directory("sub/tovrin.toml");
    EXPECT_EQ(discover_config_file(scratch.root() / "sub" / "a.md"),
              scratch.root() / "tovrin.toml");
}

TEST(DiscoverConfigFile, StopsAtTheRoot) {
    // Each of these must end; none may climb past "/" forever.
    for (const char* path : {"/", "", "/a.md", "/no-such-dir-for-tovrin/x/a.md"}) {
        SCOPED_TRACE(path);
        const auto found = discover_config_file(path);
        // The machine running the test may really have a tovrin.toml at the root or in the current
        // directory, so a hit is allowed and only its name is checked.
        if (found) {
            EXPECT_EQ(found->filename(), "tovrin.toml");
        }
    }
}

TEST(LoadConfigFile, FailuresNameTheFileAsPassed) {
    ScratchDirectory scratch;
    scratch.write("bad/tovrin.toml", "format = \n");
    // A lone 0xE9 byte is "é" in Latin-1, but in UTF-8 it opens a three-byte sequence, and the
    // quote after it cannot continue one. The load therefore fails on encoding before TOML syntax
    // matters.
    scratch.write("latin1/tovrin.toml", "[format]\nwrap = \"caf\xE9\"\n");
    scratch.make_directory("dir/tovrin.toml");
    CurrentDirectoryGuard cwd(scratch.root());

    struct Case {
        const char* path;
        std::string message;
    };
    const Case cases[] = {
        {"missing/tovrin.toml", "failed to read config: No such file or directory"},
        {"dir/tovrin.toml", "failed to read config: Is a directory"},
        {"latin1/./tovrin.toml", "failed to read config: stream did not contain valid UTF-8"},
        {"bad/tovrin.toml", "invalid tovrin.toml: "},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.path);
        auto config = load_config_file(test.path);
        ASSERT_FALSE(config.has_value());
        const Diagnostic& error = config.error();
        // Only as many characters as the case lists are compared. The "bad" case needs this, since
        // the wording after its prefix describes the particular syntax error and is not pinned
        // here.
        EXPECT_EQ(error.message.substr(0, test.message.size()), test.message);
        // The "latin1/./tovrin.toml" case makes this strict: a normalised path would lack the "."
        // element and compare unequal.
        EXPECT_EQ(error.path, fs::path(test.path));
        // The position is the start of the file even for the syntax error, although the missing
        // value in "format = " lies further along that line.
        EXPECT_EQ(error.line, 1u);
        EXPECT_EQ(error.column, 1u);
        EXPECT_EQ(error.severity, Severity::Error);
    }
}

TEST(LoadConfigFile, RecordsTheCanonicalDirectory) {
    ScratchDirectory scratch;
    scratch.write("real/tovrin.toml", kValidConfig);
    fs::create_directory_symlink(scratch.root() / "real", scratch.root() / "link");
    CurrentDirectoryGuard cwd(scratch.root() / "link");

    auto config = load_config_file("tovrin.toml");
    ASSERT_TRUE(config.has_value()) << config.error().message;
    // The file is opened by a bare name from inside the symlink, yet the recorded directory is the
    // link's target. Keys in `paths` are matched against this directory, and existing documents
    // are canonicalised too, so both sides must have their links resolved.
    EXPECT_EQ(config->config_dir, scratch.root() / "real");
    // The file says only "sentence"; the 72 is filled in by the loader.
    EXPECT_EQ(config->format.wrap, (WrapMode{WrapKind::Sentence, 72}));
}

TEST(AbsoluteNormalizedPath, CanonicalWhenItExistsElseLexical) {
    ScratchDirectory scratch;
    scratch.write("real/a.md", "");
    fs::create_directory_symlink(scratch.root() / "real", scratch.root() / "link");
    CurrentDirectoryGuard cwd(scratch.root());

    EXPECT_EQ(absolute_normalized_path("link/a.md"), scratch.root() / "real" / "a.md");
    // The whole path does not exist, so it is treated purely as text: "." goes, "x/.." cancels
    // out, and "link" stays unresolved even though the link itself exists. Compare the line above,
    // where the existing file resolves to "real".
    EXPECT_EQ(absolute_normalized_path("link/./x/../new.md"), scratch.root() / "link" / "new.md");
    EXPECT_EQ(absolute_normalized_path("/no-such-tovrin/a/./b/../c.md"),
              fs::path("/no-such-tovrin/a/c.md"));
    // The first ".." cancels the directory and the second has nothing left to remove, so it is
    // dropped at the root.
    EXPECT_EQ(absolute_normalized_path("/no-such-tovrin/../../x.md"), fs::path("/x.md"));
    EXPECT_EQ(absolute_normalized_path(""), scratch.root());
}

// A configuration in `dir` with the given `paths` entries, as if loaded there.
Config config_with_paths(const fs::path& dir, std::vector<PathConfig> paths) {
    Config config = default_config();
    config.paths = std::move(paths);
    config.config_dir = dir;
    return config;
}

// The fields are positional: key, replacement and additions for the template delimiters, then
// replacement and additions for embedded Markdown. A nullopt replacement keeps the list inherited
// so far, which is why the embedded half built here has no effect.
PathConfig replacing(const char* key, std::vector<DelimiterPair> pairs,
                     std::vector<DelimiterPair> added = {}) {
    return PathConfig{key, std::move(pairs), std::move(added), std::nullopt, {}};
}

TEST(EffectiveConfigFor, WithoutPathsIsAPlainCopy) {
    Config config = default_config();
    config.format.compact = true;
    config.config_dir = "/somewhere";
    config.embedded["x"] = FormatterCommand{{"x", "{path}"}, ".x", false};
    // With no entries the file plays no part, so a relative path, one outside config_dir and an
    // empty one must give the same copy.
    for (const char* path : {"a.md", "/elsewhere/b.md", ""}) {
        const Config effective = effective_config_for(config, path);
        EXPECT_EQ(effective.format, config.format);
        EXPECT_EQ(effective.template_delimiters, config.template_delimiters);
        EXPECT_EQ(effective.embedded_markdown_delimiters, config.embedded_markdown_delimiters);
        EXPECT_EQ(effective.config_dir, config.config_dir);
        EXPECT_EQ(effective.embedded.size(), 1u);
    }
}

TEST(EffectiveConfigFor, DeeperKeysApplyLater) {
    ScratchDirectory scratch;
    const fs::path root = scratch.root();
    const DelimiterPair d{"<d", "d>"}, a{"<a", "a>"}, api{"<api", "api>"}, b{"<b", "b>"};

    // Listed deepest first to show the order comes from depth, not the list.
    const Config config =
        config_with_paths(root, {replacing("docs/api", {api}, {b}), replacing("docs", {d}, {a})});
    // "docs" applies first and gives {d, a}; "docs/api" then replaces that with {api} and adds b.
    // Applying the entries in list order would end with {d, a} instead.
    EXPECT_EQ(pairs_of(effective_config_for(config, root / "docs/api/x.md")),
              (std::vector<DelimiterPair>{api, b}));
    EXPECT_EQ(pairs_of(effective_config_for(config, root / "docs/x.md")),
              (std::vector<DelimiterPair>{d, a}));
    EXPECT_EQ(pairs_of(effective_config_for(config, root / "other/x.md")), kDefaultPairs);
    // "docs2" begins with the text "docs" but is another component, so a plain string prefix test
    // would wrongly match.
    EXPECT_EQ(pairs_of(effective_config_for(config, root / "docs2/x.md")), kDefaultPairs);

    // A deeper entry without a replacement adds to what the shallower left.
    const Config adding = config_with_paths(
        root, {replacing("docs", {d}, {a}), PathConfig{"docs/api", std::nullopt, {b}, {}, {}}});
    EXPECT_EQ(pairs_of(effective_config_for(adding, root / "docs/api/deep/x.md")),
              (std::vector<DelimiterPair>{d, a, b}));
}

TEST(EffectiveConfigFor, KeysOfEqualDepthApplyInByteOrder) {
    // The keys docs/api and docs\api both name docs/api in two components.
    // The file lists the backslash key first, yet a slash sorts before a
    // backslash, so the slash key applies first: its replacement, its
    // addition, then the other's addition.
    ScratchDirectory scratch;
    // The single quotes make the first key a TOML literal string, in which the backslash stands
    // for itself. Within double quotes it would start an escape sequence.
    const fs::path file =
        scratch.write("tovrin.toml", "[paths.'docs\\api'.template]\n"
                                     "add_delimiters = [{open = \"<b\", close = \"b>\"}]\n"
                                     "[paths.\"docs/api\".template]\n"
                                     "replace_delimiters = [{open = \"<r\", close = \"r>\"}]\n"
                                     "add_delimiters = [{open = \"<a\", close = \"a>\"}]\n");
    auto config = load_config_file(file);
    ASSERT_TRUE(config.has_value()) << config.error().message;
    // The two spellings name one directory but stay separate entries; neither overwrites the
    // other.
    ASSERT_EQ(config->paths.size(), 2u);
    EXPECT_EQ(config->paths[0].key, fs::path("docs/api"));
    // In the opposite order the slash key's replacement would discard "<b", leaving only "<r" and
    // "<a".
    EXPECT_EQ(pairs_of(effective_config_for(*config, scratch.root() / "docs/api/x.md")),
              (std::vector<DelimiterPair>{{"<r", "r>"}, {"<a", "a>"}, {"<b", "b>"}}));
}

TEST(EffectiveConfigFor, KeyComponentsMatchExactly) {
    ScratchDirectory scratch;
    const fs::path root = scratch.root();
    const DelimiterPair mark{"<m", "m>"};
    struct Case {
        const char* key;
        const char* file;
        bool matches;
    };
    // Keys split at both slash and backslash, and empty or "." components drop out, so "." has
    // none left and matches any file below the directory. The file is normalised before matching:
    // "docs/../other/a.md" becomes "other/a.md" and leaves "docs".
    const Case cases[] = {
        {"docs/a.md", "docs/a.md", true},      {"docs/a.md", "docs/a.mdx", false},
        {"docs/a.md", "docs/b.md", false},     {"docs", "docs2/a.md", false},
        {"docs", "Docs/a.md", false},          {"docs\\api", "docs/api/a.md", true},
        {"docs//api/", "docs/api/a.md", true}, {"docs/./api", "docs/api/a.md", true},
        {"./docs", "docs/a.md", true},         {".", "any/a.md", true},
        {"docs/api", "docs/a.md", false},      {"docs", "docs/../other/a.md", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.key) + " vs " + test.file);
        const Config config = config_with_paths(root, {replacing(test.key, {mark})});
        const Config effective = effective_config_for(config, root / test.file);
        // A matching entry leaves exactly {mark}, since it replaces and adds nothing. Without a
        // match the defaults remain, which differ from {mark}, so one comparison serves both
        // outcomes.
        EXPECT_EQ(pairs_of(effective) == std::vector<DelimiterPair>{mark}, test.matches);
    }
}

TEST(EffectiveConfigFor, EmbeddedMarkdownListsAreAdjustedSeparately) {
    ScratchDirectory scratch;
    const DelimiterPair e{"<e", "e>"}, f{"<f", "f>"};
    const Config config = config_with_paths(
        scratch.root(), {PathConfig{"py", std::nullopt, {}, std::vector<DelimiterPair>{e}, {f}}});
    const Config effective = effective_config_for(config, scratch.root() / "py/a.py");
    EXPECT_EQ(effective.template_delimiters, kDefaultPairs);
    EXPECT_EQ(effective.embedded_markdown_delimiters, (std::vector<DelimiterPair>{e, f}));
    // The entries and the directory travel with the copy unchanged.
    EXPECT_EQ(effective.paths, config.paths);
    EXPECT_EQ(effective.config_dir, config.config_dir);
}

TEST(EffectiveConfigFor, RelativeFilesAndMissingFilesResolveAgainstTheDirectory) {
    ScratchDirectory scratch;
    scratch.write("docs/real.md", "");
    const DelimiterPair mark{"<m", "m>"};
    CurrentDirectoryGuard cwd(scratch.make_directory("docs/sub"));

    // From docs/sub, "../real.md" is docs/real.md and "unsaved.md" is docs/sub/unsaved.md, both
    // below the key. "../../outside.md" climbs to the scratch root and so falls outside it.
    const Config config = config_with_paths(scratch.root(), {replacing("docs", {mark})});
    EXPECT_EQ(pairs_of(effective_config_for(config, "../real.md")),
              std::vector<DelimiterPair>{mark});
    // An editor buffer not yet saved.
    EXPECT_EQ(pairs_of(effective_config_for(config, "unsaved.md")),
              std::vector<DelimiterPair>{mark});
    EXPECT_EQ(pairs_of(effective_config_for(config, "../../outside.md")), kDefaultPairs);

    // Without a directory the keys are taken from the current directory.
    Config undirected = config_with_paths(scratch.root(), {replacing("x", {mark})});
    undirected.config_dir.reset();
    EXPECT_EQ(pairs_of(effective_config_for(undirected, "x/a.md")),
              std::vector<DelimiterPair>{mark});
    // The key "x" now means docs/sub/x. This file lies in an "x" beside docs, which would have
    // matched had the directory still been set.
    EXPECT_EQ(pairs_of(effective_config_for(undirected, scratch.root() / "x/a.md")), kDefaultPairs);
}

// Files below docs end up with exactly kDocsPairs and others keep the defaults, so the delimiters
// alone tell whether the entry was applied.
constexpr std::string_view kPathsConfig =
    "[paths.docs.template]\n"
    "replace_delimiters = [{open = \"<<\", close = \">>\"}]\n";
const std::vector<DelimiterPair> kDocsPairs = {{"<<", ">>"}};

TEST(ResolveConfigForPath, ExplicitFileElsewhereResolvesItsOwnKeys) {
    ScratchDirectory scratch;
    const fs::path explicit_file = scratch.write("settings/tovrin.toml", kPathsConfig);
    // A discoverable file beside the document is ignored when one is named.
    scratch.write("project/tovrin.toml", "[format]\ncompact = true\n");
    scratch.write("project/docs/a.md", "");
    scratch.write("settings/docs/a.md", "");

    auto inside = resolve_config_for_path(scratch.root() / "settings/docs/a.md", explicit_file);
    ASSERT_TRUE(inside.has_value()) << inside.error().message;
    EXPECT_EQ(inside->template_delimiters, kDocsPairs);
    EXPECT_EQ(inside->config_dir, scratch.root() / "settings");

    auto outside = resolve_config_for_path(scratch.root() / "project/docs/a.md", explicit_file);
    ASSERT_TRUE(outside.has_value());
    EXPECT_EQ(outside->template_delimiters, kDefaultPairs);
    // Still unset, which shows that the project file's `compact = true` was not merged in.
    EXPECT_FALSE(outside->format.compact.has_value());

    CurrentDirectoryGuard cwd(scratch.root());
    // A named file that is missing is an error. There is no falling back to project/tovrin.toml,
    // which discovery would find for this document.
    auto missing = resolve_config_for_path("project/docs/a.md", fs::path("nowhere.toml"));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().path, fs::path("nowhere.toml"));
}

TEST(ResolveConfigForPath, DiscoversOrFallsBackToTheDefaults) {
    ScratchDirectory scratch;
    scratch.write("project/tovrin.toml", kPathsConfig);
    // This is valid TOML with a value of the wrong type, so the message below names the setting
    // and lacks the "invalid tovrin.toml" prefix used for syntax errors.
    scratch.write("broken/tovrin.toml", "[format]\nwrap = 0\n");
    CurrentDirectoryGuard cwd(scratch.root());

    auto discovered = resolve_config_for_path("project/docs/a.md", std::nullopt);
    ASSERT_TRUE(discovered.has_value()) << discovered.error().message;
    EXPECT_EQ(discovered->template_delimiters, kDocsPairs);

    auto defaults = resolve_config_for_path("elsewhere/a.md", std::nullopt);
    ASSERT_TRUE(defaults.has_value());
    EXPECT_EQ(defaults->template_delimiters, kDefaultPairs);
    EXPECT_FALSE(defaults->config_dir.has_value());

    // broken/sub does not exist; the search climbs the path's components regardless. Once a file
    // is found, its failure is returned and the defaults are not used in its place.
    auto broken = resolve_config_for_path("broken/sub/a.md", std::nullopt);
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().message, "format.wrap must be a string");
    EXPECT_EQ(broken.error().path, fs::path("broken/tovrin.toml"));
}

TEST(ConfigCache, ReadsEachDiscoveredFileOncePerRun) {
    ScratchDirectory scratch;
    const fs::path config_file = scratch.write("tovrin.toml", kPathsConfig);
    CurrentDirectoryGuard cwd(scratch.root());

    ConfigCache cache;
    auto first = cached_config_for(cache, "docs/a.md");
    ASSERT_TRUE(first.has_value()) << first.error().message;
    EXPECT_EQ((*first)->template_delimiters, kDocsPairs);

    // Spoiling the file after the first read changes nothing for this run.
    scratch.write("tovrin.toml", "not toml at all");
    auto second = cached_config_for(cache, "docs/deeper/b.md");
    ASSERT_TRUE(second.has_value()) << second.error().message;
    EXPECT_EQ((*second)->template_delimiters, kDocsPairs);
    // This document lies outside docs, so it gets the defaults out of the same cached file. The
    // cache must therefore hold the configuration as loaded, not the result worked out for the
    // first document.
    auto third = cached_config_for(cache, "c.md");
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ((*third)->template_delimiters, kDefaultPairs);
    EXPECT_EQ(cache.loaded.size(), 1u);

    // A new run reads it anew and fails on it, naming the discovered path.
    ConfigCache next_run;
    auto failed = cached_config_for(next_run, "docs/a.md");
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message.rfind("invalid tovrin.toml: ", 0), 0u);
    EXPECT_EQ(failed.error().path, fs::path("tovrin.toml"));
    EXPECT_EQ(failed.error().line, 1u);
    EXPECT_EQ(failed.error().column, 1u);
    // A failed load leaves no entry behind in `loaded`.
    EXPECT_TRUE(next_run.loaded.empty());
}

TEST(ConfigCache, FilesWithoutAConfigurationGetTheDefaults) {
    ScratchDirectory scratch;
    CurrentDirectoryGuard cwd(scratch.make_directory("empty"));
    ConfigCache cache;
    auto config = cached_config_for(cache, "a.md");
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ((*config)->template_delimiters, kDefaultPairs);
    EXPECT_FALSE((*config)->config_dir.has_value());
    // `loaded` counts files actually read, so handing out the defaults adds nothing to it.
    EXPECT_TRUE(cache.loaded.empty());
}

TEST(ConfigCache, SharesOneConfigurationUnlessPathsEntriesMakeItPerFile) {
    ScratchDirectory scratch;
    scratch.write("plain/tovrin.toml", "[format]\ncompact = true\n");
    scratch.write("keyed/tovrin.toml", kPathsConfig);
    CurrentDirectoryGuard cwd(scratch.root());

    ConfigCache cache;
    auto a = cached_config_for(cache, "plain/a.md");
    auto b = cached_config_for(cache, "plain/sub/b.md");
    ASSERT_TRUE(a.has_value() && b.has_value());
    // This compares the pointer-like handles, not the contents: both documents must share one
    // object. The same holds for the defaults two lines below.
    EXPECT_EQ(*a, *b);
    EXPECT_EQ((*a)->format.compact, true);
    EXPECT_EQ(*cached_config_for(cache, "x.md"), *cached_config_for(cache, "y/x.md"));

    // With `paths` entries every file gets its own, and the entries apply
    // to the files below their key only, however the cache was filled.
    auto outside = cached_config_for(cache, "keyed/a.md");
    auto inside = cached_config_for(cache, "keyed/docs/a.md");
    auto outside_again = cached_config_for(cache, "keyed/b.md");
    ASSERT_TRUE(outside.has_value() && inside.has_value() && outside_again.has_value());
    // Both documents lie outside docs and have equal settings, yet the objects differ. The two
    // handles are alive together, so a reused address cannot confuse the comparison.
    EXPECT_NE(*outside, *outside_again);
    EXPECT_EQ((*outside)->template_delimiters, kDefaultPairs);
    EXPECT_EQ((*inside)->template_delimiters, kDocsPairs);
    EXPECT_EQ((*outside_again)->template_delimiters, kDefaultPairs);
    EXPECT_EQ(cache.loaded.size(), 2u);
}

TEST(DiscoverConfigFileCached, AnswersLikeAFreshSearchWhateverWasAskedBefore) {
    ScratchDirectory scratch;
    scratch.write("tovrin.toml", kValidConfig);
    scratch.write("a/b/tovrin.toml", kValidConfig);
    scratch.make_directory("a/b/c/d");
    scratch.make_directory("a/x");
    CurrentDirectoryGuard cwd(scratch.root() / "a");

    // Deep paths first, so that later ones meet directories already passed.
    const fs::path root = scratch.root();
    // From "a", relative paths such as "x/f.md" find nothing, because the search stops at the
    // current directory, while the absolute root / "a/x/f.md" reaches the file at the scratch
    // root. Answers remembered for a directory must thus keep relative and absolute spellings
    // apart, and "./b/c/f.md" must not return the spelling stored for "b/c/f.md".
    const std::vector<fs::path> paths = {
        "b/c/d/f.md",
        "b/c/f.md",
        "b/f.md",
        "f.md",
        "x/f.md",
        "./b/c/f.md",
        "b//c/f.md",
        "b/./c/f.md",
        "../a/b/c/f.md",
        "../f.md",
        "b/c/d/",
        "b/c/..",
        ".",
        "",
        root / "a/b/c/d/f.md",
        root / "a/x/f.md",
        root / "f.md",
        "/f.md",
    };
    ConfigCache cache;
    for (const fs::path& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(discover_config_file_cached(cache, path), discover_config_file(path));
    }
    // And once more in the opposite order, on a fresh cache.
    ConfigCache reversed;
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
        SCOPED_TRACE(*path);
        EXPECT_EQ(discover_config_file_cached(reversed, *path), discover_config_file(*path));
        // Loading through the same cache between lookups also checks that the two uses do not
        // disturb each other's answers.
        EXPECT_EQ(cached_config_for(reversed, *path).has_value(), true);
    }
    // The configurations follow the same answers.
    ConfigCache configs;
    // The first document uses a/b/tovrin.toml and the second the defaults, hence different
    // objects. The next pair both reach a/b/tovrin.toml, which has no `paths` entries, and so
    // share one.
    EXPECT_NE(*cached_config_for(configs, "b/c/f.md"), *cached_config_for(configs, "x/f.md"));
    EXPECT_EQ(*cached_config_for(configs, "b/c/d/f.md"), *cached_config_for(configs, "b/f.md"));
}

} // namespace
} // namespace config_discovery_test
} // namespace tovrin

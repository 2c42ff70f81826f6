#include "core/formatter_registry.h"
#include "core/options.h"
#include "core/pipeline.h"
#include "core/source.h"
#include "core/stretch_format.h"
#include "core/yaml/read/root_cuts.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_stretch_format_test {
namespace {

constexpr YamlStretchLimits kEveryEntry{0, 0};
constexpr YamlStretchLimits kNeverCut{~std::uint64_t{0}, 0};

// Two services of a deployment file: nested mappings, flow collections,
// quoted, block and folded scalars, anchors used in the later entry, and
// comments and blank lines between the entries.
const std::string kServices = "# services\n"
                              "\n"
                              "web:\n"
                              "  image:   \"registry.example.org/web:1.2\"\n"
                              "  labels: {tier:   backend,   owner: team}\n"
                              "  ports: [80,   443]\n"
                              "  defaults: &defaults\n"
                              "    retries: 3\n"
                              "  env:\n"
                              "  - name: LOG\n"
                              "    value: 'debug: verbose'  # quoted\n"
                              "  script: |\n"
                              "    set -e\n"
                              "    echo \"start\"\n"
                              "\n"
                              "# the worker\n"
                              "worker:\n"
                              "  override: *defaults\n"
                              "  description: >-\n"
                              "    A folded text\n"
                              "    over two lines.\n"
                              "  checks:\n"
                              "    - [http,   /health, 200]\n"
                              "    - {kind:   tcp, port: 5432}\n"
                              "keep: |+\n"
                              "  kept\n"
                              "\n"
                              "\n"
                              "last:   1\n";

Expected<FormattedDocument, Diagnostic> format_yaml(const std::string& text,
                                                    const FormatOptions& options,
                                                    YamlStretchLimits limits, bool verify = false) {
    RunOptions run;
    run.yaml_stretches = limits;
    run.verify = verify;
    return format_document("file.yaml", text, DocumentKind::Yaml, options, default_config(), run);
}

// Whether the stretch path takes the text at all.
bool takes_stretches(const std::string& text, const FormatOptions& options = {}) {
    const Source source = source_from_text(text);
    const FormatterRegistry registry = build_formatter_registry(default_config());
    return format_yaml_in_stretches(source, options, default_config(), registry, kEveryEntry)
        .has_value();
}

// The text formatted in stretches and whole gives the same output, or the
// same error.
void expect_same_both_ways(const std::string& text, const FormatOptions& options = {}) {
    const auto stretched = format_yaml(text, options, kEveryEntry);
    const auto whole = format_yaml(text, options, kNeverCut);
    ASSERT_EQ(stretched.has_value(), whole.has_value()) << text;
    if (!whole) {
        EXPECT_EQ(stretched.error(), whole.error()) << text;
        return;
    }
    EXPECT_EQ(stretched->output, whole->output) << text;
    EXPECT_EQ(stretched->changed, whole->changed) << text;
}

std::vector<std::uint64_t> cut_lines(const std::string& text, std::uint64_t stretch_bytes = 0) {
    const Source source = source_from_text(text);
    std::vector<std::uint64_t> lines;
    for (const std::uint64_t cut : find_root_entry_cuts(source, stretch_bytes)) {
        lines.push_back(line_column_at(source, cut).line);
    }
    return lines;
}

TEST(YamlStretchFormat, WritesTheServicesAsTheWholeFileDoes) {
    ASSERT_TRUE(takes_stretches(kServices));
    FormatOptions narrow;
    narrow.line_width = 40;
    narrow.indent_width = 4;
    FormatOptions compact;
    compact.compact = true;
    for (const FormatOptions& options : {FormatOptions{}, narrow, compact}) {
        expect_same_both_ways(kServices, options);
    }
    // The output really is formatted: the stretches are no copy of the input.
    const auto stretched = format_yaml(kServices, FormatOptions{}, kEveryEntry);
    ASSERT_TRUE(stretched.has_value());
    EXPECT_TRUE(stretched->changed);
}

TEST(YamlStretchFormat, KeepsLineEndingsAndTheFinalLine) {
    std::string crlf;
    for (const char c : kServices) {
        if (c == '\n') {
            crlf += '\r';
        }
        crlf += c;
    }
    std::string mixed = kServices;
    mixed.replace(mixed.find("worker:\n"), 8, "worker:\r\n");
    std::string unterminated = kServices;
    unterminated.pop_back();
    for (const std::string& text : {crlf, mixed, unterminated, kServices + "\n\n# end\n"}) {
        EXPECT_TRUE(takes_stretches(text));
        expect_same_both_ways(text);
    }
}

TEST(YamlStretchFormat, LeavesFilesWithFactsBeyondOneEntryToTheWholePath) {
    const std::vector<std::string> texts = {
        "%YAML 1.2\n---\na:   1\nb:   2\n", // a directive
        "a:   1\n---\nb:   2\n",            // two documents
        "a:   1\n...\n",                    // an end marker
        "\xEF\xBB\xBF"
        "a:   1\nb:   2\n",                        // a byte-order mark
        "a:   1\n# fmt: off\nb:   2\n# fmt: on\n", // a fmt: comment
        "a:   1\nb:   [1,\n  2]\nc:\n\t- x\n",     // a tab-indented line
        "- a\n- b\n",                              // a root sequence
        "  a:   1\n  b:   2\n",                    // an indented root
        "\"a\":   1\nb:   2\n",                    // a quoted first key
        "a: 'unterminated\nb:   2\n",              // passed through whole
    };
    for (const std::string& text : texts) {
        EXPECT_FALSE(takes_stretches(text)) << text;
        expect_same_both_ways(text);
    }
}

TEST(YamlStretchFormat, LeavesARootThatDependsOnAllEntriesToTheWholePath) {
    // Compact, a root of scalars fits on one line as a whole: a stretch of
    // one entry cannot know whether the whole root does.
    FormatOptions compact;
    compact.compact = true;
    const std::string scalars = "a:   1\nb:   2\nc:   3\n";
    EXPECT_FALSE(takes_stretches(scalars, compact));
    expect_same_both_ways(scalars, compact);
    // One long entry keeps the whole root in block form.
    const std::string wide = scalars + "d: " + std::string(90, 'x') + "\n";
    expect_same_both_ways(wide, compact);
}

TEST(YamlStretchFormat, ReportsTheWholeFilesErrors) {
    FormatOptions wide;
    wide.indent_width = 4294967295ULL;
    expect_same_both_ways(kServices, wide);
    // A later entry the parser refuses: the error is the whole file's.
    expect_same_both_ways("a:   1\nb: !\n  - x\n  c: d\n");
}

TEST(YamlStretchFormat, VerifiesTheWholeFile) {
    const auto verified = format_yaml(kServices, FormatOptions{}, kEveryEntry, true);
    const auto whole = format_yaml(kServices, FormatOptions{}, kNeverCut);
    ASSERT_TRUE(verified.has_value());
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(verified->output, whole->output);
}

TEST(RootEntryCuts, CutsBeforePlainRootKeysOnly) {
    struct Case {
        std::string text;
        std::vector<std::uint64_t> lines;
    };
    const std::vector<Case> cases = {
        {"a: 1\nb: 2\nc:\n  d: 3\n", {2, 3}},
        // Comments at column 0 and empty lines stay with the entry before.
        {"a: 1\n\n# c\nb: 2\n", {4}},
        // An indented comment or a blank line holding spaces may belong to
        // the nested collection before it.
        {"a:\n  x: 1\n  # c\nb: 2\nc: 3\n", {5}},
        {"a:\n  x: 1\n  \nb: 2\nc: 3\n", {5}},
        // A sequence at the key's column belongs to the key.
        {"a:\n- 1\n- 2\nb: 2\n", {4}},
        // Keys that are no plain words are never cut before.
        {"a: 1\n\"b\": 2\n? c\n: 3\nd: 4\n", {5}},
        // A block scalar's body is skipped, also its lines that look like keys.
        {"a: |\n  b: 1\n\n  c: 2\nd: 3\n", {5}},
        // Nothing is cut after a line that leaves a quote or bracket open.
        {"a: 1\nb: [1,\n  2]\nc: 3\n", {2}},
        {"a: 1\nb: \"x\\\n  y\"\nc: 3\n", {2}},
        {"a: 1\nb: 'x\nc: y'\nd: 3\n", {2}},
        // Quotes inside plain scalars are no quotes.
        {"a: it's\nb: 2\n", {2}},
        // A file that cannot be cut at all.
        {"a: 1\n--- \nb: 2\n", {}},
        {"- a\n- b\n", {}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(cut_lines(test.text), test.lines) << test.text;
        expect_same_both_ways(test.text);
    }
}

TEST(RootEntryCuts, KeepsStretchesAtLeastTheGivenSize) {
    std::string text;
    for (int i = 0; i < 10; ++i) {
        text += "key" + std::to_string(i) + ": 123456\n"; // 13 bytes a line
    }
    EXPECT_EQ(cut_lines(text, 26), (std::vector<std::uint64_t>{3, 5, 7, 9}));
    EXPECT_EQ(cut_lines(text, 1000), std::vector<std::uint64_t>{});
}

TEST(RootEntryCuts, ReadsPlainRootKeyLines) {
    EXPECT_TRUE(is_plain_root_key_line("a:"));
    EXPECT_TRUE(is_plain_root_key_line("service_1.x-y: value"));
    EXPECT_TRUE(is_plain_root_key_line("a:\tvalue"));
    EXPECT_FALSE(is_plain_root_key_line(" a: 1"));
    EXPECT_FALSE(is_plain_root_key_line("a:b"));
    EXPECT_FALSE(is_plain_root_key_line("-a: 1"));
    EXPECT_FALSE(is_plain_root_key_line("a b: 1"));
    EXPECT_FALSE(is_plain_root_key_line("a"));
}

TEST(RootEntryCuts, FindsWhatALineLeavesOpen) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"a: \"x\"  # c", true}, {"a: 'it''s'", true},  {"a: {b: [1, 2], c: \"]\"}", true},
        {"a: x # [", true},      {"a: it's", true},     {"a: \"x", false},
        {"a: \"x\\", false},     {"a: 'x", false},      {"a: [1,", false},
        {"  2]", false},         {"a: {b: 'x}", false},
    };
    for (const auto& [line, closed] : cases) {
        EXPECT_EQ(line_closes_what_it_opens(line), closed) << line;
    }
}

} // namespace
} // namespace core_yaml_stretch_format_test
} // namespace tovrin

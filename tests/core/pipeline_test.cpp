#include "core/document/document.h"
#include "core/emit_document.h"
#include "core/formatter_registry.h"
#include "core/markdown/block_parser.h"
#include "core/markdown/planning.h"
#include "core/options.h"
#include "core/pipeline.h"
#include "core/source.h"
#include "core/wrap/long_list.h"

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_pipeline_test {
namespace {

TEST(FormatOptionsDefaults, MatchANewDocument) {
    const FormatOptions options;
    EXPECT_EQ(options.wrap.kind, WrapKind::Column);
    EXPECT_EQ(options.wrap.width, 72u);
    EXPECT_EQ(options.horizontal_rule, "---");
    EXPECT_EQ(options.newline, "\n");
    EXPECT_EQ(options.line_width, 80u);
    EXPECT_EQ(options.prose_width, 72u);
    EXPECT_EQ(options.indent_width, 2u);
    EXPECT_FALSE(options.git_filter_tables);
    EXPECT_FALSE(options.compact);
    EXPECT_EQ(options.table_widths, TableWidths::Fit);
    EXPECT_FALSE(options.canonical);
    EXPECT_TRUE(options.format_footnotes);
    EXPECT_FALSE(options.preserve_footnotes);
    EXPECT_TRUE(options.read_front_matter_options);
    EXPECT_FALSE(options.skip_embedded_formatters);
}

TEST(RunOptionsDefaults, HaveNoOverridesAndNoSwitches) {
    const RunOptions run;
    EXPECT_FALSE(run.wrap_override.has_value());
    EXPECT_FALSE(run.diagnostics);
    EXPECT_FALSE(run.verify);
    EXPECT_FALSE(run.table_widths_override.has_value());
}

TEST(FormatOptionsEqual, EveryFieldCounts) {
    struct Case {
        const char* name;
        std::function<void(FormatOptions&)> change;
    };
    const std::vector<Case> cases = {
        {"wrap kind",
         [](FormatOptions& o) {
             o.wrap = {WrapKind::Sentence, 72};
         }},
        {"wrap column", [](FormatOptions& o) { o.wrap.width = 80; }},
        {"horizontal rule", [](FormatOptions& o) { o.horizontal_rule = "***"; }},
        {"newline", [](FormatOptions& o) { o.newline = "\r\n"; }},
        {"line width", [](FormatOptions& o) { o.line_width = 81; }},
        {"prose width", [](FormatOptions& o) { o.prose_width = 71; }},
        {"indent width", [](FormatOptions& o) { o.indent_width = 4; }},
        {"git filter tables", [](FormatOptions& o) { o.git_filter_tables = true; }},
        {"compact", [](FormatOptions& o) { o.compact = true; }},
        {"table widths", [](FormatOptions& o) { o.table_widths = TableWidths::Preserve; }},
        {"canonical", [](FormatOptions& o) { o.canonical = true; }},
        {"format footnotes", [](FormatOptions& o) { o.format_footnotes = false; }},
        {"preserve footnotes", [](FormatOptions& o) { o.preserve_footnotes = true; }},
        {"front matter options", [](FormatOptions& o) { o.read_front_matter_options = false; }},
        {"skip embedded", [](FormatOptions& o) { o.skip_embedded_formatters = true; }},
    };
    const FormatOptions defaults;
    EXPECT_TRUE(defaults == FormatOptions{});
    for (const Case& c : cases) {
        FormatOptions changed;
        c.change(changed);
        EXPECT_FALSE(defaults == changed) << c.name;
        EXPECT_FALSE(changed == defaults) << c.name;
        EXPECT_TRUE(changed == changed) << c.name;
    }
}

TEST(FormatOptionsEqual, WrapNumberCountsOnlyForColumnKinds) {
    struct Case {
        WrapKind kind;
        bool widths_matter;
    };
    const std::vector<Case> cases = {
        {WrapKind::None, false},  {WrapKind::Paragraph, false},     {WrapKind::Sentence, false},
        {WrapKind::Column, true}, {WrapKind::SentenceColumn, true},
    };
    for (const Case& c : cases) {
        FormatOptions a;
        FormatOptions b;
        a.wrap = {c.kind, 40};
        b.wrap = {c.kind, 100};
        EXPECT_EQ(a == b, !c.widths_matter) << static_cast<int>(c.kind);
        b.wrap.width = 40;
        EXPECT_TRUE(a == b) << static_cast<int>(c.kind);
    }
    // Sentence:72 is not column 72, though the numbers agree.
    FormatOptions sentence_column;
    sentence_column.wrap = {WrapKind::SentenceColumn, 72};
    EXPECT_FALSE(FormatOptions{} == sentence_column);
}

} // namespace
} // namespace core_pipeline_test
} // namespace tovrin

namespace tovrin {
namespace core_pipeline_test {
namespace {

TEST(FormatDocument, RefusesUtf16BeforeLookingAtTheKind) {
    for (const std::string& bom : {std::string("\xFF\xFE"), std::string("\xFE\xFF")}) {
        const auto result = format_document("notes.txt", bom + "x", DocumentKind::Unsupported,
                                            FormatOptions{}, default_config(), RunOptions{});
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(),
                  diagnostic_with_path(diagnostic_from_message("unsupported encoding: UTF-16 BOM"),
                                       "notes.txt"));
    }
    // One byte FF is no byte-order mark: the kind test answers instead. (The
    // readers refuse invalid UTF-8 before a text gets here.)
    const auto single = format_document("a.txt", "\xFF", DocumentKind::Unsupported, FormatOptions{},
                                        default_config(), RunOptions{});
    ASSERT_FALSE(single.has_value());
    EXPECT_EQ(single.error().message, "unsupported file type");
}

TEST(FormatDocument, RefusesKindsThatAreNotFormatted) {
    const auto result = format_document("notes.txt", "text", DocumentKind::Unsupported,
                                        FormatOptions{}, default_config(), RunOptions{});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, "unsupported file type");
    EXPECT_EQ(result.error().path, std::filesystem::path("notes.txt"));
}

TEST(FormatDocument, ReportsWhetherTheOutputDiffers) {
    const auto result = format_document("a.yaml", "key: value\n", DocumentKind::Yaml,
                                        FormatOptions{}, default_config(), RunOptions{});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->output, "key: value\n");
    EXPECT_FALSE(result->changed);
    EXPECT_TRUE(result->notes.empty());
}

Expected<FormattedDocument, Diagnostic> format_markdown(std::string text,
                                                        RunOptions run_options = {}) {
    return format_document("doc.md", std::move(text), DocumentKind::Markdown, FormatOptions{},
                           default_config(), run_options);
}

TEST(FormatDocument, FormatsMarkdownAndTellsWhetherItChanged) {
    const std::tuple<std::string, std::string, bool> cases[] = {
        {"# Title #\n\ntext  \n", "# Title\n\ntext\n", true},
        {"# Title\n\ntext\n", "# Title\n\ntext\n", false},
        {"a\r\n\r\n\r\nb  ", "a\r\n\r\nb\r\n", true},
        // An empty line after a lone carriage return stays a line of its
        // own, between paragraphs as before a heading.
        {"foo   \r    \nbaz\n", "foo\r\rbaz\n", true},
        {"foo\r  \n# h\n", "foo\r\r# h\n", true},
        {"<!-- fmt: skip file -->\n# Title #  ", "<!-- fmt: skip file -->\n# Title #  ", false},
        {"---\nfmt:   1\n---\n", "---\nfmt: 1\n---\n", true},
        {"", "", false},
    };
    for (const auto& [input, output, changed] : cases) {
        const auto result = format_markdown(input);
        ASSERT_TRUE(result.has_value()) << input;
        EXPECT_EQ(result->output, output) << input;
        EXPECT_EQ(result->changed, changed) << input;
        EXPECT_TRUE(result->notes.empty());
        const auto again = format_markdown(result->output);
        ASSERT_TRUE(again.has_value()) << input;
        EXPECT_EQ(again->output, result->output) << input;
    }
}

// The file's output planned whole first and written after, as a document
// held by another one is.
std::string planned_whole_then_written(const std::string& text) {
    const Source source = source_from_text(text);
    const Config config = default_config();
    auto document =
        parse_markdown_blocks(source, 0, source.text.size(), FormatOptions{}, config, 1);
    EXPECT_TRUE(document.has_value());
    FormatOptions planning;
    plan_markdown_document(source, *document, planning, true, true);
    reset_document_plans(*document);
    const FormatterRegistry registry = build_formatter_registry(config);
    auto emitted = emit_document(source, *document, FormatOptions{}, registry, true);
    EXPECT_TRUE(emitted.has_value());
    return emitted ? emitted->text : std::string();
}

// A file is written in turns while it is planned, each turn ending at a
// block that no list group reaches over. Groups of lists that a reader
// joins (through blank lines, lazy lines, indented paragraphs and blocks
// right under them) are written as read whole when one of them must be, so
// a turn that ended inside such a group would write a list before the
// group's decision. Each case must come out as planning everything first.
TEST(FormatDocument, WritesInTurnsAsPlanningEverythingFirstWould) {
    const char* const cases[] = {
        "* a\n* b\n\n# Heading\n\n+ c\n\n- d\n",
        "- a\n\n  indented paragraph\n\n* b\n\n```\ncode\n```\n\n- c\n",
        "Text\n* star under text\n\n- dash\n\n# H\n\n-   spaced\n",
        "1. one\nlazy line\n2. two\n<div>\n</div>\n\n- x\n# h\n* y\n",
        "- a\n```\nx\n```\n- b\n\n---\n\n+ c\n",
        "::: note\n- a\n:::\n\n* b\n\n::: other\n+ c\n:::\n",
        "- a\n- b  \nlazy\n\n> quote\n- c\n\n| x |\n|---|\n\n*\ntext\n",
    };
    for (const char* const input : cases) {
        const auto result = format_markdown(input);
        ASSERT_TRUE(result.has_value()) << input;
        EXPECT_EQ(result->output, planned_whole_then_written(input)) << input;
    }
}

// A list of many items is planned and written a stretch of items at a time;
// what reaches from one stretch into the next still decides for the whole
// list: here a fence left open right before the second stretch, which runs
// on over the items after it and keeps the list as read.
TEST(FormatDocument, WritesALongListAsAWholeListIsWritten) {
    const std::string open_fence = "* open\n\n  ```\n  code\n  code\n";
    std::string input;
    std::string output;
    std::string fenced;
    for (int i = 0; i < 12000; ++i) {
        const std::string item = "* item " + std::to_string(i) + "\n  continued\n";
        if (fenced.size() < kListStretchBytes &&
            fenced.size() + item.size() + open_fence.size() >= kListStretchBytes) {
            fenced += open_fence;
        }
        input += item;
        fenced += item;
        output += "- item " + std::to_string(i) + " continued\n";
    }
    const std::pair<std::string, std::string> cases[] = {{input, output}, {fenced, fenced}};
    for (const auto& [text, expected] : cases) {
        const auto result = format_markdown(text);
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->output == expected);
        const auto again = format_markdown(result->output);
        ASSERT_TRUE(again.has_value());
        EXPECT_TRUE(again->output == result->output);
    }
}

TEST(FormatDocument, MarkdownErrorsCarryThePathAndTheirPosition) {
    const auto result = format_markdown("text\n\n<!-- fmt: markdown -->\n<div>\n</div>\n");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, "fmt: markdown targets an unsupported Markdown block");
    EXPECT_EQ(result.error().path, std::filesystem::path("doc.md"));
    EXPECT_EQ(result.error().line, 4u);
}

TEST(FormatDocument, VerifiesMarkdownOutputThatOpensWithAFenceLine) {
    RunOptions verify;
    verify.verify = true;
    // Breaks written as "---" would read back as front matter: a break on
    // the first line keeps the breaks as read, and the output verifies.
    const auto breaks = format_markdown("***\ntext\n\n***\n", verify);
    ASSERT_TRUE(breaks.has_value());
    EXPECT_EQ(breaks->output, "***\ntext\n\n***\n");
    EXPECT_FALSE(breaks->changed);
    // Front matter that keeps its values passes.
    const auto front = format_markdown("---\na:   [1,2]\n---\ntext  \n", verify);
    ASSERT_TRUE(front.has_value());
    EXPECT_TRUE(front->changed);
}

TEST(SourceSizeLimit, AcceptsTheLargestSpanAndNothingMore) {
    EXPECT_FALSE(source_size_error(4294967294ULL).has_value());
    EXPECT_EQ(source_size_error(4294967295ULL),
              "source input exceeds supported maximum of 4294967294 bytes");
}

TEST(MergeFormatSettings, AppliesFileSettingsThenCommandLineOverrides) {
    FormatOptions runner;
    runner.compact = true;
    Config config = default_config();
    config.format.compact = false;
    config.format.wrap = WrapMode{WrapKind::Sentence, 0};
    config.format.table_widths = TableWidths::Preserve;
    config.format.markdown_horizontal_rule = "***";

    // The file cannot switch compact off, and its wrap beats the runner's default.
    FormatOptions merged = merge_format_settings(runner, config, RunOptions{});
    EXPECT_TRUE(merged.compact);
    EXPECT_EQ(merged.wrap, (WrapMode{WrapKind::Sentence, 0}));
    EXPECT_EQ(merged.table_widths, TableWidths::Preserve);
    EXPECT_EQ(merged.horizontal_rule, "***");

    // Values typed on the command line win over the file.
    RunOptions typed;
    typed.wrap_override = WrapMode{WrapKind::Column, 72};
    typed.table_widths_override = TableWidths::Fit;
    merged = merge_format_settings(runner, config, typed);
    EXPECT_EQ(merged.wrap, (WrapMode{WrapKind::Column, 72}));
    EXPECT_EQ(merged.table_widths, TableWidths::Fit);

    // A file setting compact on switches it on.
    config.format.compact = true;
    EXPECT_TRUE(merge_format_settings(FormatOptions{}, config, RunOptions{}).compact);
    // Nothing set keeps the runner's values.
    merged = merge_format_settings(runner, default_config(), RunOptions{});
    EXPECT_TRUE(merged == runner);
}

} // namespace
} // namespace core_pipeline_test
} // namespace tovrin

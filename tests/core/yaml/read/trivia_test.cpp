// The trivia reader and the directive checks of YAML regions.
#include "core/directives/comments.h"
#include "core/yaml/model_dump.h"
#include "core/yaml/parse_fixture.h"
#include "core/yaml/read/trivia.h"
#include "support/yaml_markdown_mode.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_read_trivia_test {
namespace {

// A region over a whole text, with the Config given (default: the built-in one).
struct Region {
    explicit Region(std::string text, Config region_config = default_config())
        : source(source_from_text(std::move(text))), config(std::move(region_config)),
          context(new_yaml_plan_context(source, config, 0, source.text.size(), FormatOptions{},
                                        testing::with_markdown(YamlFormatMode{}))) {}

    // One call of the reader: its trivia as "kind@offset\"text\"" lines, or the error.
    std::string read() {
        auto trivia = read_yaml_trivia(context);
        if (!trivia) {
            return "error " + std::to_string(trivia.error().line) + ":" +
                   std::to_string(trivia.error().column) + ": " + trivia.error().message;
        }
        std::string out;
        for (const YamlTriviaSpan& item : *trivia) {
            static const char* const kNames[] = {"blank", "comment", "directive", "marker"};
            out += kNames[static_cast<int>(item.kind)];
            out += dump_yaml_span(source.text, item.span) + "\n";
        }
        return out;
    }

    Source source;
    Config config;
    YamlPlanContext context;
};

TEST(YamlTrivia, KindsOfLinesUpToTheNodeLine) {
    Region region("\n   \n# note\n%YAML 1.2\n%TAG \n# fmt: compact\n---\n... # end\nkey: 1\n");
    EXPECT_EQ(region.read(), "blank@0\"\\n\"\n"
                             "blank@1\"   \\n\"\n"
                             "comment@5\"# note\\n\"\n"
                             "directive@12\"%YAML 1.2\\n\"\n"
                             "directive@22\"%TAG \\n\"\n"
                             "directive@28\"# fmt: compact\\n\"\n"
                             "marker@43\"---\\n\"\n"
                             "marker@47\"... # end\\n\"\n");
    EXPECT_EQ(region.context.cursor, 8U); // the node line is left for the parser
    EXPECT_EQ(region.context.tracker.pending.size(), 1U);
}

TEST(YamlTrivia, StopsBeforeTabIndentedAndPercentWithoutSpace) {
    Region tab("# a\n  \t# b\n");
    EXPECT_EQ(tab.read(), "comment@0\"# a\\n\"\n");
    EXPECT_EQ(tab.context.cursor, 1U);
    // Also a line of white space whose spaces are followed by a TAB.
    Region blank_tab("\n  \t\n");
    EXPECT_EQ(blank_tab.read(), "blank@0\"\\n\"\n");
    EXPECT_EQ(blank_tab.context.cursor, 1U);

    Region percent("%YAMLX\n");
    EXPECT_EQ(percent.read(), "");
    EXPECT_EQ(percent.context.cursor, 0U);
}

TEST(YamlTrivia, StartMarkerWithValueIsRecordedOnce) {
    Region region("# c\n--- value\n");
    auto first = read_yaml_trivia(region.context);
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(first->size(), 2U);
    EXPECT_EQ(first->back().span, new_span(4, 8));
    EXPECT_EQ(first->back().kind, YamlTriviaKind::DocumentMarker);
    EXPECT_EQ(region.context.cursor, 1U);
    // Read again at the same line with the trivia handed back: no second copy.
    region.context.pending_trivia = std::move(*first);
    EXPECT_EQ(region.read(), "comment@0\"# c\\n\"\nmarker@4\"--- \"\n");
    EXPECT_EQ(region.context.cursor, 1U);
}

TEST(YamlTrivia, PendingTriviaComeFirst) {
    Region region("# b\nx\n");
    region.context.pending_trivia.push_back(YamlTriviaSpan{new_span(0, 0), YamlTriviaKind::Blank});
    EXPECT_EQ(region.read(), "blank@0\"\"\ncomment@0\"# b\\n\"\n");
    EXPECT_TRUE(region.context.pending_trivia.empty());
}

TEST(YamlTrivia, SkipFileStopsTheReader) {
    Region region("# fmt: skip file\n# after\nkey: 1\n");
    EXPECT_EQ(region.read(), "directive@0\"# fmt: skip file\\n\"\n");
    EXPECT_TRUE(region.context.document.skip);
    EXPECT_EQ(region.context.cursor, 1U);
    // Once set, nothing more is read.
    EXPECT_EQ(region.read(), "");
    EXPECT_EQ(region.context.cursor, 1U);
}

// Errors of the reader sit on the comment's "#".
TEST(YamlTrivia, DirectiveErrors) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"  # fmt: bogus\n", "error 1:3: unknown embedded formatter: bogus"},
        {"# fmt: off\n# fmt: off\n", "error 2:1: nested fmt: off"},
        {"# fmt: on\n", "error 1:1: fmt: on without active fmt: off"},
        {"# fmt: compact maybe\n", "error 1:1: invalid fmt: compact directive"},
        {"# fmt: template.delimiters \"<<\" \">>\"\n# other\n",
         "error 1:1: fmt: template.delimiters needs explicit scope"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Region region(c.text);
        EXPECT_EQ(region.read(), c.expected);
    }
}

TEST(YamlTrivia, EmbeddedFormatterNamesFromConfigAndAliases) {
    Config config = default_config();
    config.embedded["mine"] = FormatterCommand{{"cat"}, ".txt", false};
    Region configured("# fmt: mine\nx\n", config);
    EXPECT_EQ(configured.read(), "directive@0\"# fmt: mine\\n\"\n");
    ASSERT_EQ(configured.context.tracker.pending.size(), 1U);
    EXPECT_EQ(configured.context.tracker.pending[0].state.formatter, "mine");

    Region alias("# fmt: python\nx\n");
    EXPECT_EQ(alias.read(), "directive@0\"# fmt: python\\n\"\n");
}

// A template.delimiters directive without scope: next above a node line,
// from-here standing alone between blank lines (or region ends).
TEST(YamlTrivia, TemplateDelimiterScopeFromTheLinesAround) {
    Region above_key("# fmt: template.delimiters \"<<\" \">>\"\nkey: 1\n");
    EXPECT_EQ(above_key.read(),
              "directive@0\"# fmt: template.delimiters \\\"<<\\\" \\\">>\\\"\\n\"\n");
    EXPECT_EQ(above_key.context.tracker.pending.size(), 1U);

    Region alone("a: 1\n\n# fmt: template.delimiters \"<<\" \">>\"\n\nb: 2\n");
    alone.context.cursor = 1;
    alone.read();
    EXPECT_TRUE(alone.context.tracker.pending.empty());
    ASSERT_EQ(alone.context.tracker.current.delimiters.size(), 5U);
    EXPECT_EQ(alone.context.tracker.current.delimiters.back(), (DelimiterPair{"<<", ">>"}));

    Region only_line("# fmt: template.delimiters \"<<\" \">>\"");
    only_line.read();
    EXPECT_TRUE(only_line.context.tracker.pending.empty());

    // An explicit "scope=next" stays next even with only comments after it.
    Region explicit_next("# fmt: template.delimiters \"<<\" \">>\" scope=next\n# c\n");
    explicit_next.read();
    EXPECT_EQ(explicit_next.context.tracker.pending.size(), 1U);
}

// File-scope directives are also gathered as the region's file overrides.
TEST(YamlTrivia, FileScopeDirectivesFillTheFileOverrides) {
    Region region("# fmt: compact scope=file\n# fmt: template.delimiters \"<<\" \">>\" scope=file\n"
                  "# fmt: markdown scope=next\n");
    region.read();
    EXPECT_EQ(region.context.file_overrides.compact, TriState::Yes);
    ASSERT_EQ(region.context.file_overrides.delimiters.size(), 1U);
    EXPECT_EQ(region.context.file_overrides.delimiters[0], (DelimiterPair{"<<", ">>"}));
    EXPECT_EQ(region.context.file_overrides.markdown, TriState::Unset);
}

TEST(YamlTrivia, PositionChecks) {
    Region region("key: value # fmt: skip\nk2: # fmt: skip\n- x # fmt: compact maybe\n- # note\n");
    const auto range = [&](std::size_t start, std::size_t end) {
        return std::optional<ByteRange>(ByteRange{start, end});
    };
    // A directive after a value with content is refused at its "#".
    const auto refused =
        check_trailing_comment_directive(region.context, YamlPositionComment{true, 11, 22, 5, 10});
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->message, "fmt directive is not supported in this position");
    EXPECT_EQ(refused->column, 12U);
    // After an empty value (properties only count as empty) it is left alone.
    EXPECT_FALSE(
        check_trailing_comment_directive(region.context, YamlPositionComment{true, 27, 38, 26, 26})
            .has_value());
    EXPECT_FALSE(
        check_trailing_comment_directive(region.context, YamlPositionComment{false, 0, 0, 5, 10})
            .has_value());
    // A malformed directive gives its own message at its "#".
    const auto malformed = reject_positioned_directive(region.context, range(43, 63));
    ASSERT_TRUE(malformed.has_value());
    EXPECT_EQ(malformed->message, "invalid fmt: compact directive");
    EXPECT_EQ(malformed->line, 3U);
    EXPECT_EQ(malformed->column, 5U);
    EXPECT_FALSE(reject_positioned_directive(region.context, range(66, 72)).has_value());
    EXPECT_FALSE(reject_positioned_directive(region.context, std::nullopt).has_value());
    // An entry's directive is accepted and queued; an ordinary comment is not.
    auto accepted = accept_entry_directive(region.context, range(27, 38));
    ASSERT_TRUE(accepted.has_value());
    EXPECT_TRUE(*accepted);
    EXPECT_EQ(region.context.tracker.pending.size(), 1U);
    auto ordinary = accept_entry_directive(region.context, range(66, 72));
    ASSERT_TRUE(ordinary.has_value());
    EXPECT_FALSE(*ordinary);
}

TEST(YamlTrivia, TargetErrorsNameTheFormatter) {
    Region region("x\n");
    DirectiveState named = initial_directive_state();
    named.formatter = "black";
    const std::uint32_t with_name = intern_directive_state(region.context.document.states, named);
    DirectiveState unset;
    const std::uint32_t markdown_unset =
        intern_directive_state(region.context.document.states, unset);
    EXPECT_EQ(embedded_formatter_target_error(region.context, with_name, 0).message,
              "fmt: black targets a literal block scalar");
    EXPECT_EQ(markdown_target_error(region.context, with_name, 0)->message,
              "fmt: black targets a literal block scalar");
    EXPECT_EQ(markdown_target_error(region.context, markdown_unset, 0)->message,
              "fmt: markdown targets a scalar value");
    // The initial state has markdown off: nothing to report.
    EXPECT_FALSE(markdown_target_error(region.context, 0, 0).has_value());
}

} // namespace
} // namespace core_yaml_read_trivia_test
} // namespace tovrin

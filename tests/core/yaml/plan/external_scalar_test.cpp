// Block scalars handed to an outside formatter: whatever the formatter
// answers, the file written must read back with the answer as the scalar's
// value, or keep the scalar as read when no block scalar can hold it.
#include "core/options.h"
#include "core/pipeline.h"
#include "core/yaml/compare/comparison_value.h"
#include "core/yaml/parse_fixture.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_plan_external_scalar_test {
namespace {

// Stands in for the program's process runner: every formatter answers the
// second word of its command, whatever the chunk.
FormatterRun answer_of_command(const FormatterRegistry&, std::string_view,
                               const FormatterEntry& entry, std::string_view, std::uint64_t) {
    FormatterRun run;
    run.kind = FormatterRunKind::Formatted;
    run.text = entry.formatter.command.at(1);
    return run;
}

// A configuration whose formatter "fx" ignores its input and gives the answer.
Config answering(std::string_view answer) {
    Config config = default_config();
    config.embedded.emplace("fx", FormatterCommand{{"answer", std::string(answer)}, ".txt", false});
    return config;
}

std::string format_with(std::string_view input, const Config& config) {
    RunOptions run;
    run.formatter_runner = answer_of_command;
    auto result = format_document("t.yaml", std::string(input), DocumentKind::Yaml, FormatOptions{},
                                  config, run);
    if (!result) {
        return "error: " + result.error().message;
    }
    return result->output;
}

// The value of the one block scalar of a YAML text, as our reader reads it
// (under the configuration that names the formatter); "<parse error>", "<no
// block scalar>" or "<unreadable>" when it cannot.
std::string block_scalar_value(std::string_view text, const Config& config) {
    auto parsed = parse_yaml_text(text, config);
    if (!parsed || !parsed->yaml) {
        return "<parse error>";
    }
    for (const YamlNode& node : parsed->yaml->nodes) {
        const auto* scalar = std::get_if<YamlScalar>(&node.payload);
        if (scalar == nullptr || !scalar_extras(*scalar).header) {
            continue;
        }
        const YamlScalarValue value =
            formatted_scalar_value(text, *scalar, scalar_extras(*scalar).header->indent_column);
        if (value.kind == YamlScalarValueKind::Unreadable) {
            return "<unreadable>";
        }
        return std::string(value.text());
    }
    return "<no block scalar>";
}

constexpr std::string_view kInput = "top:\n  # fmt: fx\n  k: |\n    old\n  m: 1\n";

TEST(ExternalBlockScalar, WrittenAnswersReadBackAsTheAnswer) {
    struct Case {
        const char* name;
        std::string answer;
        std::string value; // what the written scalar must read back as
        std::string header;
    };
    const Case cases[] = {
        {"plain", "x = 1\n", "x = 1\n", "  k: |\n"},
        // A first line that starts with a space needs the digit: without it
        // the space would be taken for indentation.
        {"indented first line", "  a\nb\n", "  a\nb\n", "  k: |2\n"},
        {"every line indented", "  a\n  b\n", "  a\n  b\n", "  k: |2\n"},
        {"spaces-only first line", "   \nx\n", "   \nx\n", "  k: |2\n"},
        {"empty lines then indented", "\n\n  x\n", "\n\n  x\n", "  k: |2\n"},
        // One empty line is kept only by keep chomping.
        {"only a line break", "\n", "\n", "  k: |+\n"},
        {"two line breaks", "\n\n", "\n\n", "  k: |+\n"},
        {"empty", "", "", "  k: |-\n"},
        // An answer without a final line break gets the header's.
        {"no final line break", "x", "x\n", "  k: |\n"},
        {"trailing empty lines", "x\n\n", "x\n\n", "  k: |+\n"},
        // A TAB is no indentation: no digit needed.
        {"tab first", "\tx\n", "\tx\n", "  k: |\n"},
    };
    for (const Case& c : cases) {
        const Config config = answering(c.answer);
        const std::string once = format_with(kInput, config);
        EXPECT_NE(once.find(c.header), std::string::npos) << c.name << ":\n" << once;
        EXPECT_EQ(block_scalar_value(once, config), c.value) << c.name << ":\n" << once;
        EXPECT_TRUE(once.ends_with("  m: 1\n")) << c.name << ":\n" << once;
        // The formatter answers the same again: the file does not change.
        EXPECT_EQ(format_with(once, config), once) << c.name;
    }
}

TEST(ExternalBlockScalar, AnswersNoBlockScalarCanHoldKeepTheScalarAsRead) {
    const std::string deep = "a:\n  b:\n    c:\n      d:\n        # fmt: fx\n        k: |\n"
                             "                  old\n";
    struct Case {
        const char* name;
        std::string input;
        std::string answer;
    };
    const Case cases[] = {
        {"control character", std::string(kInput),
         "a\x01"
         "b\n"},
        {"byte-order mark", std::string(kInput), "\xEF\xBB\xBFx\n"},
        {"line separator", std::string(kInput),
         "a\xE2\x80\xA8"
         "b\n"},
        {"paragraph separator", std::string(kInput),
         "a\xE2\x80\xA9"
         "b\n"},
        {"lone carriage return", std::string(kInput), "a\rb\n"},
        // The body stands ten columns right of its key: no digit says that.
        {"digit out of range", deep, "  x\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_with(c.input, answering(c.answer)), c.input) << c.name;
    }
    // Within range the same deep body is written with its digit.
    const Config config = answering("x\n");
    const std::string written = format_with(deep, config);
    EXPECT_EQ(block_scalar_value(written, config), "x\n") << written;
}

TEST(ExternalBlockScalar, CrlfFileGetsCrlfAnswerLines) {
    const std::string input = "# fmt: fx\r\nk: |\r\n  x=1\r\n  y=2\r\nm: 1\r\n";
    // LF lines become CR LF; a CR LF pair the formatter wrote stays one.
    EXPECT_EQ(format_with(input, answering("x = 1\ny = 2\r\n")),
              "# fmt: fx\r\nk: |\r\n  x = 1\r\n  y = 2\r\nm: 1\r\n");
    // An LF file is left with LF lines.
    EXPECT_EQ(format_with("# fmt: fx\nk: |\n  x=1\n", answering("x = 1\n")),
              "# fmt: fx\nk: |\n  x = 1\n");
}

} // namespace
} // namespace core_yaml_plan_external_scalar_test
} // namespace tovrin

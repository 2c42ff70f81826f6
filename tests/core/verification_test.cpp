// When a changed output is verified: a tree holding YAML always, and a
// Markdown output without YAML when its first line now reads as a front
// matter fence. And what the verification answers: every output that
// changes the data is refused, every output that keeps it is accepted,
// whether the output was written by the formatter or by the test.
#include "core/options.h"
#include "core/pipeline.h"
#include "core/source.h"
#include "core/verification.h"
#include "core/yaml/plan_context.h"
#include "core/yaml/region.h"
#include "support/yaml_markdown_mode.h"

#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_verification_test {
namespace {

TEST(VerificationApplies, TreeHoldingYaml) {
    EXPECT_TRUE(
        verification_applies(new_document(DocumentKind::Yaml, 0, 0), DocumentKind::Yaml, "a: 1\n"));
    Document host = new_document(DocumentKind::Python, 0, 0);
    Document markdown = new_document(DocumentKind::Markdown, 0, 0);
    markdown.children.push_back(new_document(DocumentKind::Yaml, 0, 0));
    host.children.push_back(std::move(markdown));
    EXPECT_TRUE(verification_applies(host, DocumentKind::Python, "x = 1\n"));
}

TEST(VerificationApplies, MarkdownOutputOpeningWithAFence) {
    const Document markdown = new_document(DocumentKind::Markdown, 0, 0);
    const struct {
        const char* output;
        bool verified;
    } cases[] = {
        {"---\ntext\n", true},   {"--- \t\r\ntext\n", true}, {"\xEF\xBB\xBF---", true},
        {" ---\ntext\n", false}, {"----\n", false},          {"", false},
        {"text\n---\n", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verification_applies(markdown, DocumentKind::Markdown, c.output), c.verified)
            << c.output;
    }
    EXPECT_FALSE(verification_applies(new_document(DocumentKind::Python, 0, 0),
                                      DocumentKind::Python, "---\n"));
}

constexpr std::string_view kAccepted = "accepted";
constexpr std::string_view kChanged = "formatter changed the YAML value";
constexpr std::string_view kInvalid = "formatter produced invalid YAML";

// The verification's answer for a YAML input and an output of the test's
// choosing: "accepted" or the error's message.
std::string verify_yaml_output(std::string_view input, std::string_view output) {
    const Source source = source_from_text(std::string(input));
    FormatOptions options;
    const Config config = default_config();
    auto parsed = format_yaml_region(source, 0, source.text.size(), options, config,
                                     testing::with_markdown(kYamlModeStandard));
    if (!parsed) {
        return "input refused: " + parsed.error().message;
    }
    auto verified = verify_formatted_output(std::move(*parsed), source.text, output,
                                            DocumentKind::Yaml, options, config);
    return verified ? std::string(kAccepted) : verified.error().message;
}

TEST(VerifyFormattedOutput, RefusesEveryChangeOfValue) {
    const struct {
        const char* input;
        const char* output;
        std::string_view answer;
    } cases[] = {
        // Keys holding ":" or a quote, and whole entries made one string.
        {"http://x: []\n", "'http://x: []'\n", kChanged},
        {"it's: {}\n", "\"it's: {}\"\n", kChanged},
        {"k:\n  - t::\n", "k:\n  - 't::'\n", kChanged},
        {"n:\n  a:b: [1]\n", "n: 'a:b: [1]'\n", kChanged},
        {"-x: {}\n", "'-x: {}'\n", kChanged},
        {"x: {d: it's}\n", "x: {d: \"it's}\"}\n", kChanged},
        {"a: {b: it's x, c: d}\n", "a: {b: \"it's x, c: d}\"}\n", kChanged},
        // A comment taken into the value.
        {"k: it's # c\n", "k: \"it's # c\"\n", kChanged},
        // A root plain scalar over two lines that lost a space.
        {"a\n-  r\n", "a\n- r\n", kChanged},
        // A value continued left of its first line ("aa bb") cut to its first line.
        {"k:\n      aa\n   bb\n", "k: aa\n", kChanged},
        // A forbidden character the input did not hold.
        {"a: 1 # x\n", "a: 1 # x\x01\n", kInvalid},
        {"a: 1 # x\x01\n", "a: 1 # x\x01\x01\n", kInvalid},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verify_yaml_output(c.input, c.output), c.answer) << c.input << "=>" << c.output;
    }
}

TEST(VerifyFormattedOutput, AcceptsWhatKeepsTheValue) {
    const struct {
        const char* input;
        const char* output;
    } cases[] = {
        // The emitter unquotes "?x", a plain scalar as any other.
        {"- '?x'\n", "- ?x\n"},
        // A folded line starting with "&" or "*" is body text.
        {"- e: o &c\n", "- e: >-\n    o\n    &c\n"},
        {"- e: o *c\n", "- e: >-\n    o\n    *c\n"},
        {"- - e: o &c\n", "- - e: >-\n      o\n      &c\n"},
        // A "#" glued to a word inside brackets starts no comment.
        {"- d:\n    - x (#5).\n  n: m\n", "- d: [x (#5).]\n  n: m\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verify_yaml_output(c.input, c.output), kAccepted) << c.input << "=>" << c.output;
    }
    // A NUL makes the input no YAML: it is written as read, and verification
    // accepts exactly that.
    const std::string nul_input("a:   1 # x\0\n", 12);
    EXPECT_EQ(verify_yaml_output(nul_input, nul_input), kAccepted);
}

// Formats through the pipeline with --verify on: the output must be
// accepted, equal to the expected text, and format to itself.
struct VerifiedRow {
    const char* name;
    std::string input;
    std::string output;
    std::function<void(FormatOptions&)> options;
};

TEST(VerifyFormattedOutput, AcceptsTheFormattersOwnOutput) {
    const auto widths = [](std::uint64_t line, std::uint64_t prose) {
        return [=](FormatOptions& options) {
            options.line_width = line;
            options.prose_width = prose;
        };
    };
    const auto compact = [](FormatOptions& options) { options.compact = true; };
    const VerifiedRow rows[] = {
        {"unquoted_question_mark_item", "- '?x'\n", "- ?x\n", nullptr},
        {"folded_line_starting_with_an_anchor", "- e: o &c\n", "- e: >-\n    o\n    &c\n",
         widths(1, 1)},
        {"folded_line_starting_with_an_alias", "- e: o *c\n", "- e: >-\n    o\n    *c\n",
         widths(1, 1)},
        {"hash_inside_a_compact_flow_item",
         "      - description: \n          - Manage MongoDB User Roles (#530).\n"
         "        name: mongodb_role\n        namespace: community\n",
         "      - description: [Manage MongoDB User Roles (#530).]\n"
         "        name: mongodb_role\n        namespace: community\n",
         compact},
        {"nul_in_a_comment_written_as_read", std::string("a:   1 # x\0\n", 12),
         std::string("a:   1 # x\0\n", 12), nullptr},
        // Found by the YAML fuzzer: a continuation line that holds only a tag
        // once its trailing blank is gone; a quote inside a plain key written
        // into a flow mapping; a root on a "---" line folded there.
        {"continuation_line_holding_only_a_tag", "k: a \t \n  !!str \n", "k: a \t \n  !!str\n",
         nullptr},
        {"quote_inside_a_plain_key_written_in_flow", "fl \"ow: {a: 1}\nseq: [1]\n",
         "{fl \"ow: {a: 1}, seq: [1]}\n", compact},
        {"root_on_a_marker_line_folded", "--- aaaa bbbb\n", "--- >-\n  aaaa\n  bbbb\n",
         widths(80, 1)},
        // A plain root split off from the one before it is more text of that
        // scalar: folding it into a block scalar changed the value.
        {"split_off_plain_root_kept_as_read", "  a\n b c\n", "  a\n b c\n", widths(80, 1)},
        // A plain value below its key continues on a line left of its first
        // line while that line is indented past the key.
        {"value_continued_left_of_its_first_line", "k:\n      aa\n   bb\n", "k: aa\n   bb\n",
         nullptr},
        {"item_value_continued_left_of_its_first_line", "-\n      aa\n  bb\n", "- aa\n  bb\n",
         nullptr},
        // A quote starting a line inside a plain scalar over lines is text of
        // that scalar: the flow sequence written without the quotes of its
        // last item was taken for one whose bracket never closes.
        {"quote_starting_a_plain_continuation_line_in_flow", "a: [e: 5 r\n 'oo, 'x']\n",
         "a: [e: 5 r\n 'oo, x]\n", compact},
    };
    for (const VerifiedRow& row : rows) {
        FormatOptions options;
        if (row.options) {
            row.options(options);
        }
        RunOptions run;
        run.verify = true;
        const auto once = format_document("t.yaml", row.input, DocumentKind::Yaml, options,
                                          default_config(), run);
        ASSERT_TRUE(once.has_value()) << row.name << ": " << once.error().message;
        EXPECT_EQ(once->output, row.output) << row.name;
        const auto again = format_document("t.yaml", once->output, DocumentKind::Yaml, options,
                                           default_config(), run);
        ASSERT_TRUE(again.has_value()) << row.name << ": " << again.error().message;
        EXPECT_FALSE(again->changed) << row.name << ": formatting the output again changed it";
    }
}

} // namespace
} // namespace core_verification_test
} // namespace tovrin

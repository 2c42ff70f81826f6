// The check gives exactly the error the whole read gives, or none where
// that read succeeds: over hand-picked faults of every stage, and over
// every one-byte deletion and insertion of a text that holds each kind of
// token.
#include "json_to_yaml/json5_text_check.h"
#include "json_to_yaml/json5_to_yaml.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace json_to_yaml_json5_text_check_test {
namespace {

void expect_same_fault(const std::string& text) {
    auto whole = read_json5_text(text);
    const std::optional<Diagnostic> checked = check_json5_text(text);
    if (whole) {
        EXPECT_FALSE(checked.has_value()) << text << "\n" << checked->message;
        return;
    }
    ASSERT_TRUE(checked.has_value()) << text << "\n" << whole.error().message;
    EXPECT_EQ(checked->message, whole.error().message) << text;
    EXPECT_EQ(checked->line, whole.error().line) << text;
    EXPECT_EQ(checked->column, whole.error().column) << text;
}

TEST(Json5TextCheck, GivesTheWholeReadsErrorForFaultsOfEveryStage) {
    const std::vector<std::string> texts = {
        "",
        "  // only a comment\n",
        "[1, 2,]",
        "{a: 1, 'b': -Infinity, true: null,}",
        // tokenizer, token pass and parser faults, and their order
        "[1, @]",
        "[- - 1]",
        "[- /* c */ - 1]",
        "[+ 'x']",
        "[-]",
        "[-",
        "-",
        std::string(300, '[') + std::string(300, ']'),
        "[1 2]",
        "{a 1}",
        "{1: 2}",
        "{a: }",
        "{a: 1",
        "{a: 1,",
        "{a:",
        "{a",
        "{",
        "[",
        "[1",
        "[1,",
        "[1, 2}",
        "{a: 1]",
        "[] []",
        "[1] /* c */ x",
        "[1, 2] @",
        "[1 2] @",
        "[1, - /* c */ - 2] [",
        "{null: 1, true: 2}",
        "[true: 1]",
        "{a: 1, b: 2 c: 3}",
        "'\u2028' x",
        "[\u2029 1 2]",
        "{\"a\\u0062\": [1,, 2]}",
        "[1, 'unterminated]",
        "[1, /* open comment",
        "[0x, 1]",
        "{a: +NaN, b: -0x1F, c: .5e3}",
        // faults of the values, the first in the text's order, after any of syntax
        "{a: 1, a: 2}",
        "{a: 1, 'a': 2}",
        "{\"\\u0061\": 1, a: 2}",
        "['\\x4']",
        "{\\u0030: 1}",
        "[1, {a: '\\u12'}, {a: 1, a: 2}]",
        "{a: {b: 1, b: 2}, a: 3}",
        "{a: 1, a: 2, 'b': '\\u1'",
        "[{a: 1}, {a: 2}, {true: 1, \"true\": 2}]",
    };
    for (const std::string& text : texts) {
        expect_same_fault(text);
    }
}

TEST(Json5TextCheck, GivesTheWholeReadsErrorAfterAnyOneByteChange) {
    const std::string text =
        "// head\n{id: 1, 'name': \"n\u00e9\", true: [+1, -.5e3, 0x1F, Infinity, NaN,],\n"
        "  /* block */ nested: {a: [[], {}], b: null,}, \u2028 last: 'x' // tail\n}\n";
    const std::string inserts = ",:[]{}-+'\"/@ \nx0\\";
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) {
            expect_same_fault(text.substr(0, at) + text.substr(at + 1));
        }
        if (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
            continue; // inside a character
        }
        for (const char insert : inserts) {
            expect_same_fault(text.substr(0, at) + insert + text.substr(at));
        }
    }
}

} // namespace
} // namespace json_to_yaml_json5_text_check_test
} // namespace tovrin

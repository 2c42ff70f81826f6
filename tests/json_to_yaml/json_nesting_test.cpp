#include "json_to_yaml/json_nesting.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace json_to_yaml_json_nesting_test {
namespace {

std::string nested(std::size_t depth, std::string_view open = "[", std::string_view close = "]") {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += open;
    }
    for (std::size_t i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

TEST(JsonNesting, AllowsTwoHundredFiftySixLevelsAndRefusesTheNext) {
    EXPECT_FALSE(prescan_json_nesting(nested(256), "JSON", 0).has_value());
    EXPECT_FALSE(prescan_json_nesting(nested(256, "{\"a\":", "}"), "JSON", 0).has_value());

    const std::optional<Diagnostic> error = prescan_json_nesting(nested(257), "JSON", 0);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, "invalid JSON: nesting exceeds 256 levels");
    EXPECT_EQ(error->line, 1U);
    EXPECT_EQ(error->column, 257U);
    EXPECT_FALSE(error->path.has_value());
    EXPECT_EQ(error->severity, Severity::Error);

    const std::optional<Diagnostic> jsonc = prescan_json_nesting(nested(300, "{"), "JSONC", 0);
    ASSERT_TRUE(jsonc.has_value());
    EXPECT_EQ(jsonc->message, "invalid JSONC: nesting exceeds 256 levels");
}

TEST(JsonNesting, CountsOnlyBracketsThatAreStructure) {
    const std::string deep = nested(300);
    const std::vector<std::string> shallow = {
        "[\"" + deep + "\"]",
        "[\"\\\"" + deep + "\"]", // an escaped quote does not end the string
        "/*" + deep + "*/ []",
        "// " + deep + "\n[]",
        "// x\r" + nested(256), // a carriage return ends a line comment
        "]]]]]" + nested(256),  // the depth never goes below zero
        std::string(256, '[') + "]" + std::string(255, ']') +
            nested(256), // closed ones do not add up
    };
    for (const std::string& text : shallow) {
        EXPECT_FALSE(prescan_json_nesting(text, "JSON", 0).has_value()) << text.substr(0, 20);
    }
    // A block comment needs its own "*/": "/*/" does not close it.
    EXPECT_FALSE(prescan_json_nesting("/*/ " + deep + " */", "JSON", 0).has_value());
    // Unterminated strings and comments simply run to the end.
    EXPECT_FALSE(prescan_json_nesting("\"\\", "JSON", 0).has_value());
    EXPECT_FALSE(prescan_json_nesting("[\"" + deep, "JSON", 0).has_value());
    // Single quotes are no strings to the scan: it overcounts rather than undercounts.
    EXPECT_TRUE(prescan_json_nesting("['" + deep + "']", "JSON", 0).has_value());
}

TEST(JsonNesting, PlacesTheErrorWithEveryLineBreakAndTheLineOffset) {
    struct Case {
        std::string prefix;
        std::size_t line_offset;
        std::uint64_t line;
        std::uint64_t column;
    };
    const std::vector<Case> cases = {
        {"\n", 0, 2, 257},
        {"\r", 0, 2, 257},
        {"\r\n", 0, 2, 257},
        {"\n\r", 0, 3, 257},
        {"\xE2\x80\xA8", 0, 2, 257},
        {"\xE2\x80\xA9\xE2\x80\xA9", 0, 3, 257},
        {"\xC2\x85", 0, 1, 258},      // U+0085 is one character, not a line break
        {"\"\xC3\xA9\" ", 0, 1, 261}, // columns count characters, not bytes
        {"", 4, 5, 257},
        {"\n\n", 9, 12, 257},
    };
    for (const Case& c : cases) {
        const std::optional<Diagnostic> error =
            prescan_json_nesting(c.prefix + nested(257), "JSON", c.line_offset);
        ASSERT_TRUE(error.has_value()) << c.prefix;
        EXPECT_EQ(error->line, c.line) << c.prefix;
        EXPECT_EQ(error->column, c.column) << c.prefix;
    }
}

TEST(JsonNesting, HostileInputsStayLinear) {
    const std::optional<Diagnostic> deep =
        prescan_json_nesting(std::string(100000, '['), "JSON", 0);
    ASSERT_TRUE(deep.has_value());
    EXPECT_EQ(deep->column, 257U);
    // Every bracket at the limit's edge: open and close 100,000 times.
    std::string sawtooth = std::string(255, '[');
    for (int i = 0; i < 100000; ++i) {
        sawtooth += "[]";
    }
    EXPECT_FALSE(prescan_json_nesting(sawtooth, "JSON", 0).has_value());
    // The error's position is computed once, over ten megabytes of lines.
    std::string long_prefix;
    for (int i = 0; i < 1000000; ++i) {
        long_prefix += "[]\r\n\xE2\x80\xA8";
    }
    const std::optional<Diagnostic> late =
        prescan_json_nesting(long_prefix + nested(257), "JSON", 0);
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->line, 2000001U);
}

} // namespace
} // namespace json_to_yaml_json_nesting_test
} // namespace tovrin

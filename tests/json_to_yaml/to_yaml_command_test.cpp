#include "json_to_yaml/to_yaml_command.h"

#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace tovrin {
namespace json_to_yaml_to_yaml_command_test {
namespace {

TEST(JsonFamilyKind, FollowsTheLastExtensionIgnoringAsciiCase) {
    using enum JsonFamilyKind;
    const std::pair<std::string, std::optional<JsonFamilyKind>> cases[] = {
        {"data.json", Json},
        {"data.JSON", Json},
        {"dir/deep/package.json", Json},
        {"log.jsonl", JsonLines},
        {"log.NDJSON", JsonLines},
        {"settings.jsonc", Jsonc},
        {"data.Json5", Json5},
        {"a.b.json5", Json5},
        {".hidden.jsonc", Jsonc},
        {"data.json/", Json},
        {"data.yaml", std::nullopt},
        {"data.json.bak", std::nullopt},
        {"data.js", std::nullopt},
        {"json", std::nullopt},
        {".json", std::nullopt},
        {"data.", std::nullopt},
        {"data..", std::nullopt},
        {"..", std::nullopt},
        {"dir/..", std::nullopt},
        {"", std::nullopt},
        {"/", std::nullopt},
        {"x.\xFF", std::nullopt},
        // Only ASCII letters fold: the dotless capital I is not "i".
        {"x.\xC4\xB0son", std::nullopt},
    };
    for (const auto& [name, kind] : cases) {
        EXPECT_EQ(json_family_kind_for_path(name), kind) << name;
    }
}

struct FramingCase {
    std::string input;
    std::string yaml;    // expected YAML text, when the framing succeeds
    std::string message; // expected error otherwise
    std::uint64_t line = 1;
    std::uint64_t column = 1;
};

TEST(JsonLinesFraming, OneFlowDocumentPerRecordOrOneErrorAtItsLine) {
    const FramingCase cases[] = {
        {"{}", "---\n{}\n", "", 1, 1},
        {"{}\n", "---\n{}\n", "", 1, 1},
        {"{\"a\": 1}\r\n[1, 2]\r\n", "---\n{\"a\":1}\n---\n[1,2]\n", "", 1, 1},
        {"1\n\"x\"\nnull", "---\n1\n---\n\"x\"\n---\nnull\n", "", 1, 1},
        // A carriage return that does not end a line stays in the record,
        // where the reader sees it as white space around the value.
        {"1\r\r\n", "---\n1\n", "", 1, 1},
        // Records are read untrimmed; White_Space around a value is the
        // reader's business.
        {"  {}  \n", "---\n{}\n", "", 1, 1},
        {"", "", "invalid JSON Lines: expected a JSON value", 1, 1},
        {"\n", "", "invalid JSON Lines: records cannot be blank", 1, 1},
        {"{}\n\n", "", "invalid JSON Lines: records cannot be blank", 2, 1},
        {"{}\n \t\n{}\n", "", "invalid JSON Lines: records cannot be blank", 2, 1},
        {"{}\r\n\r\n", "", "invalid JSON Lines: records cannot be blank", 2, 1},
        // A non-breaking space is White_Space: the line is blank.
        {"1\n\xC2\xA0\n", "", "invalid JSON Lines: records cannot be blank", 2, 1},
        {"{}\n[]\n{\"a\" 1}\n", "",
         "invalid JSON: Expected colon after the string or word in object property", 3, 6},
        {"1\n2 3\n", "", "invalid JSON: Text cannot contain more than one JSON value", 2, 3},
    };
    for (const FramingCase& c : cases) {
        auto result = json_lines_to_yaml(c.input);
        if (c.message.empty()) {
            ASSERT_TRUE(result.has_value()) << c.input << ": " << result.error().message;
            EXPECT_EQ(*result, c.yaml) << c.input;
        } else {
            ASSERT_FALSE(result.has_value()) << c.input;
            EXPECT_EQ(result.error().message, c.message) << c.input;
            EXPECT_EQ(result.error().line, c.line) << c.input;
            EXPECT_EQ(result.error().column, c.column) << c.input;
            EXPECT_FALSE(result.error().path.has_value()) << c.input;
        }
    }
}

TEST(JsonLinesFraming, LargeInputsNeitherCrashNorSlowDown) {
    std::string input;
    std::string yaml;
    for (int i = 0; i < 100000; ++i) {
        input += "[" + std::to_string(i) + "]\n";
        yaml += "---\n[" + std::to_string(i) + "]\n";
    }
    auto many = json_lines_to_yaml(input);
    ASSERT_TRUE(many.has_value());
    EXPECT_EQ(*many, yaml);

    const std::string long_string(10 * 1024 * 1024, 'x');
    auto long_record = json_lines_to_yaml("1\n\"" + long_string + "\"\n");
    ASSERT_TRUE(long_record.has_value());
    EXPECT_EQ(*long_record, "---\n1\n---\n\"" + long_string + "\"\n");

    auto deep = json_lines_to_yaml("[]\n[]\n" + std::string(100000, '[') + "\n");
    ASSERT_FALSE(deep.has_value());
    EXPECT_EQ(deep.error().message, "invalid JSON: nesting exceeds 256 levels");
    EXPECT_EQ(deep.error().line, 3u);
    EXPECT_EQ(deep.error().column, 257u);
}

} // namespace
} // namespace json_to_yaml_to_yaml_command_test
} // namespace tovrin

/*
 * Checks the way from JSON-family text to YAML at three depths: the kind chosen from a path's
 * extension, the framing of JSON Lines records as YAML documents, and the full conversion that
 * formats the text and hands it to a write callback. The larger tests build long inputs of
 * repeating shapes and compare the output with a reference made by converting the whole text at
 * once and passing it to format_document. That reference clears the template delimiters and skips
 * embedded formatters, so the comparison holds only while the conversion formats under equivalent
 * settings. Faults are put in the last record, where an error must still arrive before the
 * callback has been called once.
 */
#include "config/discovery.h"
#include "core/document_kind.h"
#include "core/options.h"
#include "json_to_yaml/json5_to_yaml.h"
#include "json_to_yaml/json_to_yaml.h"
#include "json_to_yaml/to_yaml_command.h"
#include "support/scratch_directory.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace json_to_yaml_to_yaml_command_test {
namespace {

TEST(JsonFamilyKind, FollowsTheLastExtensionIgnoringAsciiCase) {
    using enum JsonFamilyKind;
    // The last extension decides, so "data.json.bak" has no kind while "a.b.json5" has one. A name
    // that is only a dot and a word, such as ".json", has no extension. A trailing slash is
    // ignored here, although std::filesystem::path::extension finds nothing in "data.json/".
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

// An empty message marks a case that must succeed, and then line and column are not looked at. A
// case that must fail therefore needs its message filled in, or it would be checked as a success.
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
            // ASSERT leaves the test at the first failure, which keeps the next line from reading
            // a value that is not there. The streamed text is evaluated only when the check fails,
            // so error() is not called on a successful result.
            ASSERT_TRUE(result.has_value()) << c.input << ": " << result.error().message;
            EXPECT_EQ(*result, c.yaml) << c.input;
        } else {
            ASSERT_FALSE(result.has_value()) << c.input;
            EXPECT_EQ(result.error().message, c.message) << c.input;
            EXPECT_EQ(result.error().line, c.line) << c.input;
            EXPECT_EQ(result.error().column, c.column) << c.input;
            // The framing is given text alone and cannot know a path. The path is expected in the
            // error only from write_json_as_yaml, which takes one.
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

    // One record of 10 MiB, between quotes that the framing must keep, follows a short record, so
    // the long one is not the first document.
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

// Records of many shapes: block scalars from strings with line feeds, long
// strings, empty and nested collections, keys that need quotes, numbers as
// written, text outside ASCII.
std::string varied_json_lines(int record_count) {
    std::string text;
    for (int i = 0; i < record_count; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 6) {
        case 0:
            // The doubled backslashes put JSON's own \n escape into the record. A real line feed
            // here would split the record in two and break the framing.
            text += "{\"id\": " + n + ", \"body\": \"line one\\nline two " + n + "\\n\"}";
            break;
        case 1:
            text += "[" + n + ", 1E+2, -0, 0.50, true, null, [], {}, \"no\", \"\"]";
            break;
        case 2:
            text +=
                "{\"a b\": {\"c\": [{\"d\": \"" + std::string(120, 'x') + "\"}]}, \"y\": \"n\"}";
            break;
        case 3:
            text += "\"na\u00efve \\t " + n + "\"";
            break;
        case 4:
            text += "{\"words\": \"" + std::string(30, 'w') + " " + std::string(30, 'v') + " " +
                    std::string(30, 'u') + "\", \"k\": \"{{ name }}\"}";
            break;
        default:
            text += "{}";
            break;
        }
        // Shapes repeat every 6 records and the CRLF ending every 7. The two numbers share no
        // factor, so within 42 records each shape has met both line endings.
        text += i % 7 == 0 ? "\r\n" : "\n";
    }
    return text;
}

// The whole stream formatted as one YAML text, as the output once was.
std::string formatted_whole_stream(const std::filesystem::path& path, std::string_view text,
                                   FormatOptions options) {
    // The checks here are EXPECT because ASSERT returns without a value and does not compile in a
    // function that returns a string. The options come by value, so setting
    // skip_embedded_formatters below leaves the caller's copy as it was.
    auto yaml = json_lines_to_yaml(text);
    EXPECT_TRUE(yaml.has_value());
    auto config = resolve_config_for_path(path, std::nullopt);
    EXPECT_TRUE(config.has_value());
    config->template_delimiters.clear();
    options.skip_embedded_formatters = true;
    auto formatted =
        format_document(path, std::move(*yaml), DocumentKind::Yaml, options, *config, RunOptions{});
    EXPECT_TRUE(formatted.has_value());
    return formatted ? formatted->output : std::string();
}

TEST(WriteJsonAsYaml, JsonLinesWrittenInPartsAsTheWholeStreamFormatsOrNotAtAll) {
    const testing::ScratchDirectory directory;
    // The test creates no file at this path. The text is passed in directly, and the path is used
    // to resolve the configuration and is expected again in the error.
    const std::filesystem::path path = directory.root() / "log.jsonl";
    const std::string text = varied_json_lines(12000);
    // The bound is 524288 bytes. Shortening the records or lowering their number below it stops
    // the test here, instead of letting it pass on input too small to be split.
    ASSERT_GT(text.size(), std::size_t{1} << 19); // records formatted in several parts
    FormatOptions compact_narrow;
    compact_narrow.compact = true;
    compact_narrow.line_width = 40;
    compact_narrow.indent_width = 4;
    for (const FormatOptions& options : {FormatOptions{}, compact_narrow}) {
        std::vector<std::string> pieces;
        auto error = write_json_as_yaml(path, text, options, std::nullopt,
                                        [&](std::string_view piece) -> std::optional<std::string> {
                                            // The view is copied into a string because nothing
                                            // promises that its bytes outlive the call. Returning
                                            // nullopt reports a successful write; a returned
                                            // string is a failure, as in the last check of this
                                            // test.
                                            pieces.emplace_back(piece);
                                            return std::nullopt;
                                        });
        ASSERT_FALSE(error.has_value()) << error->message;
        std::string joined;
        for (const std::string& piece : pieces) {
            joined += piece;
        }
        // Only the joined text is compared. Where one piece ends and the next begins is left open,
        // so the size of the parts can change without touching this test.
        EXPECT_EQ(joined, formatted_whole_stream(path, text, options));
    }

    // A record that is a quoted string holding '": ' is formatted as any
    // other, and so are the records around it in the same part.
    const std::string odd = "\"a \\\"b\\\": [c]\"\n";
    // The expected text is the formatted stream without the two added records, followed by their
    // two documents. This also shows that the records before the odd one are not formatted
    // differently because of it.
    auto with_odd =
        project_json_to_yaml(path, text + odd + "[1,2]\n", FormatOptions{}, std::nullopt);
    ASSERT_TRUE(with_odd.has_value());
    EXPECT_EQ(with_odd->output, formatted_whole_stream(path, text, FormatOptions{}) +
                                    "---\n'a \"b\": [c]'\n---\n[1, 2]\n");

    // A fault in the last record: one error, and nothing written.
    for (const std::string& last : {std::string("{\"a\": 1, \"a\": 2}\n"), std::string("\n")}) {
        bool written = false;
        auto error = write_json_as_yaml(path, text + last, FormatOptions{}, std::nullopt,
                                        [&](std::string_view) -> std::optional<std::string> {
                                            written = true;
                                            return std::nullopt;
                                        });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->line, 12001u);
        EXPECT_EQ(error->path, path);
        EXPECT_FALSE(written);
    }

    // A failed write ends the run with its message.
    auto failed = write_json_as_yaml(
        path, text, FormatOptions{}, std::nullopt,
        [](std::string_view) -> std::optional<std::string> { return "No space left on device"; });
    // The callback's string must come back after the fixed prefix, which tells a failed write from
    // a fault in the input.
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->message, "failed to write stdout: No space left on device");
}

// The shapes of a root holding records.
enum class RecordRoot : std::uint8_t { Array, Object, Wrapper, FlowWrapper };

// Records with comments above, inside and after them, in a root array or
// object, or in an array that is a wrapper object's member: JSONC, or JSON5
// with its own syntax when json5 is set.
std::string commented_records(bool json5, RecordRoot root, int count) {
    const bool object = root == RecordRoot::Object;
    // FlowWrapper has no branch of its own here and would give a plain root array. The test that
    // needs that shape builds it around an Array text instead.
    std::string text = object ? "// records\n{" : "// records\n[";
    if (root == RecordRoot::Wrapper) {
        text = json5 ? "// records\n{kind: 'list', // the list\n  data: /* here */ ["
                     : "// records\n{\"kind\": \"list\", // the list\n  \"data\": /* here */ [";
    }
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        text += i % 5 == 0 ? "\n  // record " + n + "\n  " : "\n  ";
        if (object) {
            text += (json5 ? "r" : "\"r") + n + (json5 ? ": " : "\": ");
        }
        // The decimal digits of n are placed after 0x and read as hexadecimal, so record 10 has
        // the id 16. The ids still differ from record to record.
        text += json5 ? "{id: 0x" + n + ", name: 'user " + n + "', /* in */ tags: ['a', 'b',],}"
                      : "{\"id\": " + n + ", \"name\": \"user " + n +
                            "\", /* in */ \"tags\": [\"a\", \"b\"]}";
        // Every record is followed by a comma, the last one included. After a line comment the
        // comma has to stand on the next line, since on the same line it would be part of the
        // comment.
        text += i % 7 == 3 ? " // after\n," : ",";
    }
    // In the JSONC wrapper an empty object follows the last comma, so the list has count + 1
    // items. The other shapes close right after the comma and so also cover trailing commas.
    if (root == RecordRoot::Wrapper) {
        return text + (json5 ? "\n  // last\n], count: 9,}\n// end\n"
                             : "{}\n  // last\n], \"count\": 9}\n// end\n");
    }
    return text + (object ? "\n}\n// end\n" : "\n]\n// end\n");
}

TEST(WriteJsonAsYaml, CommentedJsoncAndJson5WrittenInRunsAsTheWholeFormats) {
    const testing::ScratchDirectory directory;
    for (const bool json5 : {false, true}) {
        const std::filesystem::path path = directory.root() / (json5 ? "a.json5" : "a.jsonc");
        for (const RecordRoot root : {RecordRoot::Array, RecordRoot::Object, RecordRoot::Wrapper,
                                      RecordRoot::FlowWrapper}) {
            const bool flow = root == RecordRoot::FlowWrapper;
            if (flow && !json5) {
                continue; // uncommented JSONC is read as JSON is
            }
            // A scoped enum does not convert to a number by itself, so it is cast for the failure
            // message: Array is 0, Object 1, Wrapper 2 and FlowWrapper 3.
            const int shape = static_cast<int>(root);
            std::string text = commented_records(json5, root, 9000);
            if (flow) {
                // Without comments: a wrapper written in flow form.
                text = "{\"kind\": 1, \"data\": " +
                       commented_records(json5, RecordRoot::Array, 12000) + ", \"count\": 9}";
                // Erasing stops before the line feed, so the lines stay apart. A plain search is
                // enough because no string in these records holds a comment mark and each line
                // comment ends with a line feed.
                for (std::size_t at = text.find("//"); at != std::string::npos;
                     at = text.find("//", at)) {
                    text.erase(at, text.find('\n', at) - at);
                }
                for (std::size_t at = text.find("/*"); at != std::string::npos;
                     at = text.find("/*", at)) {
                    text.erase(at, text.find("*/", at) + 2 - at);
                }
            }
            ASSERT_GT(text.size(), std::size_t{1} << 19); // several runs
            // The reference reads the whole text in one call and formats the result in one call,
            // while project_json_to_yaml below gets the same source text and must arrive at the
            // same output.
            auto yaml = json5 ? read_json5_text(text) : read_jsonc_text(text);
            ASSERT_TRUE(yaml.has_value());
            auto config = resolve_config_for_path(path, std::nullopt);
            ASSERT_TRUE(config.has_value());
            config->template_delimiters.clear();
            FormatOptions options;
            options.skip_embedded_formatters = true;
            auto whole = format_document(path, std::move(*yaml), DocumentKind::Yaml, options,
                                         *config, RunOptions{});
            ASSERT_TRUE(whole.has_value());
            auto projected = project_json_to_yaml(path, text, FormatOptions{}, std::nullopt);
            ASSERT_TRUE(projected.has_value());
            EXPECT_EQ(projected->output, whole->output) << json5 << shape;

            // A repeated key or a syntax fault in the last record: the whole
            // read's one error, and nothing written.
            const std::string_view before = !flow ? "/* in */" : json5 ? "tags:" : "\"tags\":";
            // The last match of this mark lies in the last record, after its id and name. The flow
            // text has lost its comments, so there the tags key serves as the mark.
            for (const std::string_view fault : {"\"id\": 1, ", "\"x\": [1,, 2], "}) {
                // Each fault ends in a comma and a space, so the members after it still follow
                // correctly. The first repeats the record's id, which is the same key in JSON5
                // whether quoted or not; the second leaves an array element empty between two
                // commas.
                std::string faulty = text;
                faulty.insert(faulty.rfind(before), fault);
                // The expected message and position come from reading the same faulty text whole,
                // not from fixed strings, so reading in runs must report exactly what the plain
                // reader does.
                auto expected = json5 ? read_json5_text(faulty) : read_jsonc_text(faulty);
                ASSERT_FALSE(expected.has_value());
                bool written = false;
                auto error =
                    write_json_as_yaml(path, faulty, FormatOptions{}, std::nullopt,
                                       [&](std::string_view) -> std::optional<std::string> {
                                           written = true;
                                           return std::nullopt;
                                       });
                ASSERT_TRUE(error.has_value());
                EXPECT_EQ(error->message, expected.error().message);
                EXPECT_EQ(error->line, expected.error().line);
                EXPECT_EQ(error->column, expected.error().column);
                EXPECT_FALSE(written);
            }
        }
    }
}

} // namespace
} // namespace json_to_yaml_to_yaml_command_test
} // namespace tovrin

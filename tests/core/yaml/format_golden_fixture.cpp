/*
 * Formats the input of a golden row through the document pipeline, compares the text and formats
 * it once more to see that it stays the same. Errors come back as text, so they are compared like
 * output.
 */
#include "core/yaml/format_golden_fixture.h"

#include "core/pipeline.h"

namespace tovrin {

std::string format_yaml_text(std::string_view input, const FormatOptions& options) {
    auto result = format_document("t.yaml", std::string(input), DocumentKind::Yaml, options,
                                  default_config(), RunOptions{});
    if (!result) {
        return "error " + std::to_string(result.error().line) + ":" +
               std::to_string(result.error().column) + ": " + result.error().message;
    }
    return result->output;
}

void PrintTo(const YamlGoldenRow& row, std::ostream* out) {
    *out << row.name;
}

std::string yaml_golden_row_name(const ::testing::TestParamInfo<YamlGoldenRow>& info) {
    // Test names allow letters, digits and "_" only: rows may be named in words.
    std::string name;
    // "a b" and "a-b" both become "a_b", so rows must still differ after the replacement.
    for (const char c : std::string_view(info.param.name)) {
        name += (c == ' ' || c == '-') ? '_' : c;
    }
    return name;
}

TEST_P(YamlGolden, FormatsAndIsStable) {
    const YamlGoldenRow& row = GetParam();
    FormatOptions options;
    // A row without a setter holds an empty function, and calling that would throw.
    if (row.options) {
        row.options(options);
    }
    const std::string expected = row.output.empty() ? row.input : row.output;
    const std::string once = format_yaml_text(row.input, options);
    EXPECT_EQ(once, expected);
    // The second pass takes the first result, not the expected text, so it tests stability even
    // when the comparison above has failed.
    if (!once.starts_with("error ")) {
        EXPECT_EQ(format_yaml_text(once, options), once)
            << "formatting the output again changed it";
    }
}

} // namespace tovrin

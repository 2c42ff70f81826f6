/*
 * Runs a text through the whole document pipeline and turns a failure into text as well, so that a
 * golden row can expect either formatted YAML or an error message.
 */
#include "core/yaml/format_fixture.h"

namespace tovrin {

std::string format_yaml(std::string_view input, const FormatOptions& options) {
    auto result = format_document("t.yaml", std::string(input), DocumentKind::Yaml, options,
                                  default_config(), RunOptions{});
    if (!result) {
        const Diagnostic& error = result.error();
        return "error " + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " +
               error.message;
    }
    return result->output;
}

void PrintTo(const YamlFormatCase& row, std::ostream* out) {
    *out << row.name;
}

TEST_P(YamlFormatGolden, FormatsAndIsStable) {
    const YamlFormatCase& row = GetParam();
    FormatOptions options;
    if (row.options) {
        row.options(options);
    }
    // An empty output stands for the input, so a row cannot expect an empty result from a text
    // that has content.
    const std::string expected = row.output.empty() ? row.input : row.output;
    const std::string once = format_yaml(row.input, options);
    EXPECT_EQ(once, expected);
    // An error message is not YAML to be formatted a second time.
    if (!once.starts_with("error ")) {
        EXPECT_EQ(format_yaml(once, options), once) << "formatting the output again changed it";
    }
}

std::string yaml_format_case_name(const testing::TestParamInfo<YamlFormatCase>& info) {
    return info.param.name;
}

} // namespace tovrin

/*
 * Runs a whole text through format_yaml_region as one region starting at offset 0 and turns the
 * outcome into a string for tests to compare. parse_yaml_dump builds on parse_yaml_text, and the
 * YamlParseDump suite calls it on its rows. YamlTestRegion instead only builds the context,
 * leaving the parsing to the test.
 */
#include "core/yaml/parse_fixture.h"

#include "core/yaml/model_dump.h"
#include "core/yaml/region.h"
#include "support/yaml_markdown_mode.h"

namespace tovrin {

Expected<Document, Diagnostic> parse_yaml_text(std::string_view text, const Config& config) {
    const Source source = source_from_text(std::string(text));
    FormatOptions options;
    return format_yaml_region(source, 0, source.text.size(), options, config,
                              testing::with_markdown(YamlFormatMode{0, false, false, false}));
}

// The dump reads span text out of the same string that was parsed. Errors are checked first, as
// the document exists only on success.
std::string parse_yaml_dump(std::string_view text, const Config& config) {
    Expected<Document, Diagnostic> parsed = parse_yaml_text(text, config);
    if (!parsed) {
        return "error " + std::to_string(parsed.error().line) + ":" +
               std::to_string(parsed.error().column) + ": " + parsed.error().message;
    }
    if (!parsed->yaml) {
        return "no model";
    }
    return dump_yaml_model(text, *parsed->yaml);
}

void PrintTo(const YamlDumpCase& test_case, std::ostream* out) {
    *out << test_case.name;
}

TEST_P(YamlParseDump, MatchesTheModel) {
    EXPECT_EQ(parse_yaml_dump(GetParam().text), GetParam().dump) << GetParam().text;
}

std::string yaml_dump_case_name(const ::testing::TestParamInfo<YamlDumpCase>& info) {
    return info.param.name;
}

// The context is built from source and config, so both must stay declared before it: members are
// initialized in declaration order.
YamlTestRegion::YamlTestRegion(std::string text, FormatOptions options)
    : source(source_from_text(std::move(text))), config(default_config()),
      context(new_yaml_plan_context(source, config, 0, source.text.size(), options,
                                    testing::with_markdown(YamlFormatMode{}))) {}

} // namespace tovrin

// The YAML parser tests' way into a region: the region entry without the
// pass-through pre-scan and without planning, over a whole text, giving the
// dump of its model (see model_dump.h) or the error's position and message.
#pragma once

#include "core/diagnostic.h"
#include "core/document/document.h"
#include "core/expected.h"
#include "core/options.h"
#include "core/source.h"
#include "core/yaml/plan_context.h"

#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tovrin {

// The parse of the whole text: its Document, or the one error.
Expected<Document, Diagnostic> parse_yaml_text(std::string_view text,
                                               const Config& config = default_config());

// The dump of the parse, or "error L:C: message".
std::string parse_yaml_dump(std::string_view text, const Config& config = default_config());

// One row of a table of parse cases: a name, the text, and the dump of its
// parse (or the error) that parse_yaml_dump must give. A test file
// instantiates the shared YamlParseDump suite with its own table.
struct YamlDumpCase {
    const char* name;
    const char* text;
    const char* dump;
};

void PrintTo(const YamlDumpCase& test_case, std::ostream* out);

class YamlParseDump : public ::testing::TestWithParam<YamlDumpCase> {};

// The test name of a row: its name.
std::string yaml_dump_case_name(const ::testing::TestParamInfo<YamlDumpCase>& info);

// A region over a whole text with its working context as the region entry
// builds it (cursor on the first line), for tests that drive the parsers
// directly.
struct YamlTestRegion {
    explicit YamlTestRegion(std::string text, FormatOptions options = FormatOptions{});

    Source source;
    Config config;
    YamlPlanContext context;
};

} // namespace tovrin

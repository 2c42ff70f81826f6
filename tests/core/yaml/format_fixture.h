// The YAML tests' way through the whole pipeline: a text formatted as a YAML
// file, and a shared table suite of golden cases. A test file instantiates
// YamlFormatGolden with its own table; every row checks the exact output and
// that formatting that output again leaves it unchanged.
#pragma once

#include "core/options.h"
#include "core/parser.h"

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tovrin {

// The formatted text of a YAML file, or "error L:C: message".
std::string format_yaml(std::string_view input, const FormatOptions& options = FormatOptions{});

struct YamlFormatCase {
    const char* name;
    std::string input;
    std::string output; // the same as the input when empty
    std::function<void(FormatOptions&)> options = nullptr;
};

void PrintTo(const YamlFormatCase& row, std::ostream* out);

class YamlFormatGolden : public testing::TestWithParam<YamlFormatCase> {};

// The test name of a row: its name.
std::string yaml_format_case_name(const testing::TestParamInfo<YamlFormatCase>& info);

} // namespace tovrin

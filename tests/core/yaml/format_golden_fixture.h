// The shared harness of golden YAML formatting tables: a row is an input, the
// options it is formatted with and the exact output; the suite formats each
// row through the document pipeline and checks that formatting the output
// again leaves it unchanged. A test file instantiates YamlGolden with its own
// rows.
#pragma once

#include "core/options.h"

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tovrin {

// The formatted text of a YAML file, or "error L:C: message".
std::string format_yaml_text(std::string_view input, const FormatOptions& options);

struct YamlGoldenRow {
    const char* name;
    std::string input;
    std::string output; // the same as the input when empty
    std::function<void(FormatOptions&)> options = nullptr;
};

void PrintTo(const YamlGoldenRow& row, std::ostream* out);

class YamlGolden : public ::testing::TestWithParam<YamlGoldenRow> {};

// The test name of a row: its name.
std::string yaml_golden_row_name(const ::testing::TestParamInfo<YamlGoldenRow>& info);

} // namespace tovrin

// Golden cases of scalars in YAML files formatted end to end: each scalar
// style, folding at the prose width, literal blocks from quoted text with
// their chomping and indentation digit, block scalar bodies moved with their
// key, re-folded paragraphs and multi-line plain scalars. Every row also
// checks that formatting the output again leaves it unchanged.
#include "core/options.h"
#include "core/parser.h"

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tovrin {
namespace {

std::string format_yaml_text(std::string_view input, const FormatOptions& options) {
    auto result = format_document("t.yaml", std::string(input), DocumentKind::Yaml, options,
                                  default_config(), RunOptions{});
    if (!result) {
        return "error " + std::to_string(result.error().line) + ":" +
               std::to_string(result.error().column) + ": " + result.error().message;
    }
    return result->output;
}

struct ScalarGolden {
    const char* name;
    std::string input;
    std::string output; // the same as the input when empty
    std::function<void(FormatOptions&)> options = nullptr;
};

void PrintTo(const ScalarGolden& row, std::ostream* out) {
    *out << row.name;
}

class YamlScalarGolden : public testing::TestWithParam<ScalarGolden> {};

TEST_P(YamlScalarGolden, FormatsAndIsStable) {
    const ScalarGolden& row = GetParam();
    FormatOptions options;
    if (row.options) {
        row.options(options);
    }
    const std::string expected = row.output.empty() ? row.input : row.output;
    const std::string once = format_yaml_text(row.input, options);
    EXPECT_EQ(once, expected);
    EXPECT_EQ(format_yaml_text(once, options), once) << "formatting the output again changed it";
}

const auto prose = [](std::uint64_t width) {
    return [width](FormatOptions& options) { options.prose_width = width; };
};

const ScalarGolden kRows[] = {
    {"styles", "a: 'abc'\nb: \"it's\"\nc: \"42\"\nd: '%x'\ne: @x\nf: tRUE\ng: FALSE\n",
     "a: abc\nb: it's\nc: \"42\"\nd: '%x'\ne: '@x'\nf: tRUE\ng: false\n"},
    {"core tags keep their tag", "a: !!int '42'\nb: !!str 42\nc: !!bool True\nd: !!null ~\n",
     "a: !!int 42\nb: !!str '42'\nc: !!bool true\nd: !!null ~\n"},
    // Properties alone are kept as written; an empty value stays empty.
    {"properties alone and empty values", "a: !!str   \nb: &x  # c\nc:\nd: # c\n", ""},
    {"a quoted marker stays quoted at the root", "'---'\n", ""},
    {"exactly the prose width stays", "k: aaaa bbbb cccc ddddd\n", "", prose(20)},
    {"one over the prose width folds", "k: aaaa bbbb cccc dddddd\n",
     "k: >-\n  aaaa bbbb cccc\n  dddddd\n", prose(20)},
    {"long item folds under its dash", "items:\n    - aaaa bbbb cccc dddd eeee\n",
     "items:\n  - >-\n    aaaa bbbb cccc dddd\n    eeee\n", prose(20)},
    {"long scalar with a comment stays", "k: aaaa bbbb cccc dddd eeee # c\n", "", prose(20)},
    {"literal blocks from quoted text",
     "clip: \"a\\nb\\n\"\nstrip: \"a\\nb\"\nkeep: \"a\\nb\\n\\n\"\ndigit: \" a\\nb\"\n",
     "clip: |\n  a\n  b\nstrip: |-\n  a\n  b\nkeep: |+\n  a\n  b\n\ndigit: |2-\n   a\n  b\n"},
    {"block bodies move with their key",
     "top:\n    lit: |\n        one\n\n        two\n    dig: |2-\n          x\n    keep: |+\n      "
     "  k\n\n",
     "top:\n  lit: |\n    one\n\n    two\n  dig: |2-\n        x\n  keep: |+\n    k\n\n"},
    {"one folded paragraph re-folded", "k: >\n  aaaa bbbb\n  cccc dddd eeee ffff\n",
     "k: >\n  aaaa bbbb cccc dddd\n  eeee ffff\n", prose(20)},
    {"two folded paragraphs kept", "k: >\n  aaaa bbbb cccc dddd eeee\n\n  ffff\n", "", prose(10)},
    {"multi-line plain follows its key",
     "top:\n    k: plain\n        over lines\n\n        more\n    j:\n        own line\n        "
     "value\n",
     "top:\n  k: plain\n      over lines\n\n      more\n  j: own line\n    value\n"},
    {"CR LF kept", "a: \"x\\ny\"\r\nb: aaaa bbbb cccc dddd eeee\r\n",
     "a: |-\r\n  x\r\n  y\r\nb: >-\r\n  aaaa bbbb cccc dddd\r\n  eeee\r\n", prose(20)},
    {"no final line break", "k: aaaa bbbb cccc dddd eeee", "k: >-\n  aaaa bbbb cccc dddd\n  eeee",
     prose(20)},
};

INSTANTIATE_TEST_SUITE_P(Rows, YamlScalarGolden, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<ScalarGolden>& info) {
                             std::string name;
                             for (const char c : std::string_view(info.param.name)) {
                                 name += (c == ' ' || c == '-') ? '_' : c;
                             }
                             return name;
                         });

} // namespace
} // namespace tovrin

// Golden cases of scalars in YAML files formatted end to end: each scalar
// style, folding at the prose width, literal blocks from quoted text with
// their chomping and indentation digit, block scalar bodies moved with their
// key, re-folded paragraphs and multi-line plain scalars. Every row also
// checks that formatting the output again leaves it unchanged.
#include "core/options.h"
#include "core/yaml/format_golden_fixture.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_scalar_format_golden_test {
namespace {

const auto prose = [](std::uint64_t width) {
    return [width](FormatOptions& options) { options.prose_width = width; };
};

const YamlGoldenRow kRows[] = {
    {"styles", "a: 'abc'\nb: \"it's\"\nc: \"42\"\nd: '%x'\ne: '@x'\nf: tRUE\ng: FALSE\n",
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

INSTANTIATE_TEST_SUITE_P(ScalarRows, YamlGolden, ::testing::ValuesIn(kRows), yaml_golden_row_name);

} // namespace
} // namespace core_yaml_scalar_format_golden_test
} // namespace tovrin

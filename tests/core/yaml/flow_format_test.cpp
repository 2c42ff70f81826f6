// Flow collections and tables formatted end to end through the document
// pipeline: inline, compact and expanded forms on both sides of the width
// edge, and tables with groups, comments and line endings. Every row also
// checks that formatting the output again leaves it unchanged.
#include "core/yaml/format_golden_fixture.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_flow_format_test {
namespace {

// Builds the option setter of a row. The inner lambda holds line_width by value, because the outer
// call has returned long before the suite runs the setter on a fresh FormatOptions. The other
// options keep their defaults.
const auto width = [](std::uint64_t line_width) {
    return [line_width](FormatOptions& options) { options.line_width = line_width; };
};

// Turns compact on together with the width, so a row needs no directive in its input to have block
// collections joined. The rows at 15 and 14 pin the edge: a joined line exactly as long as the
// width is accepted, and one character too many leaves the block form as it was.
const auto compact_width = [](std::uint64_t line_width) {
    return [line_width](FormatOptions& options) {
        options.line_width = line_width;
        options.compact = true;
    };
};

// The width counts indentation and dash too: "  - {aaa: 1}" is 4 + 8 = 12 characters and stays
// inline at 12. In a table a cell is padded, comma included, to the widest of its column: "a: 1,"
// (5) next to "aaa: 3," (7) gets two spaces besides the usual one. Rows above and below the blank
// line and "# next" are aligned apart, so "dddd: 4," widens the column for "f: 6," but not for the
// rows before it.
const YamlGoldenRow kCases[] = {
    // Inline
    {"inline_spacing_normalised", "a: [1 ,2,   3]\nb: {x:  1,y: 2}  # note\nc: [ ]\n",
     "a: [1, 2, 3]\nb: {x: 1, y: 2} # note\nc: []\n"},
    {"inline_anchor_and_own_tag", "k: &x [a ,b]\nl: !!map {a:  1}\n", "k: &x [a, b]\nl: {a: 1}\n"},
    {"inline_quotes_dropped_where_safe", "k: ['a', \"b c\", 'd,e']\n", "k: [a, b c, 'd,e']\n"},
    // Expanded at the width edge: "k: [aa, bb]" is 11 characters.
    {"flow_value_at_the_width_stays", "k: [aa ,bb]\n", "k: [aa, bb]\n", width(11)},
    {"flow_value_over_the_width_expands", "k: [aa ,bb]\n", "k:\n  - aa\n  - bb\n", width(10)},
    {"expanded_nested_collections", "- [a, {b: 1, cc: [x, y]}, [c, d]]\n",
     "-\n  - a\n  - b: 1\n    cc:\n    - x\n    - y\n  - [c, d]\n", width(12)},
    {"expanded_mapping_item_continues_the_dash_line", "- {aaa: 1, bbb: [x, y]}\n",
     "- aaa: 1\n  bbb:\n  - x\n  - y\n", width(12)},
    {"expanded_item_exactly_at_the_width_stays_inline", "k: [{aaa: 1}, [bb, cc]]\n",
     "k:\n  - {aaa: 1}\n  - [bb, cc]\n", width(12)},
    {"expanded_scalars_lose_quotes_only_flow_needs", "k: {a: 's,t', b: ['c,d', x]}\n",
     "k:\n  a: s,t\n  b:\n    - c,d\n    - x\n", width(12)},
    {"expanded_keeps_crlf", "k: [aa, bb]\r\nl: 1\r\n", "k:\r\n  - aa\r\n  - bb\r\nl: 1\r\n",
     width(10)},
    // Compact: "k: {a: 1, b: 2}" is 15 characters.
    {"compact_at_the_width", "k:\n  a: 1\n  b: 2\n", "k: {a: 1, b: 2}\n", compact_width(15)},
    {"compact_over_the_width_stays_block", "k:\n  a: 1\n  b: 2\n", "", compact_width(14)},
    {"compact_directive_with_nested_flow", "# fmt: compact\nk:\n  a: 1\n  b: [1 ,2]\n",
     "# fmt: compact\nk: {a: 1, b: [1, 2]}\n"},
    {"compact_refuses_a_commented_entry", "k:\n  a: 1 # c\n  b: 2\n", "", compact_width(80)},
    // Tables
    {"table_columns_aligned", "# fmt: table\n- {a: 1, bb: 2}\n- {aaa: 3,b: 4}\n",
     "# fmt: table\n- {a: 1,   bb: 2}\n- {aaa: 3, b: 4}\n"},
    {"table_groups_and_comments",
     "# fmt: table\n- {a: 1, b: 2}  # one\n- {aaa: 3}\n- {a: 1, bbb: 2} # three\n\n# next\n"
     "- {dddd: 4, e: 5}\n- {f: 6, g: 7}\n",
     "# fmt: table\n- {a: 1,   b: 2  } # one\n- {aaa: 3}\n- {a: 1,   bbb: 2} # three\n\n# next\n"
     "- {dddd: 4, e: 5}\n- {f: 6,    g: 7}\n"},
    {"table_rows_keep_their_line_endings", "# fmt: table\n- {a: 1, bb: 2}\r\n- {aaa: 3, b: 4}\n",
     "# fmt: table\n- {a: 1,   bb: 2}\r\n- {aaa: 3, b: 4}\n"},
    {"table_under_a_key", "rows:\n  # fmt: table\n  - {a: 1, bb: 2}\n  - {aaa: 3, b: 4}\n",
     "rows:\n  # fmt: table\n  - {a: 1,   bb: 2}\n  - {aaa: 3, b: 4}\n"},
    {"compact_table_rewrites_block_rows",
     "# fmt: compact table\n- a: 1\n  bb: 2\n- {aaa: 3, b: 4}\n",
     "# fmt: compact table\n- {a: 1,   bb: 2}\n- {aaa: 3, b: 4}\n"},
    {"plain_table_keeps_a_block_row", "# fmt: table\n- {a: 1, bb: 2}\n- a: 1\n", ""},
};

// Runs the rows through the fixture's shared test body. Row names become test names, so two rows
// must not share one.
INSTANTIATE_TEST_SUITE_P(FlowFormat, YamlGolden, ::testing::ValuesIn(kCases), yaml_golden_row_name);

} // namespace
} // namespace core_yaml_flow_format_test
} // namespace tovrin

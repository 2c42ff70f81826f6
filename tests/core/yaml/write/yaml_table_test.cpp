// YAML tables on parsed sequences: aligned columns, groups split by comments
// and blank lines, the comment column, row line endings, both table forms,
// and refusals that leave the output as it was.
#include "core/yaml/flow_render_fixture.h"
#include "core/yaml/write/yaml_table.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_write_yaml_table_test {
namespace {

// Runs the YAML table writer over parsed sequences and compares the rows it appends with the exact
// text in kTableCases. A case names the sequence by its path from the root, together with the
// indentation and the table form to ask for. The output starts with a marker, so the same test
// shows that rows are appended and that a refusal leaves earlier text alone. A separate test marks
// an item as protected after parsing, which the table cases cannot express.
struct TableCase {
    const char* name;
    const char* text;
    std::vector<std::size_t> path; // from the root to the sequence
    std::uint64_t indentation;
    // The plain form takes rows that are flow mappings already; the compact form also turns block
    // mappings into flow rows, so the same text can be refused under one form and written under
    // the other.
    std::uint8_t form;
    const char* expected; // nullptr: refused
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TableCase. Failures then show the case name instead of the raw bytes of the struct.
void PrintTo(const TableCase& test_case, std::ostream* out) {
    *out << test_case.name;
}

class YamlTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(YamlTable, WritesAlignedRows) {
    const TableCase& test_case = GetParam();
    FlowRenderText parsed(test_case.text);
    const std::uint32_t sequence = parsed.at(test_case.path);
    // Stops on index 0, so that a wrong path in a case cannot pass for a refusal by the writer.
    ASSERT_NE(sequence, 0U);
    std::string output = "> ";
    const bool written =
        emit_yaml_table(output, parsed.context, sequence, test_case.indentation, test_case.form);
    if (test_case.expected == nullptr) {
        EXPECT_FALSE(written) << output;
        EXPECT_EQ(output, "> ");
        return;
    }
    ASSERT_TRUE(written);
    EXPECT_EQ(output, std::string("> ") + test_case.expected);
}

// A column starts after the longest cell before it: "aaa: 3," has 7 characters and "a: 1," has 5,
// so the shorter one is followed by 3 spaces instead of 1. Where comments follow, the space goes
// in front of the closing brace: "b: 2" is 2 shorter than "bbb: 2" and gets 2 spaces there. Rows
// without a comment do not widen the comment column.
const TableCase kTableCases[] = {
    {"SecondColumnAligned",
     "- {a: 1, bb: 2}\n- {aaa: 3,b: 4}\n- {aa:   5, b: 6}\n",
     {},
     0,
     kYamlTableForm,
     "- {a: 1,   bb: 2}\n"
     "- {aaa: 3, b: 4}\n"
     "- {aa: 5,  b: 6}\n"},
    {"ShortRowEndsEarlyWithoutComments",
     "- {a: 1, b: 2, c: 3}\n- {aaaa: 1}\n- {a: 1, bbbb: 2}\n",
     {},
     0,
     kYamlTableForm,
     "- {a: 1,    b: 2,    c: 3}\n"
     "- {aaaa: 1}\n"
     "- {a: 1,    bbbb: 2}\n"},
    {"CommentsInOneColumnAfterTheLongestCommentedRow",
     "- {a: 1, b: 2}  # one\n- {aaa: 3}\n- {a: 1, bbb: 2} # three   \n",
     {},
     0,
     kYamlTableForm,
     "- {a: 1,   b: 2  } # one\n"
     "- {aaa: 3}\n"
     "- {a: 1,   bbb: 2} # three\n"},
    {"CommentColumnFollowsTheCommentedRowsOnly",
     "- {a: 1} # c\n- {a: 1, bbbbbbbb: 2}\n",
     {},
     0,
     kYamlTableForm,
     "- {a: 1} # c\n"
     "- {a: 1, bbbbbbbb: 2}\n"},
    {"GroupsSplitByACommentAndABlankLine",
     "- {a: 1}\n- {bbb: 2, c: 3}\n\n# split\n- {dddd: 4, e: 5}\n- {f: 6, g: 7}\n",
     {},
     0,
     kYamlTableForm,
     "- {a: 1}\n"
     "- {bbb: 2, c: 3}\n"
     "\n# split\n"
     "- {dddd: 4, e: 5}\n"
     "- {f: 6,    g: 7}\n"},
    {"IndentedUnderAKey",
     "rows:\n  - {a: 1, b: 2}\n  - {ccc: 3, d: 4}\n",
     {0},
     2,
     kYamlTableForm,
     "  - {a: 1,   b: 2}\n"
     "  - {ccc: 3, d: 4}\n"},
    {"CompactTableRewritesBlockMappings",
     "- a: 1\n  bb: 2\n- {aaa: 3, b: 4}\n",
     {},
     0,
     kYamlCompactTableForm,
     "- {a: 1,   bb: 2}\n"
     "- {aaa: 3, b: 4}\n"},
    {"BlockMappingRowRefusedUnderPlainTable",
     "- a: 1\n  bb: 2\n- {aaa: 3, b: 4}\n",
     {},
     0,
     kYamlTableForm,
     nullptr},
    {"ItemCommentOfABlockRow",
     "- # note\n  a: 1\n- a: 22\n",
     {},
     0,
     kYamlCompactTableForm,
     "- {a: 1 } # note\n"
     "- {a: 22}\n"},
    {"EachRowKeepsItsLineEnding",
     "- {a: 1}\r\n- {b: 2}\n- {c: 3}",
     {},
     0,
     kYamlTableForm,
     "- {a: 1}\r\n- {b: 2}\n- {c: 3}"},
    {"CellsWrittenInNormalForm",
     "- {'a b': \"x\", c: [1 ,2]}\n- {'d,e': *r}\n",
     {},
     0,
     kYamlTableForm,
     "- {a b: x,    c: [1, 2]}\n"
     "- {'d,e': *r}\n"},
    {"CharactersNotBytesAlignColumns",
     "- {é: 1, b: 2}\n- {ab: 3, c: 4}\n",
     {},
     0,
     kYamlTableForm,
     "- {é: 1,  b: 2}\n"
     "- {ab: 3, c: 4}\n"},
    {"FirstItemTriviaOfTheSequenceNotRepeated",
     "# top\n- {a: 1}\n",
     {},
     0,
     kYamlTableForm,
     "- {a: 1}\n"},
    {"ScalarItemRefused", "- {a: 1}\n- x\n", {}, 0, kYamlTableForm, nullptr},
    {"EmptyMappingRefused", "- {}\n", {}, 0, kYamlTableForm, nullptr},
    {"TaggedRowRefused", "- !!map {a: 1}\n", {}, 0, kYamlTableForm, nullptr},
    {"AnchoredRowRefused", "- &x {a: 1}\n", {}, 0, kYamlTableForm, nullptr},
    {"RowWithCommentInsideRefused", "- {a: 1, # c\n   b: 2}\n", {}, 0, kYamlTableForm, nullptr},
    {"CellWithoutValueRefused", "- {a, b: 1}\n", {}, 0, kYamlTableForm, nullptr},
    {"CellWithBlockValueRefused", "- a:\n    b: 1\n", {}, 0, kYamlCompactTableForm, nullptr},
    {"BlockRowEntryWithCommentRefused",
     "- a: 1 # c\n  b: 2\n",
     {},
     0,
     kYamlCompactTableForm,
     nullptr},
    {"LateRefusalCutsBackEarlierGroups",
     "- {a: 1}\n# c\n- {b: 2}\n- x\n",
     {},
     0,
     kYamlTableForm,
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(YamlTable, YamlTable, ::testing::ValuesIn(kTableCases),
                         [](const ::testing::TestParamInfo<TableCase>& info) {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores here, so a case name cannot hold spaces.
                             return std::string(info.param.name);
                         });

TEST(YamlTable, ProtectedItemRefusesTheTable) {
    FlowRenderText parsed("- {a: 1}\n- {b: 2}\n");
    // The first item would still make a valid row; the protected second one has to refuse the
    // whole table.
    parsed.node(parsed.at({1})).protection = YamlProtection::Protected;
    std::string output;
    EXPECT_FALSE(emit_yaml_table(output, parsed.context, parsed.root(), 0, kYamlTableForm));
    EXPECT_EQ(output, "");
}

} // namespace
} // namespace core_yaml_write_yaml_table_test
} // namespace tovrin

#include "core/wrap/table/table_common.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_table_table_common_test {
namespace {

std::string repeated(std::string_view piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += piece;
    }
    return out;
}

TEST(TableLineReach, MeasuresVisibleDisplayColumnsAgainstSeventyTwo) {
    const std::string a72 = repeated("a", 72);
    const std::string a73 = repeated("a", 73);
    struct Case {
        std::string text;
        TableLineReach expected;
    };
    const Case cases[] = {
        {"", TableLineReach::Narrow},
        {"|a|b|\n|-|-|\n" + a72 + "\n", TableLineReach::Narrow},
        {"|a|b|\n" + a73 + "\n|c|d|", TableLineReach::Wide},
        // The last line without a terminator counts as well.
        {"|a|\n" + a73, TableLineReach::Wide},
        // Trailing white space never counts.
        {a72 + "     \n", TableLineReach::Narrow},
        // Wide characters take two columns, combining marks none.
        {repeated("\xE5\x90\x8D", 37) + "\n", TableLineReach::Wide},
        {repeated("e\xCC\x81", 72) + "\n", TableLineReach::Narrow},
        // Indentation and TABs may or may not count.
        {"   " + a72 + "\n", TableLineReach::Unsure},
        {"a\t" + repeated("a", 70) + "\n", TableLineReach::Unsure},
        {"\t" + a73 + "\n", TableLineReach::Wide},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table_line_reach(c.text), c.expected) << c.text;
    }
}

} // namespace
} // namespace core_wrap_table_table_common_test
} // namespace tovrin

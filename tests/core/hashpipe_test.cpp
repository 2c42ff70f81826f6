/*
 * Checks that split_hashpipe_header cuts a text in two without losing a byte: the leading run of
 * "#|" or "#@" lines with their breaks, then the rest. A blank line ends the run, so later marked
 * lines stay in the rest.
 */
#include "core/hashpipe.h"

#include <string>
#include <tuple>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_hashpipe_test {
namespace {

TEST(SplitHashpipeHeader, TakesTheLeadingOptionLines) {
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"#| echo: false\n  #@ x\r\ncode\n", "#| echo: false\n  #@ x\r\n", "code\n"},
        {"#| a\n\n#| b\n", "#| a\n", "\n#| b\n"},
        {"code\n#| a\n", "", "code\n#| a\n"},
        {"#| a\n#| b", "#| a\n#| b", ""},
        {"# a\n", "", "# a\n"},
        {"", "", ""},
    };
    for (const auto& [text, header, rest] : cases) {
        const HashpipeSplit split = split_hashpipe_header(text);
        EXPECT_EQ(split.header, header) << text;
        EXPECT_EQ(split.rest, rest) << text;
    }
}

} // namespace
} // namespace core_hashpipe_test
} // namespace tovrin

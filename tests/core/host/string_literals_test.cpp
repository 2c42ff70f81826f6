#include "core/host/string_literals.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace {

TEST(PythonStringPrefix, ReadsTheLettersBeforeTheTripleQuoteLowerCased) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"\"\"\"", ""},
        {"    x = f\"\"\"", "f"},
        {"Rf'''", "rf"},
        {"FR\"\"\"", "fr"},
        {"doc = b'''", "b"},
        {"'", std::nullopt},
        {"\"", std::nullopt},
        {"r'''a''' + u\"\"\"", "u"},        // double quotes win over single ones
        {"x = \"\"\"a\"\"\" r\"\"\"", "r"}, // the last triple quote counts
        {"(\"\"\"", ""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(python_string_prefix(text), expected) << text;
    }
}

TEST(StringPrefixStart, StopsAtTheFirstByteThatIsNoAsciiLetter) {
    EXPECT_EQ(string_prefix_start("x = rb'", 6), 4u);
    EXPECT_EQ(string_prefix_start("rb'", 2), 0u);
    EXPECT_EQ(string_prefix_start("1'", 1), 1u);
    EXPECT_EQ(string_prefix_start("\xC3\xA9r'", 3), 2u);
}

} // namespace
} // namespace tovrin

// Pandoc's abbreviations, found at the end of a word.
#include "core/wrap/abbreviations.h"

#include <algorithm>
#include <string_view>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_abbreviations_test {
namespace {

// Checks the list of abbreviations and the lookup that finds one at the end of a text. The list
// must keep its size and sorted order, and every entry must match when it is the whole text.
TEST(PandocAbbreviations, TheWholeListSortedForLookup) {
    const auto list = pandoc_abbreviations();
    EXPECT_EQ(list.size(), 80u);
    EXPECT_TRUE(std::ranges::is_sorted(list));
    for (const std::string_view entry : list) {
        EXPECT_TRUE(ends_with_pandoc_abbreviation(entry)) << entry;
    }
}

// A bracket, hyphen, quote, underscore or space may stand before the match, but a letter, digit or
// period may not. Case counts, and nothing may follow the closing period.
TEST(PandocAbbreviations, EndOfAWordStandingOnItsOwn) {
    const struct {
        std::string_view text;
        bool abbreviation;
    } cases[] = {
        {"e.g.", true},   {"(e.g.", true},    {"a-e.g.", true}, {"\"Dr.", true},
        {"_vs.", true},   {"see cf.", true},  {"Ph.D.", true},  {"aetat.", true},
        {"xe.g.", false}, {"x.e.g.", false},  {"E.g.", false},  {"Fig.", false},
        {"e.g.)", false}, {"e.g..", false},   {"e.g", false},   {"etc.", false},
        {"1e.g.", false}, {"maetat.", false}, {"", false},      {".", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ends_with_pandoc_abbreviation(c.text), c.abbreviation) << c.text;
    }
}

} // namespace
} // namespace core_wrap_abbreviations_test
} // namespace tovrin

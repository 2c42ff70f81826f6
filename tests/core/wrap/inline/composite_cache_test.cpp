#include "core/wrap/inline/composite_cache.h"
#include "core/wrap/inline/links.h"
#include "core/wrap/inline/scanner.h"

#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_inline_composite_cache_test {
namespace {

// After enough direct searches the scanner answers link destination ends
// from a table of every start; those answers must equal the direct search.
TEST(LinkDestinationEndCached, TableAnswersEqualDirectSearches) {
    const std::string alphabet = "(()))\"'\\\\ ab";
    std::mt19937 random(105);
    for (int round = 0; round < 40; ++round) {
        std::string text;
        const int length = 1500 + static_cast<int>(random() % 500);
        for (int i = 0; i < length; ++i) {
            text.push_back(alphabet[random() % alphabet.size()]);
        }
        InlineScanner scanner(text);
        for (int pass = 0; pass < 2; ++pass) {
            for (std::uint64_t p = 0; p <= text.size(); ++p) {
                ASSERT_EQ(link_destination_end_cached(scanner, 0, p), link_destination_end(text, p))
                    << "round " << round << " at " << p;
            }
        }
        EXPECT_FALSE(scanner.composite_cache->destination_ends.empty());
    }
}

// A scanner that joins a walk's budget makes its cache only when asked, and
// then at the walk's depth with the walk's budget, as if made on joining.
TEST(JoinWorkBudget, TheCacheMadeLaterTakesTheWalksDepthAndBudget) {
    const std::shared_ptr<std::uint64_t> budget = new_work_budget(10);
    InlineScanner scanner("[a](b)");
    join_work_budget(scanner, 2, budget);
    EXPECT_EQ(work_budget_of(scanner, 2), budget);
    EXPECT_EQ(composite_cache_for(scanner, 3), nullptr); // another depth is not served
    CompositeCache* cache = composite_cache_for(scanner, 2);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->budget, budget);
    EXPECT_EQ(work_budget_of(scanner, 2), budget);

    // Joining again starts a fresh cache.
    cache->atoms[0] = 1;
    join_work_budget(scanner, 2, budget);
    ASSERT_NE(composite_cache_for(scanner, 2), nullptr);
    EXPECT_TRUE(composite_cache_for(scanner, 2)->atoms.empty());

    // Without a joined walk the cache is made at the depth first asked, and
    // its budget only when one is needed.
    InlineScanner alone("text");
    ASSERT_NE(composite_cache_for(alone, 1), nullptr);
    EXPECT_EQ(composite_cache_for(alone, 1)->budget, nullptr);
    EXPECT_NE(work_budget_of(alone, 1), nullptr);
}

// Link text validation answers plain text without writing it out; the answer
// and the budget left must be those of the normalisation itself, with the
// budget running short at every point of the walk and the collapse.
TEST(LinkTextNormalises, AnswersAndSpendsAsTheNormalisation) {
    const std::string texts[] = {
        "",         "   ",         "word",        "two words",     "two  words",
        " padded ", "tab\tinside", "line\nbreak", "crlf\r\nbreak", "caf\xc3\xa9 \xc3\xbc",
        "{attr} x", "*em* and",    "a ![i](u) b", "code `x` here", "a  ![i](u)  b",
    };
    for (const std::string& text : texts) {
        for (const bool is_link : {true, false}) {
            for (std::uint64_t start = 0; start <= 2 * text.size() + 8; ++start) {
                const auto asked = std::make_shared<std::uint64_t>(start);
                const auto normalised = std::make_shared<std::uint64_t>(start);
                const bool answer = link_text_normalises(text, is_link, 1, asked);
                const bool expected =
                    normalize_link_text_within(text, is_link, 1, normalised).has_value();
                EXPECT_EQ(answer, expected) << "\"" << text << "\" with budget " << start;
                EXPECT_EQ(*asked, *normalised) << "\"" << text << "\" with budget " << start;
            }
        }
    }
    const auto budget = new_work_budget(4);
    EXPECT_FALSE(link_text_normalises("word", true, kMaxInlineNesting + 1, budget));
}

} // namespace
} // namespace core_wrap_inline_composite_cache_test
} // namespace tovrin

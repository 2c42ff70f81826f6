#include "core/wrap/inline/composite_cache.h"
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

} // namespace
} // namespace core_wrap_inline_composite_cache_test
} // namespace tovrin

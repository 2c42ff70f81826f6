#include "core/wrap/inline/composite_cache.h"
#include "core/wrap/inline/scanner.h"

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

} // namespace
} // namespace core_wrap_inline_composite_cache_test
} // namespace tovrin

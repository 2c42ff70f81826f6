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

// The memo keeps one answer per table and position: answers of other tables
// at the same position, later answers for the same key and the moves of
// every entry as the table grows must not lose or mix any of them.
TEST(PositionMemo, KeepsEveryAnswerApartByTableAndPosition) {
    PositionMemo memo;
    EXPECT_EQ(memo.find(kAtomMemo, 0), nullptr);
    const auto answer_for = [](std::uint64_t table, std::uint64_t position) -> OptionalEnd {
        if ((table + position) % 3 == 0) {
            return std::nullopt; // "no construct" is an answer too
        }
        return table * 1000 + position;
    };
    const std::uint64_t tables[] = {kValidatedLinkMemo, kUnvalidatedLinkMemo, kAtomMemo,
                                    closer_memo_table(closer_key('*', 1)),
                                    closer_memo_table(closer_key('_', 1))};
    for (std::uint64_t position = 0; position < 500; ++position) {
        for (const std::uint64_t table : tables) {
            memo.remember(table, position, answer_for(table, position));
        }
    }
    memo.remember(kAtomMemo, 7, 99); // replaces the answer kept before
    for (std::uint64_t position = 0; position < 500; ++position) {
        for (const std::uint64_t table : tables) {
            const OptionalEnd* found = memo.find(table, position);
            ASSERT_NE(found, nullptr) << table << " at " << position;
            const OptionalEnd expected =
                table == kAtomMemo && position == 7 ? OptionalEnd(99) : answer_for(table, position);
            EXPECT_EQ(*found, expected) << table << " at " << position;
        }
    }
    EXPECT_EQ(memo.find(kAtomMemo, 500), nullptr);
    EXPECT_EQ(memo.find(closer_memo_table(closer_key('*', 2)), 3), nullptr);
}

// A scanner that joins a walk's budget makes its cache only when asked, and
// then at the walk's depth with the walk's budget, as if made on joining.
TEST(JoinWorkBudget, TheCacheMadeLaterTakesTheWalksDepthAndBudget) {
    std::uint64_t budget = new_work_budget(10);
    InlineScanner scanner("[a](b)");
    join_work_budget(scanner, 2, budget);
    EXPECT_EQ(&work_budget_of(scanner, 2), &budget);
    EXPECT_EQ(composite_cache_for(scanner, 3), nullptr); // another depth is not served
    CompositeCache* cache = composite_cache_for(scanner, 2);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->budget, &budget);
    EXPECT_EQ(&work_budget_of(scanner, 2), &budget);

    // Joining again starts a fresh cache.
    cache->memo.remember(kAtomMemo, 0, 1);
    join_work_budget(scanner, 2, budget);
    ASSERT_NE(composite_cache_for(scanner, 2), nullptr);
    EXPECT_EQ(composite_cache_for(scanner, 2)->memo.find(kAtomMemo, 0), nullptr);

    // Without a joined walk the cache is made at the depth first asked, and
    // its budget only when one is needed: then the scanner's own.
    InlineScanner alone("text");
    ASSERT_NE(composite_cache_for(alone, 1), nullptr);
    EXPECT_EQ(composite_cache_for(alone, 1)->budget, nullptr);
    EXPECT_EQ(&work_budget_of(alone, 1), &composite_cache_for(alone, 1)->own_budget);
    EXPECT_EQ(work_budget_of(alone, 1), new_work_budget(4));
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
                std::uint64_t asked = start;
                std::uint64_t normalised = start;
                const bool answer = link_text_normalises(text, is_link, 1, asked);
                const bool expected =
                    normalize_link_text_within(text, is_link, 1, normalised).has_value();
                EXPECT_EQ(answer, expected) << "\"" << text << "\" with budget " << start;
                EXPECT_EQ(asked, normalised) << "\"" << text << "\" with budget " << start;
            }
        }
    }
    std::uint64_t budget = new_work_budget(4);
    EXPECT_FALSE(link_text_normalises("word", true, kMaxInlineNesting + 1, budget));
}

} // namespace
} // namespace core_wrap_inline_composite_cache_test
} // namespace tovrin

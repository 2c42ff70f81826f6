#include "core/wrap/inline/emphasis_pairing.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_inline_emphasis_pairing_test {
namespace {

using Matches = std::vector<DelimiterMatch>;

// Texts whose pairing the text alone settles: both readings agree.
TEST(EmphasisMatches, FollowTheDelimiterRules) {
    const struct {
        std::string text;
        Matches expected;
    } cases[] = {
        {"_a_ __b__", {{0, 2, 1}, {4, 7, 2}}},
        {"***a***", {{0, 4, 2}, {0, 4, 1}}},
        // Flanking: a run after a letter and before punctuation opens nothing.
        {"a_\"foo\"_", {}},
        {"aa_\"bb\"_cc", {}},
        {"_(_foo)", {}},
        {"a__\"foo\"__", {}},
        {"__(__foo)", {}},
        // "_" inside a word neither opens nor closes; "*" does.
        {"snake_case_name", {}},
        {"a*b*c", {{1, 3, 1}}},
        // The first closer decides; what lies between is dropped.
        {"*foo _bar* baz_", {{0, 9, 1}}},
        {"*foo __bar *baz bim__ bam*", {{5, 19, 2}, {0, 25, 1}}},
        // The rule of 3.
        {"*foo**bar*", {{0, 9, 1}}},
        {"*foo**bar**baz*", {{4, 9, 2}, {0, 14, 1}}},
        // Code spans, autolinks and raw HTML hide their delimiters.
        {"_a `b_` c_", {{0, 9, 1}}},
        {"__a<http://foo.bar/?q=__>", {}},
        {"__<a href=\"__\">", {}},
        {"_a <!-- _ --> b_", {{0, 15, 1}}},
        // A link's brackets come first.
        {"_foo [bar_](/url)", {}},
        {"[_a_](u) _b_", {{1, 3, 1}, {9, 11, 1}}},
        {"*[a*](u)", {}},
        // Escaped delimiters are text.
        {"\\_a_ _b_", {{5, 7, 1}}},
        // Strikethrough pairs runs of one or two tildes of equal length.
        {"~~a~~ _b_", {{0, 3, 2}, {6, 8, 1}}},
    };
    for (const auto& c : cases) {
        for (const UncertainReading reading :
             {UncertainReading::AsConstructs, UncertainReading::AsText}) {
            const std::optional<Matches> matches = emphasis_matches(c.text, reading);
            ASSERT_TRUE(matches.has_value()) << c.text;
            EXPECT_EQ(*matches, c.expected) << c.text;
        }
    }
}

// What depends on text elsewhere (reference definitions, the autolink
// extension, markup the reader here does not know) is read both ways.
TEST(EmphasisMatches, ReadsUncertainConstructsBothWays) {
    const struct {
        std::string text;
        Matches as_constructs;
        Matches as_text;
    } cases[] = {
        {"_a [b_] c", {}, {{0, 5, 1}}},
        {"_a [b][r] c_ d_", {{0, 11, 1}}, {{0, 11, 1}}},
        {"_x www.a_ c_", {{0, 11, 1}}, {{0, 8, 1}}},
        {"_a <b 1_> c_", {{0, 11, 1}}, {{0, 7, 1}}}, // no attribute starts with a digit
        // Next to a tilde the GFM reader does not always follow the rules.
        {"a~_b_", {{2, 4, 1}}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(emphasis_matches(c.text, UncertainReading::AsConstructs), c.as_constructs)
            << c.text;
        EXPECT_EQ(emphasis_matches(c.text, UncertainReading::AsText), c.as_text) << c.text;
    }
}

TEST(SolePairs, TakeOnlyRunsPairedWholeWithOneOtherUnderBothReadings) {
    const struct {
        std::string text;
        std::vector<OffsetPair> expected;
    } cases[] = {
        {"_a_ and ___b___", {{0, 2}, {8, 12}}},
        {"__a_ b_", {}},   // the opener's two characters close two runs
        {"_a [b_] c", {}}, // a link or not, depending on a definition
        {"_a [b][r] c_ d_", {{0, 11}}},
        {"*foo _bar* baz_", {{0, 9}}},
    };
    for (const auto& c : cases) {
        const std::optional<EmphasisPairing> pairing = emphasis_pairing(c.text);
        ASSERT_TRUE(pairing.has_value()) << c.text;
        EXPECT_EQ(sole_pairs(*pairing, c.text), c.expected) << c.text;
    }
}

// Markup that opens far more than it closes would make the scans quadratic;
// past a budget linear in the text the pairing is unknown.
TEST(EmphasisMatches, HostileTextsEndWithinTheBudget) {
    std::string openers;
    for (int i = 0; i < 200000; ++i) {
        openers += "<?_";
    }
    EXPECT_FALSE(emphasis_matches(openers, UncertainReading::AsText).has_value());
    std::string runs;
    for (int i = 0; i < 50000; ++i) {
        runs += "_a *b [c ";
    }
    EXPECT_TRUE(emphasis_matches(runs, UncertainReading::AsConstructs).has_value());
}

} // namespace
} // namespace core_wrap_inline_emphasis_pairing_test
} // namespace tovrin

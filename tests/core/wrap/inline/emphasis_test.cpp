#include "core/wrap/heading_text.h"
#include "core/wrap/inline/composite.h"
#include "core/wrap/inline/composite_cache.h"
#include "core/wrap/inline/emphasis.h"
#include "core/wrap/inline/scanner.h"
#include "core/wrap/protected_spans.h"
#include "core/wrap/table/pipe_table.h"

#include <memory>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_inline_emphasis_test {
namespace {

struct EmphasisCase {
    std::string text;
    std::uint64_t position;
    std::optional<std::uint64_t> closer; // the end is checked separately
};

std::optional<std::uint64_t> closer_of(const std::string& text, std::uint64_t position) {
    InlineScanner scanner(text);
    const auto span = emphasis_span_at(scanner, position);
    return span ? std::optional<std::uint64_t>(span->closer) : std::nullopt;
}

TEST(EmphasisSpanAt, FindsTheCloserByItsRules) {
    const EmphasisCase cases[] = {
        {"*a* b", 0, 2},
        {"**a** b", 0, 3},
        {"_a_", 0, 2},
        {"**a* b", 0, std::nullopt}, // closer must be as long as the opener
        {"***a**", 0, std::nullopt},
        {"*a **b** c*", 0, 10},    // longer runs are passed over whole
        {"* a*", 0, std::nullopt}, // opener followed by a blank
        {"*", 0, std::nullopt},
        {"*a *", 0, std::nullopt},      // closer after White_Space
        {"*a\u00a0*", 0, std::nullopt}, // ... also non-ASCII White_Space
        {"*a\\*", 0, std::nullopt},     // escaped closer
        {"\\*a*", 1, std::nullopt},     // escaped opener
        {"\\\\*a*", 2, 4},              // an escaped backslash escapes nothing
        {"*a\nb*", 0, std::nullopt},    // content across a line break
        {"*a `*` b*", 0, 8},            // no closer inside a code span
        {"*a $*$ b*", 0, 8},            // ... nor inside math
        {"*a \\`*` b*", 0, 5},          // an escaped backtick opens nothing
        // A backtick run that opens no code span opens none inside it: the
        // backtick after "b" pairs with the one before "d", over the "*".
        {"*a `` b` c* `d`", 0, std::nullopt},
        {"*{`} `` b` c* `d`", 0, std::nullopt}, // ... after a brace group too
        {"*a [b*](u) c*", 0, 5},                // a closer inside a link still counts
        {"*a <b>*</b> c*", 0, 6},               // ... and inside HTML
        {"*a {x*} c*", 0, 5},                   // ... and inside a brace group
        {"snake_case_name", 5, std::nullopt},   // underscore inside a word
        {"_a_b c_", 0, 6},                      // an intraword closer is passed over
        {"x _a_", 2, 4},
        {"caf\u00e9_a_", 5, std::nullopt}, // non-ASCII letters make words too
        {"a*b*", 1, 3},                    // "*" may open inside a word
        {"x__y_", 2, std::nullopt},        // only the first byte of a run opens
        {"**a*", 1, std::nullopt},
        {"\\**a*", 2, 4}, // a run starts after an escaped byte
        {"x", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(closer_of(c.text, c.position), c.closer) << c.text << " at " << c.position;
    }
}

TEST(EmphasisSpanAt, EndTakesTrailingPunctuationAndReportsTheRun) {
    InlineScanner scanner("say **this**?! now");
    const auto span = emphasis_span_at(scanner, 4);
    ASSERT_TRUE(span.has_value());
    EXPECT_EQ(span->closer, 10U);
    EXPECT_EQ(span->end, 14U);
    EXPECT_EQ(span->run_length, 2U);
}

TEST(IsIntrawordUnderscore, NeedsAlphanumericsOnBothSides) {
    const struct {
        std::string text;
        std::uint64_t position;
        std::uint64_t run;
        bool expected;
    } cases[] = {
        {"a_b", 1, 1, true},  {"a__b", 1, 2, true},          {"1_2", 1, 1, true},
        {"_b", 0, 1, false},  {"a_", 1, 1, false},           {"a_ b", 1, 1, false},
        {"(_b", 1, 1, false}, {"\u00e9_\u00df", 2, 1, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_intraword_underscore(c.text, c.position, c.run), c.expected) << c.text;
    }
}

TEST(EmphasisAtomAt, StepsOverLinksHtmlBracesTemplatesAndCommands) {
    const struct {
        std::string text;
        std::optional<std::uint64_t> end;
    } cases[] = {
        {"[a][b] x", 6},       {"[a](u) x", 6},
        {"![a](u) x", 7},      {"[a] x", 3},
        {"< a > x", 5}, // "<" reaches the first ">", tag or not
        {"<a", std::nullopt},  {"{a {b}} x", 7},
        {"{{< sc >}} x", 10}, // a shortcode ends at "}}"
        {"{{% sc %}} x", 10},  {"{{< sc", std::nullopt},
        {"{{x}} y", 5},        {"\\textbf{a} x", 10},
        {"\\1", std::nullopt}, {"*a*", std::nullopt},
    };
    for (const auto& c : cases) {
        InlineScanner scanner(c.text);
        EXPECT_EQ(emphasis_atom_at(scanner, 0), c.end) << c.text;
    }
    InlineScanner escaped("\\[a]");
    EXPECT_EQ(emphasis_atom_at(escaped, 1), std::nullopt);
}

// Walkers that ask at every byte must not read the inside of a run as a
// shorter opener: the "_" after "x_" would pair with the later "_".
TEST(EmphasisSpanAt, WalkersSeeARunAsOneOpener) {
    EXPECT_EQ(find_protected_spans("x__y and z_ w", {}).spans.size(), 0U);
    EXPECT_EQ(split_pipe_row("| x__y | z_ | w | v |").size(), 4U);
    EXPECT_EQ(collapse_inline_whitespace("x__y  and  z_ w"), "x__y and z_ w");
}

// A long run is measured once, not once per byte (that would take minutes).
TEST(EmphasisSpanAt, LongRunsStayLinear) {
    for (const char c : {'*', '_'}) {
        const std::string text = std::string(100000, c) + "  x";
        EXPECT_EQ(find_protected_spans(text, {}).status, ProtectedSpansStatus::Computed);
        EXPECT_EQ(collapse_inline_whitespace(text), std::string(100000, c) + " x");
        EXPECT_EQ(canonicalize_emphasis(text, {}, 0), text);
    }
}

// The scanner remembers closer searches. Whatever order the questions come
// in, every answer must equal the one a search without that memory gives.
TEST(EmphasisSpanAt, RememberedAnswersEqualFreshSearches) {
    const std::string alphabet = "**__ ab\\`$[]()<>{}!\n~";
    std::mt19937 random(15);
    for (int round = 0; round < 500; ++round) {
        std::string text;
        const int length = 1 + static_cast<int>(random() % 60);
        for (int i = 0; i < length; ++i) {
            text.push_back(alphabet[random() % alphabet.size()]);
        }
        // A memo made for another depth is never used: every search is fresh.
        InlineScanner direct(text);
        direct.composite_cache.emplace();
        direct.composite_cache->depth = 7;
        InlineScanner forward(text);
        InlineScanner backward(text);
        std::vector<std::optional<EmphasisSpan>> expected;
        for (std::uint64_t p = 0; p < text.size(); ++p) {
            expected.push_back(emphasis_span_at(direct, p));
        }
        const auto same = [](const std::optional<EmphasisSpan>& a,
                             const std::optional<EmphasisSpan>& b) {
            return a.has_value() == b.has_value() &&
                   (!a ||
                    (a->closer == b->closer && a->end == b->end && a->run_length == b->run_length));
        };
        for (std::uint64_t p = 0; p < text.size(); ++p) {
            EXPECT_TRUE(same(emphasis_span_at(forward, p), expected[p])) << text << " at " << p;
        }
        for (std::uint64_t p = text.size(); p-- > 0;) {
            EXPECT_TRUE(same(emphasis_span_at(backward, p), expected[p])) << text << " at " << p;
        }
    }
}

} // namespace
} // namespace core_wrap_inline_emphasis_test
} // namespace tovrin

#include "core/wrap/inline/composite_cache.h"
#include "core/wrap/inline/link_normalize.h"
#include "core/wrap/inline/links.h"
#include "core/wrap/inline/scanner.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_inline_links_test {
namespace {

struct LinkCase {
    std::string text;
    std::uint64_t position;
    bool validate;
    std::optional<std::uint64_t> end;
};

TEST(LinkSpanAt, InlineLinksImagesReferencesAndBracketedText) {
    const LinkCase cases[] = {
        {"[a](b) x", 0, true, 6},
        {"[a](b), x", 0, true, 7},      // trailing punctuation taken in
        {"[a](b){.c}. x", 0, true, 11}, // attribute block, then punctuation
        {"[a](b) {.c}", 0, true, 6},    // a link's block must follow directly
        // A block opened over lines, unless a quoted value would lose a
        // blank that ends a line once the lines are joined.
        {"![a](b){\n  .c k=\"v\nw\"\n}. x", 0, true, 24},
        {"![a](b){\n  k=\"v \nw\"\n}. x", 0, true, 7},
        {"x ![i](s \"t\")", 2, true, 13},
        {"![i]", 0, true, std::nullopt}, // an image needs a destination
        {"![i] (s)", 0, true, std::nullopt},
        {"[a](b c)", 0, true, std::nullopt}, // the title is not quoted
        {"[a](b", 0, false, std::nullopt},   // the destination never closes
        {"see [x](http://a/it's) end", 4, false, std::nullopt},
        {"[a]", 0, true, 3},
        {"[a]:", 0, true, 4},
        {"[]", 0, true, std::nullopt},
        {"[a][b],", 0, true, 7},
        {"[a][]", 0, true, 5},
        {"[a][b\nc]", 0, true, 3}, // label across a line: plain bracketed text
        {"[a\nb][c]", 0, true, std::nullopt},
        {"[a\nb]", 0, true, std::nullopt},
        {"[^a\nb].", 0, true, 6},   // footnote reference across a line, no punctuation
        {"[@a;\n@b].", 0, true, 8}, // citation list across a line
        {"[@a;\n@b;]", 0, true, std::nullopt},
        {"[a", 0, true, std::nullopt},
        {"\\[a]", 1, true, 4}, // the caller decides about escapes
        {"x", 0, true, std::nullopt},
        {"[a [b] c](u)", 0, false, 12},
        {"[a [b] c](u)", 0, true, std::nullopt}, // a plain "[" cannot be in link text
        {"[a\\*b](u)", 0, false, 9},
        {"[a\\*b](u)", 0, true, 9}, // an escaped character is text
        {"[a\\]b](u)", 0, true, 9},
        {"[a\\1](u)", 0, true, std::nullopt},
        {"[a $b](u)", 0, true, std::nullopt},
        {"[a $b$](u)", 0, true, 10},
        {"[`a]`](u)", 0, true, 4}, // brackets know nothing of code spans
        {"[![i](s)](u)", 0, true, 12},
        {"![![i](s)](u)", 0, true, std::nullopt},
        {"![![i](s)](u)", 0, false, 13},
        {"[a\nb](u)", 0, false, 8}, // unvalidated text may span lines
        {"[a\nb](u)", 0, true, std::nullopt},
    };
    for (const auto& c : cases) {
        InlineScanner scanner(c.text);
        EXPECT_EQ(link_span_at(scanner, c.position, c.validate), c.end)
            << c.text << " at " << c.position << (c.validate ? " validated" : "");
    }
}

TEST(LinkSpanAt, RepeatedQuestionsGiveTheSameAnswers) {
    const std::string text = "[a](u) [b [c](v) *d*](w) [e][f] ![g] [h";
    InlineScanner shared(text);
    for (int round = 0; round < 2; ++round) {
        for (std::uint64_t p = 0; p < text.size(); ++p) {
            for (const bool validate : {false, true}) {
                InlineScanner fresh(text);
                EXPECT_EQ(link_span_at(shared, p, validate), link_span_at(fresh, p, validate))
                    << p << " " << validate;
            }
        }
    }
}

// Link text holding emphasis holding a link, far deeper than recognition
// goes: the deep levels are not looked into, and the outer link still counts
// because its emphasis closes whatever lies inside. (Every level has a run
// length of its own so that no inner run closes an outer emphasis.)
TEST(LinkSpanAt, DeepNestingThroughEmphasisIsBounded) {
    std::string text = "[x](u)";
    for (std::size_t level = 1; level <= 60; ++level) {
        const std::string run(level, level % 2 == 0 ? '*' : '_');
        text = "[" + run + text + run + "](u)";
    }
    InlineScanner scanner(text);
    EXPECT_EQ(link_span_at(scanner, 0, true), text.size());
}

// Validation work is bounded per scanner; an ordinary long paragraph full of
// links with emphasis and nested images must stay well inside that bound.
TEST(LinkSpanAt, EveryLinkOfALongParagraphIsValidated) {
    const std::string unit = "[a *b [c](v)* ![i](s)](u) ";
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        text += unit;
    }
    InlineScanner scanner(text);
    for (std::uint64_t p = 0; p < text.size(); p += unit.size()) {
        ASSERT_EQ(link_span_at(scanner, p, true), p + unit.size() - 1) << p;
    }
}

// A link that normalisation kept as read, asked again with the brackets it
// found: the answer, the budget spent and the memo are those of a search.
TEST(NormalLinkSpanAt, AnswersAndSpendsAsTheSearch) {
    const struct {
        std::string text;
        std::uint64_t position;
    } cases[] = {
        {"[a](b) x", 0},      {"see [a b](http://x/y).", 4},
        {"x ![i](s), y", 2},  {"[a](b(c)d)!?; z", 0},
        {"[](u)", 0},         {"[a]()", 0},
        {"*a* [b](c)*d*", 4}, {"[a](b)[c](d)", 6},
        {"[a](b)![c](d)", 0}, {"[a](b)\\\nc", 0},
    };
    for (const auto& c : cases) {
        InlineScanner reader(c.text);
        const std::optional<NormalizedLink> link = normalize_link(reader, c.position);
        ASSERT_TRUE(link && link->kept_as_read()) << c.text;
        const LinkBrackets brackets{link->close, link->destination_end};
        for (const bool validate : {false, true}) {
            InlineScanner searched(c.text);
            InlineScanner known(c.text);
            const std::optional<std::uint64_t> expected =
                link_span_at(searched, c.position, validate);
            EXPECT_EQ(normal_link_span_at(known, c.position, brackets, validate), expected)
                << c.text << (validate ? " validated" : "");
            EXPECT_EQ(work_budget_of(known, 0), work_budget_of(searched, 0)) << c.text;
            // The memo holds the answer: asked again, nothing more is spent.
            EXPECT_EQ(link_span_at(known, c.position, validate), expected) << c.text;
            EXPECT_EQ(work_budget_of(known, 0), work_budget_of(searched, 0)) << c.text;
        }
    }
}

// Once the scanner's budget is spent, a link kept as read is no longer
// accepted as link text, as a search would find.
TEST(NormalLinkSpanAt, SpentBudgetRefusesTheText) {
    const std::string text = "[abc](u)";
    InlineScanner reader(text);
    const std::optional<NormalizedLink> link = normalize_link(reader, 0);
    ASSERT_TRUE(link && link->kept_as_read());
    for (const std::uint64_t left : {std::uint64_t{3}, std::uint64_t{4}}) {
        InlineScanner searched(text);
        InlineScanner known(text);
        work_budget_of(searched, 0) = left;
        work_budget_of(known, 0) = left;
        EXPECT_EQ(
            normal_link_span_at(known, 0, LinkBrackets{link->close, link->destination_end}, true),
            link_span_at(searched, 0, true))
            << left;
        EXPECT_EQ(work_budget_of(known, 0), work_budget_of(searched, 0)) << left;
    }
}

} // namespace
} // namespace core_wrap_inline_links_test
} // namespace tovrin

// The small recognisers of the inline scanner: escapes, code spans, math,
// brackets, link destinations, reference links and citation lists.
#include "core/internal_error.h"
#include "core/wrap/inline/scanner.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_inline_scanner_test {
namespace {

using End = std::optional<std::uint64_t>;

struct Case {
    std::string text;
    std::uint64_t position;
    End expected;
};

TEST(InlineScanner, EscapesCountTheBackslashesDirectlyBefore) {
    const struct {
        std::string text;
        std::uint64_t position;
        bool escaped;
    } cases[] = {
        {"a\\b", 2, true}, {"a\\\\b", 3, false}, {"\\\\\\b", 3, true},
        {"abc", 0, false}, {"\\", 1, true},      {"x\\\\\\\\\\y", 6, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_escaped(c.text, c.position), c.escaped) << c.text << " @" << c.position;
        InlineScanner scanner(c.text);
        EXPECT_EQ(is_escaped(scanner, c.position), c.escaped) << c.text << " @" << c.position;
    }
}

TEST(InlineScanner, SmallPredicates) {
    EXPECT_EQ(byte_run_length("``a", 0, '`'), 2u);
    EXPECT_EQ(byte_run_length("``a", 2, '`'), 0u);
    EXPECT_EQ(trailing_punctuation_end("a.,!?;:x", 1), 7u);
    EXPECT_EQ(trailing_punctuation_end("a-", 1), 1u); // only the six ASCII marks
    EXPECT_EQ(trailing_punctuation_end("a\xE3\x80\x82", 1), 1u);
    EXPECT_TRUE(contains_line_break("a\rb"));
    EXPECT_TRUE(contains_line_break("a\nb"));
    EXPECT_FALSE(contains_line_break("a\vb\f"));
    EXPECT_TRUE(starts_with_at_or_colon("@x"));
    EXPECT_TRUE(starts_with_at_or_colon(":x"));
    EXPECT_FALSE(starts_with_at_or_colon(""));
    EXPECT_FALSE(starts_with_at_or_colon(" @"));
}

TEST(InlineScanner, CodeSpansCloseOnTheFirstRunLongEnough) {
    const Case cases[] = {
        {"``a``b``", 0, 5}, // the first pair closes
        {"``a```", 0, 5},   // the first two of three backticks close
        {"``a```", 3, std::nullopt},
        {"`a", 0, std::nullopt},
        {"``a`", 0, std::nullopt}, // a single backtick does not close two
        {"``a`", 1, 4},            // from inside a run only the rest of it counts
        {"`a\\`", 0, 4},           // backslashes play no part
        {"a`b`", 0, std::nullopt},
        {"x `y` z", 2, 5},
        {"`", 1, std::nullopt}, // the end of the text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(code_span_at(c.text, c.position), c.expected) << c.text << " @" << c.position;
        InlineScanner scanner(c.text);
        EXPECT_EQ(find_code_span_close(scanner, c.position), c.expected)
            << c.text << " @" << c.position;
    }
}

TEST(InlineScanner, MathSpans) {
    const Case cases[] = {
        {"$5 and $6", 0, 8}, // two amounts make one span
        {"$$", 0, 2},
        {"$$ x", 1, std::nullopt},
        {"\\$a$", 1, std::nullopt},
        {"$a\\$", 0, std::nullopt},
        {"$a\\\\$", 0, 5},
        {"$", 0, std::nullopt},
        {"a", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(math_span_at(c.text, c.position), c.expected) << c.text << " @" << c.position;
        InlineScanner scanner(c.text);
        EXPECT_EQ(code_or_math_span_at(scanner, c.position), c.expected)
            << c.text << " @" << c.position;
    }
    EXPECT_EQ(find_math_close("$a$"), 2u);
    EXPECT_EQ(find_math_close("$"), std::nullopt);
}

TEST(InlineScanner, EscapedBacktickOpensNoCodeSpanButEscapedCloserCloses) {
    InlineScanner escaped("\\`a`");
    EXPECT_EQ(code_or_math_span_at(escaped, 1), std::nullopt);
    InlineScanner closer("`a\\`");
    EXPECT_EQ(code_or_math_span_at(closer, 0), 4u);
}

TEST(InlineScanner, PrecomputedVerbatimSpansWinInTheirOwnCoordinates) {
    // Outer coordinates: this text starts at 10; the span [12, 15) covers "b c".
    const std::vector<ByteRange> spans = {{4, 6}, {12, 15}, {30, 31}};
    InlineScanner scanner("a b c `d`", spans, 10);
    EXPECT_EQ(code_or_math_span_at(scanner, 2), 5u);
    EXPECT_EQ(code_or_math_span_at(scanner, 1), std::nullopt);
    EXPECT_EQ(code_or_math_span_at(scanner, 6), 9u); // no span there: the code span
}

TEST(InlineScanner, MatchingBracketCountsNestingAndSkipsEscapes) {
    const Case cases[] = {
        {"[a[b]c]", 1, 6},       {"[a\\]b]", 1, 5}, // an escaped "]" never closes
        {"[a\\[b]c]", 1, 5},                        // an escaped "[" is not counted
        {"[a", 1, std::nullopt}, {"[`]`]", 1, 2},   // code spans are not known here
        {"[a\nb]", 1, 4},        {"[[]", 1, std::nullopt}, {"\\[a]", 2, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matching_bracket(c.text, c.position), c.expected) << c.text;
        InlineScanner scanner(c.text);
        EXPECT_EQ(matching_bracket_cached(scanner, c.position), c.expected) << c.text;
    }
}

TEST(InlineScanner, BracketMapAnswersEarlierQuestionsAfterItWasBuilt) {
    // The first question fails and builds the map from position 5 on; the
    // later question from before that origin must still be answered right.
    const std::string text = "[a [b] [c";
    InlineScanner scanner(text);
    EXPECT_EQ(matching_bracket_cached(scanner, 8), std::nullopt);
    EXPECT_TRUE(scanner.bracket_map.built);
    EXPECT_EQ(matching_bracket_cached(scanner, 4), 5u);
    EXPECT_EQ(matching_bracket_cached(scanner, 1), std::nullopt);
}

TEST(InlineScanner, LinkDestinationEnd) {
    const Case cases[] = {
        {"(http://a/b)", 1, 11},
        {"(http://a/it's)", 1, std::nullopt}, // the apostrophe opens a quote
        {"(a/it's b') x)", 1, 10},
        {"(a(b)c)", 1, 6},
        {"(a \"t)\" )", 1, 8},
        {"(a\\)b)", 1, 5},
        {"(a 'x\"y' )", 1, 9}, // a double quote inside single quotes does nothing
        {"(a", 1, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(link_destination_end(c.text, c.position), c.expected) << c.text;
    }
}

TEST(InlineScanner, ReferenceLinks) {
    const Case cases[] = {
        {"[a][b] x", 0, 6},
        {"![a][b]", 0, 7},
        {"[a][]", 0, 5},
        {"[a] [b]", 0, std::nullopt},
        {"[a][b", 0, std::nullopt},
        {"x", 0, std::nullopt},
        {"[a[x]][b]", 0, 9},
        {"[a]\n[b]", 0, std::nullopt},
        {"[a][b]", 1, std::nullopt},
    };
    for (const Case& c : cases) {
        InlineScanner scanner(c.text);
        EXPECT_EQ(reference_link_span_at(scanner, c.position), c.expected) << c.text;
    }
}

TEST(InlineScanner, CitationKeysAndLists) {
    EXPECT_EQ(citation_key_end("doe, p. 3", 0), 3u);
    EXPECT_EQ(citation_key_end("doe", 0), 3u);
    EXPECT_EQ(citation_key_end("do\xC2\xA0"
                               "e",
                               0),
              2u); // NBSP is White_Space
    EXPECT_EQ(citation_key_end("doe]", 0), 3u);

    const struct {
        std::string text;
        bool expected;
    } cases[] = {
        {"@doe", true},
        {"@doe; @roe", true},
        {"see @doe, p. 3", true},
        {"-@doe", true},
        {"[@doe]", true},
        {"@doe;", false}, // a trailing ";" leaves an empty piece
        {"a@doe", false}, // "@" after a letter
        {"a-@doe", false},
        {"\\@doe", false},
        {"@", false},
        {"@ doe", false},
        {"@doe; x", false},
        {" ; @doe", false},
        {"", false},
        {"x\xE3\x80\x80@doe", true}, // after an ideographic space
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_citation_list(c.text), c.expected) << c.text;
    }
}

TEST(InlineScanner, PositionsOffCharacterBoundariesAreInternalErrors) {
    const std::string text = "\xC3\xA9`";
    EXPECT_THROW((void)is_escaped(text, 1), InternalError);
    EXPECT_THROW((void)code_span_at(text, 4), InternalError);
    InlineScanner scanner(text);
    EXPECT_THROW((void)matching_bracket_cached(scanner, 1), InternalError);
    EXPECT_NO_THROW((void)code_span_at(text, 3));
}

} // namespace
} // namespace core_wrap_inline_scanner_test
} // namespace tovrin

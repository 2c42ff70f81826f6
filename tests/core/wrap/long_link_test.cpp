#include "core/wrap/inline/link_normalize.h"
#include "core/wrap/long_link.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_long_link_test {
namespace {

using Pieces = std::vector<std::string>;

TEST(SplitLongLink, SplitsALinkAroundItsDestination) {
    const auto pieces =
        split_long_link("[the report](reports/2024/annual-summary-of-the-whole-year.pdf).", 20);
    ASSERT_TRUE(pieces.has_value());
    EXPECT_EQ(*pieces, (Pieces{"[the report](",
                               "  reports/2024/annual-summary-of-the-whole-year.pdf", ")."}));
}

TEST(SplitLongLink, SplitsAFigAltValueBetweenItsWords) {
    const std::string_view image =
        "![A photo](photo.png){#fig-a fig-alt=\"Two cats sleeping on a sunny window sill\"}.";
    const auto pieces = split_long_link(image, 30);
    ASSERT_TRUE(pieces.has_value());
    EXPECT_EQ(*pieces, (Pieces{"![A photo](photo.png){", "  #fig-a fig-alt=\"Two cats",
                               "sleeping on a sunny window", "sill\"", "}."}));
}

TEST(SplitLongLink, KeepsAttributesAndClosersWithTheLastPiece) {
    struct Case {
        std::string_view token;
        std::uint64_t limit;
        Pieces pieces;
    };
    const Case cases[] = {
        // An attribute block after a link stays with ")".
        {"[text](https://example.com/a/long/path){.external}",
         10,
         {"[text](", "  https://example.com/a/long/path", "){.external}"}},
        // An image whose attribute block is followed by a closer is split as a link.
        {"![a](b.png){#fig-x})", 5, {"![a](", "  b.png", "){#fig-x})"}},
        // Closers then sentence punctuation may follow.
        {"[a](https://example.com/x)]).", 5, {"[a](", "  https://example.com/x", ")])."}},
        // Without a fig-alt value the attribute text stands alone.
        {"![a](b.png){#fig-a .wide width=\"50%\"}!",
         10,
         {"![a](b.png){", "  #fig-a .wide width=\"50%\"", "}!"}},
        // Spaces inside the braces are not part of the attribute text.
        {"![a](b.png){ #fig-a }", 5, {"![a](b.png){", "  #fig-a", "}"}},
        // A destination in angle brackets without blanks is plain.
        {"[x](<https://example.com/y>)", 5, {"[x](", "  <https://example.com/y>", ")"}},
    };
    for (const Case& c : cases) {
        const auto pieces = split_long_link(c.token, c.limit);
        ASSERT_TRUE(pieces.has_value()) << c.token;
        EXPECT_EQ(*pieces, c.pieces) << c.token;
    }
}

TEST(SplitLongLink, FigAltFallsBackToTheWholeAttributeText) {
    struct Case {
        std::string_view attributes;
        std::uint64_t limit;
    };
    const Case cases[] = {
        {"#fig-a fig-alt=\"Single\"", 30},               // one word
        {"#fig-a fig-alt=\"Two  spaces here\"", 30},     // an empty word
        {"title=\"x\" fig-alt=\"Some words here\"", 40}, // a quote before the opener
        {"#fig-a fig-alt=\"Some words here\"", 17},      // 16 characters before the value, plus 2
        {"#fig-a fig-alt=\"Some words here\"", 0},
        {"#fig-a fig-alt=\"Some words here\" .wide", 30}, // does not end with the value
        {"#fig-a xfig-alt=\"Some words here\"", 30},      // opener not after a space
        {"#fig-a fig-alt=\"\"", 30},
        {"#fig-a fig-alt=\"Twoverylongwords thatdonotfit\"", 20}, // a word wider than the budget
    };
    for (const Case& c : cases) {
        const std::string token = "![a](b.png){" + std::string(c.attributes) + "}";
        const auto pieces = split_long_link(token, c.limit);
        ASSERT_TRUE(pieces.has_value()) << token;
        EXPECT_EQ(*pieces, (Pieces{"![a](b.png){", "  " + std::string(c.attributes), "}"}))
            << token;
    }
    // With no room left for the first word beside the opener, the attribute
    // text stands alone; two characters more and the value splits.
    EXPECT_EQ(split_long_link("![a](b.png){#fig-a fig-alt=\"ab cd\"}", 18)->size(), 3u);
    const auto fits = split_long_link("![a](b.png){#fig-a fig-alt=\"ab cd\"}", 20);
    ASSERT_TRUE(fits.has_value());
    EXPECT_EQ(*fits, (Pieces{"![a](b.png){", "  #fig-a fig-alt=\"ab", "cd\"", "}"}));
}

TEST(SplitLongLink, RefusesLinksNotInNormalForm) {
    const std::string_view tokens[] = {
        "[text](https://example.com \"Title\")", // a title
        "[two  spaces](https://example.com/x)",  // text not normalised
        "[ text](https://example.com/x)",
        "[text]( https://example.com/x)",   // destination not as parsed
        "[text](https://example.com/x)and", // text after the link
        "[text](https://example.com/x)-",
        "[text](https://example.com/x){ .a }", // attribute block not canonical
        "[text](https://example.com/x) {.a}",
        "[text]()",                     // nothing to put on a line
        "[text](https://example.com/x", // unclosed
        "[text] (https://example.com/x)",
        "[text]",
        "text(https://example.com/x)",
        "<https://example.com/x>",
        "[a\nb](https://example.com/x)", // a line break
        "[code `]`](https://example.com/x)\r",
        "![outer ![inner](i.png)](o.png)", // an image inside alt text
    };
    for (const std::string_view token : tokens) {
        EXPECT_FALSE(split_long_link(token, 5).has_value()) << token;
    }
}

TEST(SplitLongLink, SplitsALinkedImageInsideAndOut) {
    // The closing part is longer than the limit: the outer destination gets a
    // line of its own.
    const auto wide =
        split_long_link("[![alt](images/picture.png)](https://example.com/page).", 20);
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(*wide, (Pieces{"[![alt](", "  images/picture.png", ")](",
                             "  https://example.com/page", ")."}));

    // It fits: the tail stays one piece.
    const auto narrow = split_long_link("[![alt](images/picture.png)](https://e.org).", 20);
    ASSERT_TRUE(narrow.has_value());
    EXPECT_EQ(*narrow, (Pieces{"[![alt](", "  images/picture.png", ")](https://e.org)."}));

    // An inner image with a fig-alt value.
    const auto fig = split_long_link("[![A](p.png){fig-alt=\"one two three four\"}](u)", 20);
    ASSERT_TRUE(fig.has_value());
    EXPECT_EQ(*fig, (Pieces{"[![A](p.png){", "  fig-alt=\"one two", "three four\"", "}](u)"}));

    // An inner image that cannot be split: the outer link is split around its
    // destination, image and all.
    const auto outer = split_long_link("[![a b](x.png \"t\")](https://example.com/page)", 10);
    ASSERT_TRUE(outer.has_value());
    EXPECT_EQ(*outer, (Pieces{"[![a b](x.png \"t\")](", "  https://example.com/page", ")"}));
}

TEST(SplitLongLink, PiecesReadBackAsTheToken) {
    const std::string_view tokens[] = {
        "[the report](reports/2024/annual-summary-of-the-whole-year.pdf).",
        "[text](https://example.com/a/long/path){.external}",
        "![a](b.png){#fig-a .wide width=\"50%\"}!",
        "[![alt](images/picture.png)](https://example.com/page).",
        "![A photo](photo.png){#fig-a fig-alt=\"Two cats sleeping on a sunny window sill\"}.",
    };
    for (const std::string_view token : tokens) {
        for (std::uint64_t limit : {0u, 1u, 10u, 20u, 30u, 60u}) {
            const auto pieces = split_long_link(token, limit);
            if (!pieces) {
                continue;
            }
            ASSERT_GE(pieces->size(), 2u);
            // A piece that opens with two spaces is indentation; a fig-alt
            // line break stands for one space.
            std::string joined;
            bool in_fig_alt = false;
            for (const std::string& piece : *pieces) {
                std::string_view text = piece;
                if (text.starts_with("  ")) {
                    text.remove_prefix(2);
                } else if (in_fig_alt && !text.starts_with('}')) {
                    joined.push_back(' ');
                }
                joined.append(text);
                in_fig_alt =
                    joined.find("fig-alt=\"") != std::string::npos && !text.starts_with('}');
            }
            EXPECT_EQ(joined, token) << limit;
        }
    }
}

TEST(PackPieceLines, FillsGreedilyWithTwoBudgets) {
    struct Case {
        std::vector<std::string_view> words;
        std::uint64_t first;
        std::uint64_t later;
        std::optional<Pieces> lines;
    };
    const Case cases[] = {
        {{"ab", "cd", "ef"}, 5, 5, Pieces{"ab cd", "ef"}},
        {{"ab", "cd", "ef"}, 2, 8, Pieces{"ab", "cd ef"}},
        {{"ab", "cd", "ef"}, 8, 2, Pieces{"ab cd ef"}},
        {{"abc"}, 2, 5, std::nullopt},           // first word over the first budget
        {{"ab", "abcdef"}, 10, 5, std::nullopt}, // a word over the later budget
        {{"\xC3\xA9t\xC3\xA9", "x"},
         3,
         3,
         Pieces{"\xC3\xA9t\xC3\xA9", "x"}}, // characters, not bytes
        {{}, 1, 1, Pieces{}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pack_piece_lines(c.words, c.first, c.later), c.lines);
    }
}

TEST(LongLinkPredicates, AnswerOnTheirCharacterSets) {
    EXPECT_TRUE(looks_like_attribute(".class"));
    EXPECT_TRUE(looks_like_attribute("#id"));
    EXPECT_TRUE(looks_like_attribute("width=50%"));
    EXPECT_FALSE(looks_like_attribute(""));
    EXPECT_FALSE(looks_like_attribute("word"));

    EXPECT_FALSE(has_text_beyond_punctuation(""));
    EXPECT_FALSE(has_text_beyond_punctuation("!,.:;?"));
    EXPECT_TRUE(has_text_beyond_punctuation(")"));
    EXPECT_TRUE(has_text_beyond_punctuation(". "));

    EXPECT_TRUE(only_closers_and_punctuation(""));
    EXPECT_TRUE(only_closers_and_punctuation(")]}"));
    EXPECT_TRUE(only_closers_and_punctuation("]).?"));
    EXPECT_FALSE(only_closers_and_punctuation(".)"));
    EXPECT_FALSE(only_closers_and_punctuation(")x"));

    const ParsedDestination plain{"url", std::nullopt};
    EXPECT_TRUE(destination_text_equals("url", plain));
    EXPECT_FALSE(destination_text_equals(" url", plain));
    const ParsedDestination titled{"url", "\"T\""};
    EXPECT_TRUE(destination_text_equals("url \"T\"", titled));
    EXPECT_FALSE(destination_text_equals("url  \"T\"", titled));
    EXPECT_FALSE(destination_text_equals("url", titled));
    EXPECT_EQ(indent_link_pieces(plain, 3), (Pieces{"  url"}));
}

} // namespace
} // namespace core_wrap_long_link_test
} // namespace tovrin

namespace tovrin {
namespace core_wrap_long_link_test {
namespace {

// Random tokens assembled from link parts, good and bad, and sometimes
// mutated at one byte: any answer has at least two pieces, and without spaces
// in the token (so that no attribute text is trimmed and no fig-alt value is
// broken) the pieces with their indentation removed spell the token again.
TEST(SplitLongLink, RandomTokensSplitIntoPiecesThatSpellTheToken) {
    const std::string_view texts[] = {"a",    "a b", "a  b", "![i](p.png)", "`]`",
                                      "a\\]", "",    "*e*",  "[x]"};
    const std::string_view destinations[] = {"u",  "http://x/y", "<u>", "u \"t\"",
                                             " u", "u(1)",       "",    "a'b"};
    const std::string_view attributes[] = {
        "", "{.c}", "{#f fig-alt=\"x y z\"}", "{ .c }", "{a=b}", "{x}", "{"};
    const std::string_view rests[] = {"", ".", ")", "]).", "x", " ", "}"};
    const std::string_view mutations[] = {"[",  "]", "(",  ")",        "{", "}",
                                          "\"", " ", "\\", "\xC3\xA9", "\n"};
    std::uint64_t state = 12345;
    auto next = [&state](std::uint64_t bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (state >> 33) % bound;
    };
    int splits = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string token = next(2) == 0 ? "[" : "![";
        if (token == "[" && next(3) == 0) {
            token.append("![i](");
            token.append(destinations[next(std::size(destinations))]);
            token.append(")");
            token.append(attributes[next(std::size(attributes))]);
        } else {
            token.append(texts[next(std::size(texts))]);
        }
        token.append("](");
        token.append(destinations[next(std::size(destinations))]);
        token.append(")");
        token.append(attributes[next(std::size(attributes))]);
        token.append(rests[next(std::size(rests))]);
        if (next(4) == 0) {
            std::size_t at = next(token.size() + 1);
            while (at < token.size() && (static_cast<unsigned char>(token[at]) & 0xC0) == 0x80) {
                ++at;
            }
            token.insert(at, mutations[next(std::size(mutations))]);
        }
        const auto pieces = split_long_link(token, next(30));
        if (!pieces) {
            continue;
        }
        ASSERT_GE(pieces->size(), 2u) << token;
        ++splits;
        if (token.find(' ') != std::string::npos) {
            continue;
        }
        std::string joined;
        for (const std::string& piece : *pieces) {
            joined.append(std::string_view(piece).starts_with("  ") ? piece.substr(2) : piece);
        }
        EXPECT_EQ(joined, token);
    }
    // The generator must reach the splitting paths often.
    EXPECT_GT(splits, 2000);
}

} // namespace
} // namespace core_wrap_long_link_test
} // namespace tovrin

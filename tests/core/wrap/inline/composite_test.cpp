#include "core/wrap/inline/composite.h"
#include "core/wrap/inline/scanner.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_inline_composite_test {
namespace {

TEST(InlineConstructAt, AsksEveryConstructButInlineLinks) {
    const struct {
        std::string text;
        std::optional<std::uint64_t> end;
    } cases[] = {
        {"[a][b] x", 6},
        {"{.c} x", 4},
        {"~~a~~. x", 6},
        {"<http://x.y> z", 12},
        {"<b>x y</b> z", 10},
        {"<br> x", 4},
        {"<br x", std::nullopt},
        {"`a | b` c", 7},
        {"$a | b$ c", 7},
        {"*a | b*, c", 8},
        {"\\emph{x} y", 8},
        {"[a](u) x", std::nullopt}, // inline links and bracketed text are not asked
        {"[a] x", std::nullopt},
        {"| x", std::nullopt},
        {"\\*a*", std::nullopt},
    };
    for (const auto& c : cases) {
        InlineScanner scanner(c.text);
        EXPECT_EQ(inline_construct_at(scanner, 0), c.end) << c.text;
    }
}

TEST(CollapseInlineWhitespace, CollapsesBlanksOutsideConstructs) {
    const std::pair<std::string, std::string> cases[] = {
        {"  a\tb\n c  ", "a b c"},
        {"a `x  y`  b", "a `x  y` b"},
        {"*a  b*  c", "*a  b* c"},
        {"<b>a  b</b>\r\nc", "<b>a  b</b> c"},
        {"[a  b](u  v)", "[a b](u v)"}, // inline links are not kept whole
        {"a\f  b", "a b"},              // once collapsing, a form feed is a blank too
        {"a \u00a0 b", "a \u00a0 b"},   // only blanks collapse, not all White_Space
        {" `x` ", "`x`"},
        {"\t", ""},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(collapse_inline_whitespace(text), expected) << text;
    }
}

// Constructs are read as the collapsed text will read them, line breaks
// already spaces, so that collapsing the result again changes nothing: an
// emphasis refused for holding a line break must not shift its neighbours.
TEST(CollapseInlineWhitespace, ResultIsAFixedPoint) {
    const std::pair<std::string, std::string> cases[] = {
        {"*c\n>*[\ta*", "*c >*[ a*"}, {"[a\nb](u)\t*x*", "[a b](u) *x*"},
        {"`a\r\nb`  c", "`a b` c"}, // a line break in a code span reads as a space
        {"*a\nb*\tc", "*a b* c"},     {"_a\n_b\t_", "_a _b _"},
    };
    for (const auto& [text, expected] : cases) {
        const std::string once = collapse_inline_whitespace(text);
        EXPECT_EQ(once, expected) << text;
        EXPECT_EQ(collapse_inline_whitespace(once), once) << text;
    }
}

TEST(CollapseInlineWhitespace, LeavesCollapsedTextAsItIs) {
    // A form feed alone does not ask for collapsing, nor does a single space.
    for (const std::string text : {"a b", "a\fb", "a\u00a0\u00a0b", "x"}) {
        EXPECT_FALSE(needs_inline_whitespace_collapse(text)) << text;
        EXPECT_EQ(collapse_inline_whitespace(text), text);
    }
    for (const std::string text : {" a", "a ", "a  b", "a\tb", "a\nb", "a\rb", "\n"}) {
        EXPECT_TRUE(needs_inline_whitespace_collapse(text)) << text;
    }
    // At every offset of a longer text, two spaces and a TAB ask for it,
    // single spaces do not.
    const std::string words = "aa bb cc dd ee ff gg hh ii jj kk ll";
    EXPECT_FALSE(needs_inline_whitespace_collapse(words));
    for (std::size_t at = 1; at + 1 < words.size(); ++at) {
        std::string doubled = words;
        doubled.insert(at, 1, words[at] == ' ' ? ' ' : '\t');
        EXPECT_TRUE(needs_inline_whitespace_collapse(doubled)) << at;
        std::string spaced(words.size(), 'a');
        spaced[at] = ' ';
        spaced[at + 1] = ' ';
        EXPECT_TRUE(needs_inline_whitespace_collapse(spaced)) << at;
    }
}

} // namespace
} // namespace core_wrap_inline_composite_test
} // namespace tovrin

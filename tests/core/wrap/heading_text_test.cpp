#include "core/wrap/heading_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_heading_text_test {
namespace {

TEST(NormalizeHeadingText, WhitespaceAndAttributeBlocks) {
    const std::pair<std::string, std::string> cases[] = {
        {"  Hello   world \t", "Hello world"},
        {"Title{#id}", "Title {#id}"},
        {"Title   {  .a    #b  }  ", "Title {.a #b}"},
        {"Title {key=\"a  b\" -}", "Title {key=\"a  b\" -}"},
        // a quoted value is text: its blanks stay
        {"Title {fig-alt=\"  a \t b \"}", "Title {fig-alt=\"  a \t b \"}"},
        {"Two  words\n{#id}", "Two words {#id}"},
        // A closing run of "#" before the block goes with the space before it.
        {"Title ##  {#id}", "Title {#id}"},
        {"Title\t#{#id}", "Title {#id}"},
        {"Title\f##{#id}", "Title {#id}"}, // any blank byte, as collapsing makes it a space
        {"Title\n##{#id}", "Title {#id}"},
        {"C# {#lang}", "C# {#lang}"},
        {"### {#id}", "{#id}"},
        {"  {  #id  }", "{#id}"},
        // The trailing block is the last "{" whose match ends the text.
        {"Use {x}  {#id}", "Use {x} {#id}"},
        {"Set {a}{.b}", "Set {a} {.b}"},
        // Bracketed text right before the braces makes a span of them
        // ("v[]{.version}"), empty or not: nothing goes between.
        {"v[]{.download-version}", "v[]{.download-version}"},
        {"Get  [it]{.mark}", "Get [it]{.mark}"},
        {"A [b]{.c}{#id}", "A [b]{.c} {#id}"},
        {"A \\[b]{.c}", "A \\[b] {.c}"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(normalize_heading_text(text), expected) << text;
    }
}

TEST(NormalizeHeadingText, BlocksItCannotUseLeaveOnlyWhitespaceCollapsed) {
    const std::pair<std::string, std::string> cases[] = {
        // Braces directly after a link or code span belong to it.
        {"A  [link](http://x){.c}", "A [link](http://x){.c}"},
        {"A  `code`{.c}", "A `code`{.c}"},
        {"Its {it's}", "Its {it's}"},
        {"Dot  {.}", "Dot {.}"},
        {"Key  {=v}", "Key {=v}"},
        {"Key  {k=}", "Key {k=}"},
        {"Bad key  {a b=c}", "Bad key {a b=c}"},
        {"Quote  {#a\"b}", "Quote {#a\"b}"},
        {"Nested  {#a {b}}", "Nested {#a {b}}"},
        {"Unpaired  {k=\"v}", "Unpaired {k=\"v}"},
        {"Empty  {}", "Empty {}"},
        {"Hash  ##", "Hash ##"},
        // An escaped "{" is literal text, not an attribute block.
        {"Literal\\{#id}", "Literal\\{#id}"},
        {"No  block }", "No block }"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(normalize_heading_text(text), expected) << text;
    }
}

TEST(CanonicalizeEmphasis, UnderscoreEmphasisBecomesAsterisks) {
    const std::pair<std::string, std::string> cases[] = {
        {"_a_ and __b__", "*a* and **b**"},
        {"_a_, then", "*a*, then"},
        {"__a `_b_` c__", "**a `_b_` c**"},
        {"_a [b](http://x/c) d_", "*a [b](http://x/c) d*"},
        {"_outer __inner__ text_", "*outer **inner** text*"},
        // Unchanged: no emphasis there, or inside what is copied as read.
        {"snake_case_name", "snake_case_name"},
        {"x__y_", "x__y_"}, // the second "_" of a run opens nothing
        {"foo__bar baz_", "foo__bar baz_"},
        {"\\_a\\_", "\\_a\\_"},
        {"_ a_", "_ a_"},
        {"_a\nb_", "_a\nb_"},
        {"`_a_` $_b_$", "`_a_` $_b_$"},
        {"~~_a_~~ _b_", "~~_a_~~ *b*"},
        {"~~_a_ no closer", "~~_a_ no closer"},
        {"\\`_a_`", "\\`*a*`"},
        {"<span>_a_</span> _b_", "<span>_a_</span> *b*"},
        {"[_a_](http://x) {_b_}", "[_a_](http://x) {_b_}"},
        {"caf\xC3\xA9_x_ \xC3\xA9", "caf\xC3\xA9_x_ \xC3\xA9"},
        // Only where a CommonMark reader sees emphasis: its flanking rules,
        // link brackets first, and never inside autolinks or HTML.
        {"a_\"foo\"_ aa_\"bb\"_cc", "a_\"foo\"_ aa_\"bb\"_cc"},
        {"_(_foo) __(__foo) a__\"foo\"__", "_(_foo) __(__foo) a__\"foo\"__"},
        {"*foo _bar* baz_", "*foo _bar* baz_"},
        {"*foo __bar *baz bim__ bam*", "*foo __bar *baz bim__ bam*"},
        {"_foo [bar_](/url)", "_foo [bar_](/url)"},
        {"__<a href=\"__\">", "__<a href=\"__\">"},
        {"__a<http://foo.bar/?q=__>", "__a<http://foo.bar/?q=__>"},
        {"_a [b_] c", "_a [b_] c"}, // a link if "b_" is defined elsewhere
        {"_x www.a_ c_", "_x www.a_ c_"},
        // Runs next to an asterisk would merge with it into another emphasis.
        {"*_a_* _*b*_ __a*__ **_c_**", "*_a_* _*b*_ __a*__ **_c_**"},
    };
    for (const auto& [text, expected] : cases) {
        const std::string out = canonicalize_emphasis(text, {}, 0);
        EXPECT_EQ(out, expected) << text;
        EXPECT_EQ(out.size(), text.size()) << text;
    }
}

// Written once, the text reads back the same: a second rewrite changes
// nothing. Markup that overlaps an emphasis, or that the new asterisks would
// pair with, is left as written.
TEST(CanonicalizeEmphasis, OverlappingMarkupIsLeftAsWritten) {
    const std::pair<std::string, std::string> cases[] = {
        {"_[ _[_a_", "_[ _[_a_"},           // an inner "_" pairs beyond the closer
        {"_~~_~~_b_", "_~~_~~_b_"},         // an inner "~~" pairs beyond the closer
        {"*~`_(-\t#a}_a", "*~`_(-\t#a}_a"}, // the first "*" would close on the new one
        {"_a_ _[ _[_a_", "_a_ _[ _[_a_"},   {"_a_ and _b_", "*a* and *b*"},
    };
    for (const auto& [text, expected] : cases) {
        const std::string once = canonicalize_emphasis(text, {}, 0);
        EXPECT_EQ(once, expected) << text;
        EXPECT_EQ(canonicalize_emphasis(once, {}, 0), once) << text;
    }
}

// A heading read over several lines, and rewritten again from its output,
// comes back the same.
TEST(NormalizeHeadingText, OutputIsAFixedPoint) {
    const std::pair<std::string, std::string> cases[] = {
        {"*c\n>*[\ta*", "*c >*[ a*"},
        {"*{-\n}\t", "* {-}"},
        {"a {#x\r\n.y}", "a {#x .y}"},
        {"`a\nb` c", "`a b` c"},
    };
    for (const auto& [text, expected] : cases) {
        const std::string once = normalize_heading_text(text);
        EXPECT_EQ(once, expected) << text;
        EXPECT_EQ(normalize_heading_text(once), once) << text;
    }
}

TEST(CanonicalizeEmphasis, VerbatimRangesAreInTheOuterCoordinates) {
    const std::string text = "x _a_ y";
    const std::vector<ByteRange> at_two = {{2, 5}};
    EXPECT_EQ(canonicalize_emphasis(text, at_two, 0), "x _a_ y");
    // The same ranges for a text that starts at offset 10 of the outer text
    // cover nothing of it.
    EXPECT_EQ(canonicalize_emphasis(text, at_two, 10), "x *a* y");
    const std::vector<ByteRange> at_twelve = {{12, 15}};
    EXPECT_EQ(canonicalize_emphasis(text, at_twelve, 10), "x _a_ y");
    // An emphasis whose closer lies inside a range keeps both its runs.
    const std::string tag = "_a {{ b_ }}";
    EXPECT_EQ(canonicalize_emphasis(tag, {}, 0), "*a {{ b* }}");
    const std::vector<ByteRange> tag_range = {{3, 11}};
    EXPECT_EQ(canonicalize_emphasis(tag, tag_range, 0), tag);
    // Inside an emphasis the ranges apply at the inner offset.
    const std::vector<ByteRange> inner = {{3, 8}};
    EXPECT_EQ(canonicalize_emphasis("_a __b__ c_", {}, 0), "*a **b** c*");
    EXPECT_EQ(canonicalize_emphasis("_a __b__ c_", inner, 0), "*a __b__ c*");
}

// Emphasis nested `levels` deep, run lengths 1, 2, ... so that each level
// closes on its own run: "_a __a ... a__ a_"; levels deeper than `rewritten`
// keep their underscores.
std::string nested_emphasis(int levels, int rewritten) {
    std::string open;
    std::string close;
    for (int k = 1; k <= levels; ++k) {
        const char c = k <= rewritten ? '*' : '_';
        open += std::string(static_cast<std::size_t>(k), c) + "a ";
        close = " a" + std::string(static_cast<std::size_t>(k), c) + close;
    }
    return open + "x" + close;
}

// Nesting deeper than the bound is copied as written; the levels above it,
// once asterisks, would let the next run rewrite the levels below, so the
// whole text stays as written.
TEST(CanonicalizeEmphasis, DeepNestingIsLeftAsWritten) {
    EXPECT_EQ(canonicalize_emphasis(nested_emphasis(3, 0), {}, 0), nested_emphasis(3, 3));
    const int bound = static_cast<int>(kMaxEmphasisNesting);
    EXPECT_EQ(canonicalize_emphasis(nested_emphasis(bound, 0), {}, 0),
              nested_emphasis(bound, bound));
    const std::string deep = nested_emphasis(40, 0);
    EXPECT_EQ(canonicalize_emphasis(deep, {}, 0), deep);
}

} // namespace
} // namespace core_wrap_heading_text_test
} // namespace tovrin

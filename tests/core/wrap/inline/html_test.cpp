// Raw HTML tags and elements, and autolinks. Every case is asked through
// the plain function and through a scanner, which must agree.
#include "core/wrap/inline/html.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_inline_html_test {
namespace {

using End = std::optional<std::uint64_t>;

TEST(HtmlTag, Cases) {
    const struct {
        std::string text;
        std::uint64_t position;
        bool expected;
    } cases[] = {
        {"<a>", 0, true},
        {"<a href=\"x\">", 0, true},
        {"</a>", 0, true},
        {"<br/>", 0, true},
        {"<br />", 0, true},
        {"<x-y1>", 0, true},
        {"<a\xC2\xA0"
         "b>",
         0, true}, // White_Space after the name
        {"x <b> y", 2, true},
        {"<a\nb>", 0, true},
        {"\\<a>", 1, false}, // escaped
        {"<1a>", 0, false},
        {"<>", 0, false},
        {"<a", 0, false},
        {"< a>", 0, false},
        {"<a@b.c>", 0, false},    // an e-mail autolink
        {"<http://x>", 0, false}, // a URI autolink
        {"<a/b>", 0, false},
        {"<a!>", 0, false},
        {"<a / >", 0, true},
        {"<a/ x>", 0, false},
        {"a>", 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(html_tag_at(c.text, c.position), c.expected) << c.text;
        InlineScanner scanner(c.text);
        EXPECT_EQ(html_tag_at(scanner, c.position), c.expected) << c.text;
    }
}

TEST(PreTag, Cases) {
    const struct {
        std::string text;
        std::uint64_t position;
        bool expected;
    } cases[] = {
        {"<pre>", 0, true},     {"a <PrE class=x>", 2, true}, {"<pre\nclass=x>", 0, true},
        {"<pre/>", 0, true},    {"</pre>", 0, false},                             // a closing tag
        {"<prefix>", 0, false}, {"<pr>", 0, false},           {"<pre", 0, false}, // no ">": text
        {"\\<pre>", 1, false},                                                    // escaped
        {"<pre:x>", 0, false},
    };
    for (const auto& c : cases) {
        InlineScanner scanner(c.text);
        EXPECT_EQ(pre_tag_at(scanner, c.position), c.expected) << c.text;
    }
}

TEST(HtmlElement, Cases) {
    const struct {
        std::string text;
        End expected;
    } cases[] = {
        {"<b>x</b>", 8},
        {"<B>x</b>", 8}, // names compare ignoring ASCII case
        {"<b>x</B >", 9},
        {"<b class=\"c\">x</b> y", 18},
        {"<b>x\ny</b>", 10},     // may span lines
        {"<b>x</bb></b>", 13},   // a longer name does not close
        {"<b><b>x</b></b>", 11}, // nesting is not counted
        {"<br/>x</br>", std::nullopt},
        {"<br />x</br>", std::nullopt},
        {"<!-- x -->", std::nullopt},
        {"<!DOCTYPE html>", std::nullopt},
        {"<?xml?>", std::nullopt},
        {"</b>", std::nullopt},
        {"<b>x", std::nullopt},
        {"<b>x</b y>", std::nullopt},
        {"<http://x>y</http>", std::nullopt}, // an autolink is no element
        {"<b", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(html_element_span_at(c.text, 0), c.expected) << c.text;
        InlineScanner scanner(c.text);
        EXPECT_EQ(html_element_span_at(scanner, 0), c.expected) << c.text;
    }
    EXPECT_EQ(html_element_span_at("\\<b>x</b>", 1), std::nullopt);
}

TEST(HtmlElement, ClosingTagSearchContinuesAfterANameThatDiffers) {
    const std::string text = "x</a-b> </A\t>";
    EXPECT_EQ(closing_tag_end(text, 0, "a"), 13u);
    EXPECT_EQ(closing_tag_end(text, 0, "a-b"), 7u);
    EXPECT_EQ(closing_tag_end(text, 2, "a-b"), std::nullopt);
    InlineScanner scanner(text);
    EXPECT_EQ(closing_tag_end(scanner, 0, "A"), 13u);
    EXPECT_EQ(closing_tag_end(scanner, 2, "a-b"), std::nullopt);
    EXPECT_EQ(closing_tag_end(scanner, 0, "b"), std::nullopt);
}

TEST(Autolink, Cases) {
    const std::string scheme32(32, 'a');
    const std::string label63(63, 'b');
    const struct {
        std::string text;
        End expected;
    } cases[] = {
        {"<http://a.b/c>", 14},
        {"<ab:x>", 6},           // two-letter scheme
        {"<a:x>", std::nullopt}, // one letter is too short
        {"<" + scheme32 + ":x>", 36},
        {"<" + scheme32 + "a:x>", std::nullopt},
        {"<a+b.c-d:>", 10},
        {"<1a:x>", std::nullopt},
        {"<http://a b>", std::nullopt},
        {"<http://a\tb>", std::nullopt},
        {"<http://a\x7f>", std::nullopt},
        {"<http://\xC3\xA9>", 11},
        {"<mailto:a@b.c>", 14},
        {"<a@b.c>", 7},
        {"<a.b+c@d-e.f>", 13},
        {"<a@b>", 5},
        {"<a@b..c>", std::nullopt}, // an empty label
        {"<a@-b.c>", std::nullopt}, // a label starting with "-"
        {"<a@b-.c>", std::nullopt}, // a label ending with "-"
        {"<a@b.c.>", std::nullopt},
        {"<@b.c>", std::nullopt},
        {"<a@>", std::nullopt},
        {"<a@b_c>", std::nullopt},
        {"<a@" + label63 + ">", 67},
        {"<a@" + label63 + "b>", std::nullopt},
        {"<a@b.c", std::nullopt},
        {"<a>", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(autolink_span_at(c.text, 0), c.expected) << c.text;
        InlineScanner scanner(c.text);
        EXPECT_EQ(autolink_span_at(scanner, 0), c.expected) << c.text;
    }
    EXPECT_EQ(autolink_span_at("\\<a@b.c>", 1), std::nullopt);
}

TEST(HtmlRecognisers, ScannerRemembersTheNextAngleBracketAcrossQuestions) {
    // The scanner answers from its memo of the next ">"; a question asked
    // after one for a later position must still see the nearer ">".
    const std::string text = "<a <b> <c";
    InlineScanner scanner(text);
    EXPECT_FALSE(html_tag_at(scanner, 7));
    EXPECT_TRUE(html_tag_at(scanner, 3));
    EXPECT_TRUE(html_tag_at(scanner, 0) == html_tag_at(text, 0));
    EXPECT_FALSE(html_tag_at(scanner, 7));
}

} // namespace
} // namespace core_wrap_inline_html_test
} // namespace tovrin

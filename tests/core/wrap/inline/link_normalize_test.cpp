#include "core/wrap/inline/link_normalize.h"
#include "core/wrap/inline/scanner.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_inline_link_normalize_test {
namespace {

TEST(NormalizeLinks, RewritesLinksIntoOneForm) {
    const std::pair<std::string, std::string> cases[] = {
        {"See [a  b\tc](u) x", "See [a b c](u) x"},
        {"[ a ](u)", "[a](u)"},
        {"[a](u   \"t\")", "[a](u \"t\")"},
        {"[a](u\n\"t\")", "[a](u \"t\")"}, // a break between them becomes a space
        // Breaks just inside the parentheses stay; the blanks on their line
        // before them go, as do blanks there without a break, so a second
        // run writes the same.
        {"[a](\nu \"t\"\n)", "[a](\nu \"t\"\n)"},
        {"[a]( \n  u \n)", "[a](\n  u\n)"},
        {"[a](   u\n  \"t\"  )", "[a](u \"t\")"},
        // A no-break space is part of the destination, not a separator.
        {"[a  b](u\u00a0v)", "[a b](u\u00a0v)"},
        {"[\u00a0a  b\u00a0](u)", "[\u00a0a b\u00a0](u)"},
        {"[a]( u )", "[a](u)"},
        {"[a](u  'x')", "[a](u 'x')"},
        {"[a](u (x))", "[a](u (x))"},
        {"[a](u){ .c   #i }", "[a](u){.c #i}"},
        {"![i](s){ #f   .c }", "![i](s){#f .c}"},
        // A block after a blank is text: attached, it would give the image an
        // identifier or a class (and make a figure of an image alone).
        {"![i](s) {#f}", "![i](s) {#f}"},
        {"![i](s)\t{.c}", "![i](s)\t{.c}"},
        {"![i](s) {k=v}", "![i](s) {k=v}"},
        {"[a](u) {#f}", "[a](u) {#f}"},
        {"[a  ![i](s   \"t\")](u)", "[a ![i](s \"t\")](u)"},
        {"`[a  b](u)` [c  d](u)", "`[a  b](u)` [c d](u)"},
        {"``[a  b](u)``` [c  d](u)", "``[a  b](u)``` [c d](u)"},
        {"`a``[x]( y )`", "`a``[x]( y )`"}, // backticks after a close open a span
        {"$[a  b](u)$ [c  d](u)", "$[a  b](u)$ [c d](u)"},
        {"[a  b][r] [c  d](u)", "[a  b][r] [c d](u)"},
        {"{[a  b](u)} [c  d](u)", "{[a  b](u)} [c d](u)"},
        {"\\[a  b](u)", "\\[a  b](u)"},
        {"\\`x [a  b](u)", "\\`x [a b](u)"},
        {"[*a  b*](u)", "[*a  b*](u)"}, // emphasis is copied whole
        {"[a](u)[b  c](v)", "[a](u)[b c](v)"},
        {"[a  \\*b](u)", "[a \\*b](u)"}, // an escape is text
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(normalize_links(text), expected) << text;
    }
}

TEST(NormalizeLinks, LeavesLinksThatDoNotFitAsRead) {
    const std::string unchanged[] = {
        "no brackets  here",
        "[a  b](u \"x\\\"y\")", // backslash in the title
        "[a  b](u \"x\"y\")",   // the closing quote inside
        "[a  b](u 'x\\y')",
        "[a  b](u\\v)", // backslash in the destination
        "[a  b](a b)",  // unquoted title
        "[a  b](u",
        "[a  [b](u)", // a plain bracket in the text
        "[a  $b](u)",
        "[x  y](http://a/it's)",
        "[a  b](u\u00a0\"t\")", // the quotes belong to the destination
        "[a  b](u \"t\"\u00a0)",
        "![a  ![i](s)](u)",   // an image inside an image's alt text
        "<b>x</b> [a  b](u)", // raw HTML anywhere: nothing is rewritten
        "[a  b](u) x < y",
    };
    for (const std::string& text : unchanged) {
        EXPECT_EQ(normalize_links(text), text);
    }
    // An escaped "<" is no HTML.
    EXPECT_EQ(normalize_links("\\< [a  b](u)"), "\\< [a b](u)");
}

TEST(NormalizeLink, ReportsTheEndInTheScannedText) {
    const std::string text = "x [a  b](u \"t\"){ #i }, y";
    InlineScanner scanner(text);
    const auto link = normalize_link(scanner, 2);
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->text(), "[a b](u \"t\"){#i}");
    EXPECT_EQ(link->end, text.find(','));
    EXPECT_FALSE(normalize_link(scanner, 0).has_value());
    EXPECT_FALSE(normalize_link(scanner, 3).has_value());
}

// A link already in its normal form comes back byte for byte, and one that
// looks so but is not (a form feed at the end of its text, blanks to
// collapse, an attribute block, a title) is still rewritten.
TEST(NormalizeLink, KeepsALinkInItsNormalFormAndRewritesTheRest) {
    const struct {
        std::string text;
        std::string written;
    } cases[] = {
        {"[a b](u), x", "[a b](u)"},
        {"![a b](s/t.png) x", "![a b](s/t.png)"},
        {"[](u)", "[](u)"},
        {"[a](u(v))", "[a](u(v))"},
        {"[a](<u>)", "[a](<u>)"},
        {"[a\u00e9 b](u)", "[a\u00e9 b](u)"},
        {"[a\f](u)", "[a](u)"},
        {"[\fa](u)", "[a](u)"},
        {"[a  b](u)", "[a b](u)"},
        {"[a](u){ .c }", "[a](u){.c}"},
        {"[a](u \"t\")", "[a](u \"t\")"},
        {"[a](u  \"t\")", "[a](u \"t\")"},
    };
    for (const auto& [text, written] : cases) {
        InlineScanner scanner(text);
        const auto link = normalize_link(scanner, 0);
        ASSERT_TRUE(link.has_value()) << text;
        EXPECT_EQ(link->text(), written) << text;
        EXPECT_EQ(text.substr(0, link->end).find_last_of(")}") + 1, link->end) << text;
    }
    // Refused as before: a destination with a backslash, unquoted words.
    for (const std::string text : {"[a](u\\v)", "[a](u v)"}) {
        InlineScanner scanner(text);
        EXPECT_FALSE(normalize_link(scanner, 0).has_value()) << text;
    }
}

TEST(NormalizeLinkText, CollapsesOrRefuses) {
    const struct {
        std::string text;
        bool is_link;
        std::optional<std::string> expected;
    } cases[] = {
        {" a  b\tc ", true, "a b c"},
        {"a `[x]` b", true, "a `[x]` b"},
        {"a $x$ b", true, "a $x$ b"},
        {"a ~~[x]~~ b", true, "a ~~[x]~~ b"},
        {"<b>[x]</b>", true, "<b>[x]</b>"},
        {"a <br/> b", true, "a <br/> b"},
        {"\\textbf{x}  y", true, "\\textbf{x} y"},
        {"*a  [b]*  c", true, "*a  [b]* c"},
        {"![i](s  'T') b", true, "![i](s 'T') b"},
        {"![i](s) b", false, std::nullopt},
        {"", true, ""},
        {"a\nb", true, std::nullopt},
        {"a\rb", true, std::nullopt},
        {"a [b", true, std::nullopt},
        {"a ]b", true, std::nullopt},
        {"a $b", true, std::nullopt},
        {"a < b", true, std::nullopt},
        {"a `b", true, std::nullopt},
        // An escaped ASCII punctuation character is text, kept with its
        // backslash; any other backslash that starts no command refuses.
        {"a \\*b  c\\_", true, "a \\*b c\\_"},
        {"a \\\\ b", true, "a \\\\ b"},
        {"\\[x\\] \\`b \\$c \\<d \\!x", true, "\\[x\\] \\`b \\$c \\<d \\!x"},
        {"\\\\*a*", true, "\\\\*a*"},
        {"a \\1", true, std::nullopt},
        {"a \\ b", true, std::nullopt},
        {"a\\", true, std::nullopt},
        {"\\\\[", true, std::nullopt},
        {"![i] b", true, std::nullopt},
        {"caf\u00e9  \u00a0x\u00a0 ", true, "caf\u00e9 \u00a0x\u00a0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalize_link_text(c.text, c.is_link), c.expected) << c.text;
    }
}

TEST(ParseLinkDestination, SplitsDestinationAndTitle) {
    const struct {
        std::string text;
        std::optional<std::pair<std::string, std::optional<std::string>>> expected;
    } cases[] = {
        {"", std::pair<std::string, std::optional<std::string>>{"", std::nullopt}},
        {"  u  ", std::pair<std::string, std::optional<std::string>>{"u", std::nullopt}},
        {"<u v>", std::nullopt},
        {"<u>", std::pair<std::string, std::optional<std::string>>{"<u>", std::nullopt}},
        {"a(b)c", std::pair<std::string, std::optional<std::string>>{"a(b)c", std::nullopt}},
        {"u \"t s\"", std::pair<std::string, std::optional<std::string>>{"u", "\"t s\""}},
        {"u\n  'it''", std::nullopt},
        {"u\n  't'", std::pair<std::string, std::optional<std::string>>{"u", "'t'"}},
        {"u (t)", std::pair<std::string, std::optional<std::string>>{"u", "(t)"}},
        {"u (t(s)", std::nullopt},
        {"u \"t", std::nullopt},
        {"u \"", std::nullopt},
        {"u \"a\nb\"", std::nullopt},
        {"u t", std::nullopt},
        {"u\\v", std::nullopt},
        {"u'v", std::nullopt},
        {"u\u00a0\"t\"", std::nullopt}, // no separator: the quotes are in the destination
        {"u\u00a0v", std::pair<std::string, std::optional<std::string>>{"u\u00a0v", std::nullopt}},
        {"\u2003u\u2003",
         std::pair<std::string, std::optional<std::string>>{"\u2003u\u2003", std::nullopt}},
        {"u\t\r\n(t)", std::pair<std::string, std::optional<std::string>>{"u", "(t)"}},
        {"u\f\"t\"", std::nullopt},
        // A byte refused in a destination refuses it before a title too,
        // and a title may hold what a destination may not.
        {"u\"v (t)", std::nullopt},
        {"u\vv", std::nullopt},
        {"u\\ \"t\"", std::nullopt},
        {"http://x.org/a_b?c=d&e#f 'it''s'", std::nullopt},
        {"http://x.org/a_b?c=d&e#f \"it's\"",
         std::pair<std::string, std::optional<std::string>>{"http://x.org/a_b?c=d&e#f",
                                                            "\"it's\""}},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_link_destination(c.text);
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->destination, c.expected->first) << c.text;
            EXPECT_EQ(parsed->title, c.expected->second) << c.text;
        }
    }
    // A long destination ends at a separator, or is refused at a refused
    // byte, at any offset.
    const std::string url(40, 'u');
    for (std::size_t at = 1; at < url.size(); ++at) {
        for (const char separator : std::string_view(" \t\n\r")) {
            const std::string text = url.substr(0, at) + separator + "'t'";
            const auto parsed = parse_link_destination(text);
            ASSERT_TRUE(parsed.has_value()) << at;
            EXPECT_EQ(parsed->destination, url.substr(0, at)) << at;
        }
        for (const char refused : std::string_view("\\\"'\v\f")) {
            std::string text = url;
            text[at] = refused;
            EXPECT_FALSE(parse_link_destination(text).has_value()) << at << refused;
        }
    }
}

} // namespace
} // namespace core_wrap_inline_link_normalize_test
} // namespace tovrin

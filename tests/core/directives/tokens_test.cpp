#include "core/directives/tokens.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_directives_tokens_test {
namespace {

DirectiveToken word(std::string text) {
    return DirectiveToken{std::move(text), false};
}
DirectiveToken quoted(std::string text) {
    return DirectiveToken{std::move(text), true};
}

struct TokenizeCase {
    std::string text;
    std::vector<DirectiveToken> tokens;
};

TEST(TokenizeDirective, SplitsAtUnicodeWhiteSpaceAndResolvesQuotes) {
    const TokenizeCase cases[] = {
        {"", {}},
        {" \t\r\n\v\f", {}},
        {"\u3000\u00A0\u0085", {}},
        {"  on  ", {word("on")}},
        {"markdown wrap=72", {word("markdown"), word("wrap=72")}},
        // Separators beyond ASCII, each several bytes long.
        {"a\u3000b\u2028c\u00A0d\u0085e\u1680f",
         {word("a"), word("b"), word("c"), word("d"), word("e"), word("f")}},
        // U+FEFF and U+200B are no white space: they stay inside the word.
        {"a\uFEFFb c\u200Bd", {word("a\uFEFFb"), word("c\u200Bd")}},
        {"caf\u00E9=\u00FC", {word("caf\u00E9=\u00FC")}},
        {"\"\"", {quoted("")}},
        {"\"\" \"\"", {quoted(""), quoted("")}},
        {"template.delimiters \"<%\" \"%>\"",
         {word("template.delimiters"), quoted("<%"), quoted("%>")}},
        {"\"a b\"\u3000c", {quoted("a b"), word("c")}},
        {"\"{{ x }}\"", {quoted("{{ x }}")}},
        // Escapes: quote, backslash, n, r, t; any other character stands for
        // itself, a multi-byte one included.
        {R"("\"\\\n\r\t")", {quoted("\"\\\n\r\t")}},
        {R"("\q\ \%")", {quoted("q %")}},
        {"\"\\\u00E9\\\u3000\"", {quoted("\u00E9\u3000")}},
        {"\"tail\\\\\" x", {quoted("tail\\"), word("x")}},
    };
    for (const TokenizeCase& c : cases) {
        const auto tokens = tokenize_directive(c.text);
        ASSERT_TRUE(tokens.has_value()) << c.text << ": " << tokens.error();
        EXPECT_EQ(*tokens, c.tokens) << c.text;
    }
}

TEST(TokenizeDirective, RejectsBrokenQuoting) {
    const std::string texts[] = {
        "\"a\"b",         // no white space after the closing quote
        "\"\"\"\"",       // two empty quoted words run together
        "\"a\"\uFEFF",    // U+FEFF does not separate
        "a\"b",           // quote inside a word
        "ab\"",           // quote at the end of a word
        "wrap=\"72\"",    // quote inside a word after "="
        "\"abc",          // unterminated
        "\"",             // a lone quote
        "\"abc\\",        // ends after a backslash
        "\"abc\\\"",      // the escaped quote does not close
        "ok \"unclosed ", // error after a good word
    };
    for (const std::string& text : texts) {
        const auto tokens = tokenize_directive(text);
        ASSERT_FALSE(tokens.has_value()) << text;
        EXPECT_EQ(tokens.error(), "invalid fmt directive quoting") << text;
    }
}

TEST(ParseDirectiveBool, AcceptsExactlySixWords) {
    for (const char* yes : {"1", "yes", "true"}) {
        EXPECT_TRUE(parse_directive_bool(yes, "compact").value()) << yes;
    }
    for (const char* no : {"0", "no", "false"}) {
        EXPECT_FALSE(parse_directive_bool(no, "compact").value()) << no;
    }
    for (const char* other : {"", "True", "YES", "on", "2", " true", "yes "}) {
        const auto value = parse_directive_bool(other, "canonical");
        ASSERT_FALSE(value.has_value()) << other;
        EXPECT_EQ(value.error(), "invalid fmt: canonical option");
    }
    EXPECT_EQ(parse_directive_bool("y", "compact").error(), "invalid fmt: compact option");
}

TEST(ParseDirectiveScope, AcceptsThreeLowerCaseValuesAndNamesAnyOther) {
    EXPECT_EQ(parse_directive_scope("next").value(), DirectiveScope::Next);
    EXPECT_EQ(parse_directive_scope("from-here").value(), DirectiveScope::FromHere);
    EXPECT_EQ(parse_directive_scope("file").value(), DirectiveScope::File);
    for (const char* other : {"", "Next", "FILE", "from_here", "file ", "all"}) {
        const auto scope = parse_directive_scope(other);
        ASSERT_FALSE(scope.has_value()) << other;
        EXPECT_EQ(scope.error(), std::string("invalid fmt directive scope: ") + other);
    }
}

struct TemplateCase {
    std::string text;
    DelimiterPair pair;
    bool expected;
};

TEST(ContainsTemplateExpression, FindsAnOpenFollowedByAClose) {
    const DelimiterPair braces{"{{", "}}"};
    const DelimiterPair erb{"<%", "%>"};
    const TemplateCase cases[] = {
        {"hello {{ name }}", braces, true},
        {"{{}}", braces, true},
        {"", braces, false},
        {"{{ never closed", braces, false},
        {"}} before {{", braces, false},
        {"{{ only }", braces, false},
        // Shortcodes do not count, with matching or mixed marks.
        {"{{< video x >}}", braces, false},
        {"{{% note %}}", braces, false},
        {"{{< mixed %}}", braces, false},
        {"{{% mixed >}}", braces, false},
        // A shortcode hides only itself.
        {"{{< ref >}} and {{ value }}", braces, true},
        {"{{< ref >}} then {{ open", braces, false},
        {"{{< a >}}{{% b %}}", braces, false},
        // Half a shortcode mark is an expression.
        {"{{< open }}", braces, true},
        {"{{ open >}}", braces, true},
        {"{{<}}", braces, true},
        {"{{%}}", braces, false},
        // The text ends right after a shortcode's open mark.
        {"{{< x >}} {{", braces, false},
        // The close is searched after the open's end, not inside it.
        {"{{}", braces, false},
        {"<% x %>", erb, true},
        {"%> x <%", erb, false},
        {"<%> x", erb, false},
        {"<%%>", erb, true},
        // Shortcode skipping belongs to "{{" "}}" only.
        {"<%< x >%>", erb, true},
        {"[[< x >]]", DelimiterPair{"[[", "]]"}, true},
        {"anything", DelimiterPair{"", "}}"}, false},
        {"anything", DelimiterPair{"{{", ""}, false},
    };
    for (const TemplateCase& c : cases) {
        EXPECT_EQ(contains_template_expression(c.text, c.pair), c.expected)
            << c.text << " with " << c.pair.open << " " << c.pair.close;
    }
}

struct PrefixCase {
    std::string text;
    std::string prefix;
    std::string expected;
};

TEST(StripLinePrefix, RemovesThePrefixOnceFromLinesThatHaveIt) {
    const PrefixCase cases[] = {
        {"", "#' ", ""},
        {"#' a\n", "", "#' a\n"},
        {"#' a\nb\r\n#' c", "#' ", "a\nb\r\nc"},
        {"#' #' a\r#'\n", "#' ", "#' a\r#'\n"},
        {"#| echo: false\r\n#| x\n", "#| ", "echo: false\r\nx\n"},
        {"  #' indented\n", "#' ", "  #' indented\n"},
        {"\n\n", "#", "\n\n"},
        {"#", "#", ""},
    };
    for (const PrefixCase& c : cases) {
        EXPECT_EQ(strip_line_prefix(c.text, c.prefix), c.expected) << c.text;
    }
}

} // namespace
} // namespace core_directives_tokens_test
} // namespace tovrin

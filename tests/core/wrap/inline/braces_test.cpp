// Brace groups, attribute spans, LaTeX commands and strikethrough.
#include "core/wrap/inline/braces.h"
#include "core/wrap/inline/strikethrough.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_inline_braces_test {
namespace {

using End = std::optional<std::uint64_t>;

// One row shared by the three position-based tests below. `expected` is a byte offset into the
// whole text, one past the construct, not a length: "x{.a}" asked at 1 gives 5, that is 1 plus the
// 4 bytes of the block. `std::nullopt` means that no span is accepted at `position`.
struct Case {
    std::string text;
    std::uint64_t position;
    End expected;
};

TEST(Braces, MatchingBrace) {
    // No position here: `matching_brace` takes just the text, so the group must open at byte 0,
    // and "a{}" has no answer. Depth decides the match: in "{a{b}c} d" the "}" at 4 closes the
    // inner group and the one at 6 the outer, giving 7.
    const struct {
        std::string text;
        End expected;
    } cases[] = {
        {"{a{b}c} d", 7},      {"{}", 2},    {"{a", std::nullopt},
        {"a{}", std::nullopt}, {"{\\}}", 3}, // no escapes inside
        {"{\"}\"}", 3},                      // nor quotes
        {"{a\nb}", 5},                       // nor line breaks
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matching_brace(c.text), c.expected) << c.text;
        // The scanner overload must give the same answer as the plain-text one, so a change to
        // either has to keep both in step.
        InlineScanner scanner(c.text);
        EXPECT_EQ(matching_brace_at(scanner, 0), c.expected) << c.text;
    }
}

// Backslash parity matters here: one before the brace escapes it, while two are an escaped
// backslash and leave the brace live. An empty "{}" is still a span, although
// `normalize_attribute_block` refuses it.
TEST(Braces, AttributeSpans) {
    const Case cases[] = {
        {"x{.a}", 1, 5},         {"{}", 0, 2},
        {"{a", 0, std::nullopt}, {"\\{.a}", 1, std::nullopt},
        {"\\\\{.a}", 2, 6},      {"{#i {x}} y", 0, 8},
        {"a", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(attribute_span_at(c.text, c.position), c.expected) << c.text;
        InlineScanner scanner(c.text);
        EXPECT_EQ(attribute_span_at(scanner, c.position), c.expected) << c.text;
    }
}

TEST(Braces, LatexCommands) {
    const Case cases[] = {
        {"\\frac{a}{b} x", 0, 11}, // two groups
        {"\\alpha x", 0, 6},
        {"\\frac{a}{b", 0, std::nullopt}, // an unclosed group spoils it all
        {"\\1", 0, std::nullopt},
        {"\\", 0, std::nullopt},
        {"\\ a", 0, std::nullopt},
        {"\\\xC3\xA9{x}", 0, 6}, // a non-ASCII letter
        {"\\sqrt {x}", 0, 5},    // groups must follow directly
        {"\\a{b}{c}d", 0, 8},
        {"\\ab2", 0, 3},
        {"x\\a", 1, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(latex_command_span_at(c.text, c.position), c.expected) << c.text;
        InlineScanner scanner(c.text);
        EXPECT_EQ(latex_command_span_at(scanner, c.position), c.expected) << c.text;
    }
}

// Trailing punctuation extends the end: in "~~a b~~!?x" the closer ends at 7 and "!?" moves it to
// 9, where "x" stops it.
TEST(Strikethrough, Cases) {
    const Case cases[] = {
        {"~~a~~", 0, 5},
        {"~~a~~.", 0, 6}, // takes the trailing punctuation
        {"~~a b~~!?x", 0, 9},
        {"~~a~~~", 0, 5},           // the first "~~" closes
        {"~~ ~~", 0, std::nullopt}, // blank content
        {"~~\xE3\x80\x80~~", 0, std::nullopt},
        {"~~~~", 0, std::nullopt}, // empty content
        {"~~a\nb~~", 0, std::nullopt},
        {"~~a\rb~~", 0, std::nullopt},
        {"\\~~a~~", 1, std::nullopt},
        {"~~a", 0, std::nullopt},
        {"~a~", 0, std::nullopt},
        {"x ~~a~~ y", 2, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strikethrough_span_at(c.text, c.position), c.expected) << c.text;
    }
}

} // namespace
} // namespace core_wrap_inline_braces_test
} // namespace tovrin

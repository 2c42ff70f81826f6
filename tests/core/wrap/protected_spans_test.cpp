#include "core/options.h"
#include "core/utf8.h"
#include "core/wrap/heading_text.h"
#include "core/wrap/protected_spans.h"

#include <random>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_protected_spans_test {
namespace {

struct ExpectedSpan {
    std::uint64_t start = 0; // zero-based
    std::uint64_t end = 0;
    ProtectedSpanKind kind = ProtectedSpanKind::Code;
};

struct SpanCase {
    std::string text;
    ProtectedSpansStatus status = ProtectedSpansStatus::Computed;
    bool links_normalisable = true;
    std::vector<ExpectedSpan> spans;
};

void expect_spans(const SpanCase& expected, const ProtectedSpans& actual) {
    EXPECT_EQ(actual.status, expected.status) << expected.text;
    EXPECT_EQ(actual.links_normalisable, expected.links_normalisable) << expected.text;
    ASSERT_EQ(actual.spans.size(), expected.spans.size()) << expected.text;
    for (std::size_t k = 0; k < expected.spans.size(); ++k) {
        EXPECT_EQ(actual.spans[k].span, new_span(expected.spans[k].start, expected.spans[k].end))
            << expected.text << " span " << k;
        EXPECT_EQ(actual.spans[k].kind, expected.spans[k].kind) << expected.text << " span " << k;
    }
}

constexpr auto Code = ProtectedSpanKind::Code;
constexpr auto Verbatim = ProtectedSpanKind::Verbatim;
constexpr auto Link = ProtectedSpanKind::Link;
constexpr auto Markup = ProtectedSpanKind::Markup;
constexpr auto Computed = ProtectedSpansStatus::Computed;
constexpr auto NoMarkup = ProtectedSpansStatus::NoInlineMarkup;
constexpr auto CannotWrap = ProtectedSpansStatus::CannotWrap;

TEST(FindProtectedSpans, KindsAndEndsOfEachConstruct) {
    const SpanCase cases[] = {
        {"Plain words, nothing more.", NoMarkup, true, {}},
        {"What a day!", NoMarkup, true, {}},
        {"", NoMarkup, true, {}},
        // A lone backtick is kept as read; two code spans stay two.
        {"a ` b", Computed, true, {{2, 3, Verbatim}}},
        {"`a` `b`", Computed, true, {{0, 3, Code}, {4, 7, Code}}},
        {"an ``` open run", Computed, true, {{3, 6, Verbatim}}},
        // The span closes on the first two of three; the third is passed over.
        {"``a``` b", Computed, true, {{0, 5, Code}, {5, 6, Verbatim}}},
        // The backtick after a closer opens a span of its own, so the link
        // inside stays code.
        {"`a``[x]( y )`", Computed, true, {{0, 3, Code}, {3, 13, Code}}},
        {"$x$ and $$", Computed, true, {{0, 3, Code}, {8, 10, Code}}},
        // Links take their trailing punctuation.
        {"see [x](http://a.b).", Computed, true, {{4, 20, Link}}},
        {"![alt](p.png) [ref] [^1]",
         Computed,
         true,
         {{0, 13, Link}, {14, 19, Link}, {20, 24, Link}}},
        {"[a][b] and [c][]", Computed, true, {{0, 6, Verbatim}, {11, 16, Verbatim}}},
        {"x {.class} \\emph{y}{z}", Computed, true, {{2, 10, Verbatim}, {11, 22, Verbatim}}},
        {"*a*, b", Computed, true, {{0, 4, Markup}}},
        {"__a__ ~~b~~.", Computed, true, {{0, 5, Markup}, {6, 12, Markup}}},
        // An HTML tag without "<" inside keeps links normalisable.
        {"a <br/> b", Computed, true, {{2, 7, Markup}}},
        {"<b>x</b>", Computed, false, {{0, 8, Markup}}},
        {"*a < b*", Computed, false, {{0, 7, Markup}}},
        {"*a `<` b*", Computed, true, {{0, 9, Markup}}},
        {"mail <me@x.org> now", Computed, false, {{5, 15, Verbatim}}},
        {"1 < 2", Computed, false, {}},
        // Escaped openers are plain text and change nothing.
        {"\\< \\[ \\~~ \\*", Computed, true, {}},
        {"\\`a`", Computed, true, {{1, 2, Verbatim}, {3, 4, Verbatim}}},
        // A "!" that opens no image is text.
        {"Hi! *x*", Computed, true, {{4, 7, Markup}}},
    };
    for (const SpanCase& c : cases) {
        expect_spans(c, find_protected_spans(c.text, {}));
    }
}

TEST(FindProtectedSpans, ConstructsThatMakeTheParagraphUnwrappable) {
    const std::string texts[] = {
        "an [unmatched bracket",
        "empty [] brackets",
        "an image ![alt] without destination",
        "a [link](http://a/it's) with an apostrophe",
        "a ~~ stray tilde pair",
        "~~crosses\na line~~",
        "[text across\na line] here",
        "a {brace group\nacross lines}",
    };
    for (const std::string& text : texts) {
        const ProtectedSpans spans = find_protected_spans(text, {});
        EXPECT_EQ(spans.status, CannotWrap) << text;
        EXPECT_TRUE(spans.spans.empty()) << text;
    }
    // A footnote reference or citation list may cross a line, and so may an
    // image's attribute block opened right after it.
    expect_spans({"an ![i](s){\n  .c\n} here", Computed, true, {{3, 18, Link}}},
                 find_protected_spans("an ![i](s){\n  .c\n} here", {}));
    expect_spans({"see [^a\nb] here", Computed, true, {{4, 10, Link}}},
                 find_protected_spans("see [^a\nb] here", {}));
}

TEST(FindProtectedSpans, TemplateTagsUnderTheConfiguredPairs) {
    const std::vector<DelimiterPair> pairs = default_config().template_delimiters;
    const SpanCase cases[] = {
        {"a {{ x }} b", Computed, true, {{2, 9, Code}}},
        {"{% if x %}*y*{% endif %}",
         Computed,
         true,
         {{0, 10, Code}, {10, 13, Markup}, {13, 24, Code}}},
        // The walk keeps to character boundaries around the tag.
        {"\xC3\xA9 {{x}} \xC3\xBC", Computed, true, {{3, 8, Code}}},
        {"a {{ x\n}} b", CannotWrap, true, {}},
        {"<% open only", CannotWrap, true, {}},
        // Without any opener in the text the pairs play no part.
        {"just words", NoMarkup, true, {}},
    };
    for (const SpanCase& c : cases) {
        expect_spans(c, find_protected_spans(c.text, pairs));
    }
    // The same tag without pairs is an attribute-like brace group.
    expect_spans({"a {{ x }} b", Computed, true, {{2, 9, Verbatim}}},
                 find_protected_spans("a {{ x }} b", {}));
    // A pair of the user's own matters even for text the fast path would pass.
    const std::vector<DelimiterPair> custom = {{"@@", "@@"}};
    expect_spans({"x @@ y @@ z", Computed, true, {{2, 9, Code}}},
                 find_protected_spans("x @@ y @@ z", custom));
    expect_spans({"x @@ y", CannotWrap, true, {}}, find_protected_spans("x @@ y", custom));
}

TEST(HasNoInlineMarkup, EveryMarkupByteCountsButALoneBang) {
    for (const char* markup : {"$", "*", "<", "[", "\\", "_", "`", "{", "~", "![x"}) {
        EXPECT_FALSE(has_no_inline_markup(std::string("word ") + markup + " word")) << markup;
    }
    for (const char* plain : {"", "plain text", "Hi! there", "end!", "a (b) c > d } e ] f"}) {
        EXPECT_TRUE(has_no_inline_markup(plain)) << plain;
    }
    // Found at every offset of a long text, whether the search passes
    // several bytes at once there or one at a time.
    const std::string prose(40, 'a');
    for (std::size_t at = 0; at < prose.size(); ++at) {
        for (const char markup : std::string_view("$*<[\\_`{~")) {
            std::string text = prose;
            text[at] = markup;
            EXPECT_FALSE(has_no_inline_markup(text)) << at << markup;
            EXPECT_NE(find_protected_spans(text, {}).status, ProtectedSpansStatus::NoInlineMarkup)
                << at << markup;
        }
    }
}

TEST(HasRawAngleBracket, ConstructsHideTheirBrackets) {
    const std::pair<std::string, bool> cases[] = {
        {"a < b", true},
        {"<", true},
        {"a <b> c", true},
        {"", false},
        {"a \\< b", false},
        {"`<`", false},
        {"$a<b$", false},
        {"{key=\"<\"}", false},
        {"[a][<]", false},
        {"[a](http://x?b<c) end", false},
        // Link text holding "<" is refused as link text, so its "<" is raw.
        {"[<](http://x)", true},
        {"`unclosed < here", true},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(has_raw_angle_bracket(text), expected) << text;
    }
}

} // namespace
} // namespace core_wrap_protected_spans_test
} // namespace tovrin

namespace tovrin {
namespace core_wrap_protected_spans_test {
namespace {

// Random texts of inline punctuation, letters, blanks, line breaks and a
// two-byte character: every answer keeps to the text, to character boundaries
// and to the order the callers rely on.
TEST(FindProtectedSpans, RandomTextsGiveOrderedSpansOnCharacterBoundaries) {
    const std::vector<std::string> pieces = {
        "*", "_", "~~", "~",  "<",        ">",  "{", "}", "[",       "]", "(",
        ")", "`", "``", "$",  "\\",       "!",  "#", "%", "\"",      "'", "a",
        "b", " ", " ",  "\n", "http://x", "@k", ";", ".", "\xC3\xA9"};
    const std::vector<DelimiterPair> pairs = default_config().template_delimiters;
    std::mt19937 random(20261214);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const std::size_t length = random() % 40;
        for (std::size_t k = 0; k < length; ++k) {
            text += pieces[random() % pieces.size()];
        }
        for (const bool with_pairs : {false, true}) {
            const ProtectedSpans spans =
                find_protected_spans(text, with_pairs ? std::span<const DelimiterPair>(pairs)
                                                      : std::span<const DelimiterPair>());
            ASSERT_NE(spans.status, ProtectedSpansStatus::NotFilled) << text;
            std::size_t previous_end = 0;
            for (const ProtectedSpan& span : spans.spans) {
                ASSERT_GE(span.span.begin_offset(), previous_end) << text;
                ASSERT_LT(span.span.begin_offset(), span.span.end_offset()) << text;
                ASSERT_LE(span.span.end_offset(), text.size()) << text;
                ASSERT_TRUE(is_char_boundary(text, span.span.end_offset())) << text;
                previous_end = span.span.end_offset();
            }
        }
        has_raw_angle_bracket(text);
        ASSERT_EQ(canonicalize_emphasis(text, {}, 0).size(), text.size()) << text;
        normalize_heading_text(text);
    }
}

} // namespace
} // namespace core_wrap_protected_spans_test
} // namespace tovrin

// Template tags: complete, unclosed or none at a position, for the default
// delimiter pairs and for configured ones.
#include "core/options.h"
#include "core/wrap/inline/template_tags.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_inline_template_tags_test {
namespace {

TemplateTagMatch tag_at(const std::string& text, std::uint64_t position,
                        const std::vector<DelimiterPair>& pairs) {
    InlineScanner scanner(text);
    return template_tag_at(scanner, position, pairs);
}

TemplateTagMatch complete(std::uint64_t end) {
    return {TemplateTagKind::Complete, end};
}

const TemplateTagMatch kNoTag{};
const TemplateTagMatch kUnclosed{TemplateTagKind::Unclosed, 0};

bool same(const TemplateTagMatch& a, const TemplateTagMatch& b) {
    return a.kind == b.kind && (a.kind != TemplateTagKind::Complete || a.end == b.end);
}

std::string describe(const TemplateTagMatch& match) {
    switch (match.kind) {
    case TemplateTagKind::None:
        return "none";
    case TemplateTagKind::Unclosed:
        return "unclosed";
    case TemplateTagKind::Complete:
        return "complete " + std::to_string(match.end);
    }
    return "?";
}

TEST(TemplateTags, DefaultPairs) {
    const std::vector<DelimiterPair> pairs = default_config().template_delimiters;
    const struct {
        std::string text;
        std::uint64_t position;
        TemplateTagMatch expected;
    } cases[] = {
        {"{{ x }} y", 0, complete(7)},
        {"{% if a %}", 0, complete(10)},
        {"<% x %>", 0, complete(7)},
        {"{# note #}", 0, complete(10)},
        {"{{<x>}}", 0, kNoTag}, // "{{<" is left to the HTML recognisers
        {"{{%x%}}", 0, kNoTag},
        {"{{%x%}}", 1, complete(6)},
        {"{{ \"}}\" }}", 0, complete(10)},   // a closer inside quotes does not count
        {"{{ 'a\\'}}' }}", 0, complete(13)}, // an escaped quote keeps the quote open
        {"{{ \"a\\\\\" }}", 0, complete(11)},
        {"{{ } }}", 0, kUnclosed}, // a stray "}" kills the tag
        {"{{ {a} }}", 0, complete(9)},
        {"{{ {{a}} }}", 0, complete(11)},
        {"{{ x\n}}", 0, kUnclosed}, // tags never span lines
        {"{{ x\r}}", 0, kUnclosed},
        {"{{ x", 0, kUnclosed},
        {"\\{{ x }}", 1, kNoTag}, // escaped
        {"\\\\{{ x }}", 2, complete(9)},
        {"{#id}", 0, kNoTag}, // an attribute block, not a comment
        {"{#id} x #}", 0, complete(10)},
        {"{# a\n#}", 0, kNoTag}, // the closer is on the next line; the braces balance
        {"{# a", 0, kUnclosed},
        {"{# a #} b #}", 0, complete(7)},
        {"{# \"#}\" x", 0, complete(6)}, // comments ignore quotes
        {"x", 0, kNoTag},
        {"{x}", 0, kNoTag},
    };
    for (const auto& c : cases) {
        const TemplateTagMatch got = tag_at(c.text, c.position, pairs);
        EXPECT_TRUE(same(got, c.expected)) << c.text << " @" << c.position << ": " << describe(got);
    }
}

TEST(TemplateTags, CommentPairAloneOrAbsent) {
    const std::vector<DelimiterPair> comment_only = {{"{#", "#}"}};
    EXPECT_TRUE(same(tag_at("{#id}", 0, comment_only), kNoTag));
    EXPECT_TRUE(same(tag_at("{#id", 0, comment_only), kUnclosed));
    const std::vector<DelimiterPair> no_comment = {{"{{", "}}"}};
    EXPECT_TRUE(same(tag_at("{#id}", 0, no_comment), kNoTag));
    // Another pair opening with "{#" is scanned as an ordinary body.
    const std::vector<DelimiterPair> other = {{"{#", "#]"}};
    EXPECT_TRUE(same(tag_at("{#id}", 0, other), kUnclosed));
    EXPECT_TRUE(same(tag_at("{# a #]", 0, other), complete(7)));
}

TEST(TemplateTags, PairsSharingAnOpeningPrefixAreScannedTogether) {
    const std::vector<DelimiterPair> pairs = {{"{{", "}}"}, {"{{!", "!}}"}};
    EXPECT_TRUE(same(tag_at("{{! a }} b !}}", 0, pairs), complete(8)));
    EXPECT_TRUE(same(tag_at("{{! a !}} b }}", 0, pairs), complete(9)));
    // The first pair dies on the "}" that is not its closer; the second
    // pair's closer is found there.
    const std::vector<DelimiterPair> bang = {{"{{", "}}"}, {"{{!", "!}"}};
    EXPECT_TRUE(same(tag_at("{{! a !} b", 0, bang), complete(8)));
    EXPECT_TRUE(same(tag_at("{{! } !}", 0, bang), kUnclosed));
}

TEST(TemplateTags, OpenerRules) {
    const DelimiterPair braces{"{{", "}}"};
    EXPECT_TRUE(template_open_at("{{ x", 0, braces));
    EXPECT_FALSE(template_open_at("{{<", 0, braces));
    EXPECT_FALSE(template_open_at("{{%", 0, braces));
    EXPECT_TRUE(
        template_open_at("{{<", 0, DelimiterPair{"{{", "]]"})); // only the "{{" "}}" pair is picky
    EXPECT_FALSE(template_open_at("{", 0, braces));
    InlineScanner scanner("{{ a\n b }}");
    EXPECT_FALSE(find_template_comment_ends(scanner, 0, DelimiterPair{"{{", "\n"}).has_value());
}

TEST(TemplateTags, LongLinesOfOpenersGiveTheDirectAnswers) {
    // Past a length the body scan switches to tables of the line; these
    // lines are long enough and are checked against the plain scan.
    const std::vector<DelimiterPair> pairs = default_config().template_delimiters;
    const std::vector<std::string> texts = {
        std::string(3000, '{'),
        std::string(1500, '{') + std::string(1500, '}'),
        std::string(1500, '{') + " x " + std::string(1400, '}') + "\n}}",
        "{#" + std::string(2000, '{') + "#}",
        [] {
            // A "{" left open hides every later closer on its line.
            std::string text;
            for (int i = 0; i < 400; ++i) {
                text += i % 2 == 0 ? "<% { %> " : "<% x %> {{ {y} }}";
            }
            return text;
        }(),
        [] {
            std::string text;
            for (int i = 0; i < 400; ++i) {
                text += i % 3 == 0 ? "{{ \"}}\" " : i % 3 == 1 ? "{% '\\' {" : "} %}{#";
            }
            return text;
        }(),
    };
    for (const std::string& text : texts) {
        InlineScanner scanner(text);
        for (std::uint64_t p = 0; p < text.size(); ++p) {
            const TemplateTagMatch got = template_tag_at(scanner, p, pairs);
            // The plain scan of the same candidates, without any budget.
            InlineScanner fresh(text);
            std::vector<TemplateTagCandidate> candidates;
            TemplateCloserSearch search{pairs, p, 0};
            std::uint64_t first = 0;
            while (first < pairs.size() && !template_open_at(text, p, pairs[first])) {
                ++first;
            }
            if (first == pairs.size() || is_escaped(text, p)) {
                ASSERT_TRUE(same(got, kNoTag)) << p;
                continue;
            }
            search.next_pair = first;
            while (auto candidate = template_closer_search_next(fresh, search)) {
                candidates.push_back(*candidate);
            }
            const auto end = scan_template_tag(text, candidates);
            if (end) {
                ASSERT_TRUE(same(got, complete(*end))) << p << ": " << describe(got);
            } else {
                ASSERT_NE(got.kind, TemplateTagKind::Complete) << p;
            }
        }
    }
}

} // namespace
} // namespace core_wrap_inline_template_tags_test
} // namespace tovrin

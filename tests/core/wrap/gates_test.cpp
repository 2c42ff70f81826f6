/*
 * Checks the decisions taken on a block of Markdown before its lines are refilled: whether it must
 * stay as written, whether its template tags are complete, and whether tags sit in markup that
 * cannot be followed. Many of the tests run a table of texts through one function and compare the
 * answer stored beside each text. Two results are carried between calls: a scan slot, filled by
 * the first call that needs a scan, and the absences learned from a text, handed on to fragments
 * of it. Both are believed without another look, so they must belong to the text being asked
 * about. The later tests check the inline walkers by the exact offsets they return.
 */
#include "core/options.h"
#include "core/wrap/gates.h"

#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_gates_test {
namespace {

// Built on the first call and kept until the program ends, so every caller gets the same list and
// its address can be stored, as the LearnAbsences test does.
const std::vector<DelimiterPair>& default_pairs() {
    static const std::vector<DelimiterPair> pairs = default_config().template_delimiters;
    return pairs;
}

// With a single pair configured, "{%", "<%" and the like are plain text. Expected results then
// depend on "{{" and "}}" alone.
const std::vector<DelimiterPair>& braces_only() {
    static const std::vector<DelimiterPair> pairs = {DelimiterPair{"{{", "}}"}};
    return pairs;
}

// The text is a std::string because some cases join literals with runs of spaces. A failure prints
// the reason and not the text, since a no-break space and a plain one look the same in test
// output.
struct GateCase {
    const char* why;
    std::string text;
    bool verbatim;
};

// One offending spot is enough to keep the whole block: "\emph{a} and \beta" stays because of
// \beta, although \emph has its braces. Unclosed tags are noticed only once the text holds a
// non-ASCII character or a backslash inside a line. So "Plain {{ open text" may be filled, while
// the same words with "café" among them may not.
TEST(BlockMustStayVerbatim, UnicodeSpacesBracelessCommandsAndUnclosedTags) {
    const std::vector<GateCase> cases = {
        // Filling moves blanks and line breaks only: a Unicode space inside a
        // word stays between the same characters; next to a blank or a line
        // end it stands where lines are trimmed.
        {"no-break space inside a word", "one\u00A0two", false},
        {"no-break space after a blank", "one \u00A0two", true},
        {"no-break space before a blank", "one\u00A0 two", true},
        {"no-break space ending a line", "one\u00A0\ntwo", true},
        {"no-break space opening the text", "\u00A0one", true},
        {"no-break space ending the text", "one\u00A0", true},
        {"ideographic space inside a word", "one\u3000two", false},
        {"ideographic space after a TAB", "one\t\u3000two", true},
        {"line separator", "one\u2028two", true},
        {"next line control", "one\u0085two", true},
        {"ASCII blanks never trigger, on the slow path too", "caf\u00E9 a\tb c\nd\r\ne", false},
        // Trimmed as white space, though not every reader takes them for it.
        {"a form feed", "a\fb", true},
        {"a vertical tab", "a\vb", true},
        {"a form feed in non-ASCII text", "caf\u00E9 a\fb", true},
        {"two brace-less commands", "x = \\alpha + \\beta", true},
        {"one brace-less command alone", "\\alpha", true},
        {"a fraction with two brace groups", "then \\frac{a}{b} holds", false},
        {"a command with braces, then a brace-less one", "\\emph{a} and \\beta", true},
        {"an escaped backslash before letters is no command", "a \\\\alpha b", false},
        {"ASCII without backslash passes even with an open tag", "Plain {{ open text", false},
        {"a hard-break backslash does not count", "Plain {{ open\\\ntext\\", false},
        {"nor one before trailing blanks", "Plain {{ open\\ \t\ntext", false},
        {"a backslash inside a line does", "Plain {{ open \\* text", true},
        {"the same with one non-ASCII letter", "Plain caf\u00E9 {{ open text", true},
        {"a complete tag", "caf\u00E9 {{ name }} ok", false},
        {"no-break space inside a code span", "caf\u00E9 `a\u00A0b` c", false},
        {"no-break space inside a link", "see [a\u00A0b](http://x) c", false},
        {"no-break space inside a complete tag", "{{ a\u00A0b }}", false},
        {"no-break space inside an HTML element", "<b>a\u00A0b</b>", false},
        {"no-break space inside strikethrough", "~~a\u00A0b~~", false},
        {"a command inside inline math", "$\\alpha$ caf\u00E9", false},
        {"a command inside a brace group", "{\\alpha} caf\u00E9", false},
        {"an escaped backtick opens no code span", "\\`a \u00A0b`", true},
        {"an unclosed code span protects nothing", "`a \u00A0b", true},
        {"other non-ASCII letters are stepped over", "na\u00EFve r\u00E9sum\u00E9 \u4E2D\u6587",
         false},
        {"non-ASCII text with no opener, backslash or Unicode space",
         "caf\u00E9 \u2014 \u201Cok\u201D", false},
        {"a thin space far into non-ASCII text", "caf\u00E9 \u2014 plain words a \u2009b", true},
        {"a brace-less command after a long plain stretch",
         "caf\u00E9 and then a long run of plain words before \\alpha", true},
        {"an unclosed tag after a long plain stretch",
         "caf\u00E9 and then a long run of plain words before {{ open", true},
        {"a no-break space right after an opener that opens no tag", "caf\u00E9 {x\u00A0 y", true},
        // Runs of spaces, as deep in a nested list, are stepped over in
        // blocks: what ends them is still seen, at any length.
        {"an unclosed tag after a long run of spaces", "a \\* b" + std::string(37, ' ') + "{{ open",
         true},
        {"a complete tag after a long run of spaces",
         "a \\* b" + std::string(37, ' ') + "{{ x }} ok", false},
        {"a brace-less command after a long run of spaces",
         "a \\* b\n" + std::string(45, ' ') + "\\alpha", true},
        {"a no-break space after a long run of spaces",
         "a \\* b" + std::string(33, ' ') + "\u00A0c", true},
        {"an unclosed code span after spaces holds no escape",
         "a \\* b" + std::string(20, ' ') + "`x \u00A0y", true},
        {"only spaces and text after a backslash", "a \\* b" + std::string(50, ' ') + "c", false},
        // Escapes of punctuation, braced commands and spaces inside words
        // alone keep nothing, whatever else the text holds.
        {"escapes with a non-ASCII word", "caf\u00E9 \\* and \\_ only", false},
        {"an escape and a no-break space inside a word", "a \\* 10\u00A0km", false},
        {"an escape and a braced command", "a \\* \\textbf{x} y", false},
        {"a command before a non-ASCII letter", "a \\* \\\u00E9t\u00E9 x", true},
        {"a command name ended by a dash beyond ASCII", "a \\* \\alpha\u2014x", true},
        {"a command name ending the text", "a \\* \\alpha", true},
    };
    // All cases use the default pairs and pass no learned absences, so each answer comes from the
    // text alone.
    for (const GateCase& c : cases) {
        EXPECT_EQ(block_must_stay_verbatim(c.text, default_pairs()), c.verbatim) << c.why;
    }
}

TEST(BlockMustStayVerbatim, OnlyTheConfiguredPairsCount) {
    // "<%" opens a tag only while its pair is configured.
    const std::string text = "caf\u00E9 <% open";
    // The "é" matters here: a pure ASCII text without a backslash passes even with an open tag,
    // and then both calls would answer false whatever pairs were configured.
    EXPECT_TRUE(block_must_stay_verbatim(text, default_pairs()));
    EXPECT_FALSE(block_must_stay_verbatim(text, braces_only()));
    // Openers are found by their first bytes, one, two or more of them, far
    // into the text as well as at its start.
    const std::vector<DelimiterPair> three = {{"{{", "}}"}, {"<%", "%>"}, {"@@", "@@"}};
    // In UTF-8 this prefix is 47 bytes long (6 for "café ", 40 letters and a blank), so the opener
    // stands well past the start. The short prefix puts it at offset 6.
    const std::string far = "caf\u00E9 " + std::string(40, 'w') + " ";
    for (const std::string& start : {std::string("caf\u00E9 "), far}) {
        EXPECT_TRUE(block_must_stay_verbatim(start + "@@ open", three)) << start;
        EXPECT_FALSE(block_must_stay_verbatim(start + "@@ x @@ ok", three)) << start;
        EXPECT_TRUE(block_must_stay_verbatim(start + "<% open", three)) << start;
        // The same text that is kept with "@@" configured may be filled here, because "@@" is no
        // delimiter in the default list.
        EXPECT_FALSE(block_must_stay_verbatim(start + "@@ open", default_pairs())) << start;
        EXPECT_TRUE(block_must_stay_verbatim(start + "{{ open", braces_only())) << start;
        EXPECT_FALSE(block_must_stay_verbatim(start + "{{ x }} ok", braces_only())) << start;
    }
    // With no pairs at all nothing can open a tag, so even "{{ open" after non-ASCII text keeps
    // nothing.
    EXPECT_FALSE(block_must_stay_verbatim(far + "{{ open", {})) << far;
}

TEST(TemplateTagsComplete, OpenersAndStrayClosersAnywhereInTheText) {
    // Tags and stray closers are found after any run of text, plain or not,
    // and a pair whose ends begin with a non-ASCII character counts too.
    const std::vector<DelimiterPair> guillemets = {{"\u00AB", "\u00BB"}};
    // The prefix ends in a non-ASCII word right before the tag, so the search has to get past
    // multi-byte characters as well as the long run of letters.
    const std::string far = "caf\u00E9 " + std::string(40, 'w') + " \u00E9t\u00E9 ";
    // The empty prefix leaves pure ASCII texts. Unlike block_must_stay_verbatim, this function has
    // no pass for them: "{{ open" alone is already incomplete.
    for (const std::string& start : {std::string(), std::string("caf\u00E9 "), far}) {
        EXPECT_TRUE(template_tags_complete(start + "{{ x }} and {% y %} ok", default_pairs()))
            << start;
        EXPECT_FALSE(template_tags_complete(start + "{{ open", default_pairs())) << start;
        // A closer without an opener makes the text incomplete just as an opener without a closer
        // does. Counting openers alone would miss it.
        EXPECT_FALSE(template_tags_complete(start + "a stray }} closer", default_pairs())) << start;
        EXPECT_FALSE(template_tags_complete(start + "a stray %> closer", default_pairs())) << start;
        EXPECT_TRUE(template_tags_complete(start + "{{< ref x >}} shortcode", default_pairs()))
            << start;
        EXPECT_FALSE(template_tags_complete(start + "{{< ref x", default_pairs())) << start;
        // In UTF-8 both guillemets begin with the byte C2 and differ in the second one (AB and
        // BB), so opener and closer can't be told apart by their first byte.
        EXPECT_TRUE(template_tags_complete(start + "\u00AB x \u00BB ok", guillemets)) << start;
        EXPECT_FALSE(template_tags_complete(start + "\u00AB open", guillemets)) << start;
        EXPECT_FALSE(template_tags_complete(start + "stray \u00BB", guillemets)) << start;
        EXPECT_TRUE(template_tags_complete(start + "{{ open", {})) << start;
    }
}

// The kind is part of the input, because the same lines can be unsafe in a list item and yet never
// be held back in a table.
struct UnsafeCase {
    const char* why;
    std::string text;
    BlockVariant kind;
    bool unsafe;
};

// A text needs both an opener and a closer before it counts as holding an expression. "Hello `{{`
// there" has no closer and is let through, while "`{{` and `}}`" has both, in separate code spans,
// and is unsafe. Once there is an expression, a delimiter left outside every recorded tag or code
// span holding a complete tag makes the text unsafe, and so does markup the scan cannot follow.
TEST(HasUnsafeTemplateMarkup, TagsInFollowableAndUnfollowableMarkup) {
    constexpr auto Paragraph = BlockVariant::Paragraph;
    const std::vector<UnsafeCase> cases = {
        {"one complete tag", "Hello {{ name }} there.", Paragraph, false},
        {"no expression at all", "Hello `{{` there", Paragraph, false},
        {"a lone opener in a code span after a tag", "Hello {{ name }} and `{{`.", Paragraph, true},
        {"a lone closer in a code span after a tag", "Hello {{ name }} and `}}`.", Paragraph, true},
        {"a code span holding a complete tag", "Use `{{ name }}` here", Paragraph, false},
        {"opener and closer in two different code spans", "`{{` and `}}`", Paragraph, true},
        {"a tag inside raw HTML", "<b>{{ x }}</b>", Paragraph, true},
        {"a tag in link text that runs across a line break", "[a {{ x }}\nb](http://u)", Paragraph,
         true},
        {"a tag after a one-line link", "[a b](http://u) {{ x }}", Paragraph, false},
        // The walk steps over the whole link, so the tag inside is never
        // recorded and its delimiters count as stray.
        {"a tag inside a one-line link", "[a {{ x }} b](http://u)", Paragraph, true},
        {"a bullet before a tag", "* {{ x }}", Paragraph, false},
        {"a bullet after quote markers", "> * {{ x }}", BlockVariant::BlockQuote, false},
        {"an unclosed emphasis opener before a tag", "word * {{ x }}", Paragraph, true},
        {"closed emphasis", "*a* and _b_ {{ x }}", Paragraph, false},
        {"an underscore that opens no emphasis", "snake_case {{ x }}", Paragraph, true},
        {"inline math", "$x$ {{ y }}", Paragraph, false},
        {"double dollars", "$$ {{ y }}", Paragraph, true},
        {"an attribute block", "[a]{.cls} {{ x }}", Paragraph, false},
        {"an attribute block holding a code span", "{`a`} {{ x }}", Paragraph, true},
        {"strikethrough", "~~gone~~ {{ x }}", Paragraph, false},
        {"an escaped backtick", "\\` {{ x }}", Paragraph, true},
        {"a code span across a line break", "`a\nb` {{ x }}", Paragraph, true},
        // Taken alone, "` b`" would be a fine code span.
        {"a code span closed by part of a longer run", "`a`` b` {{ x }}", Paragraph, true},
        {"a tag broken over two lines", "{{ a\nb }}", Paragraph, true},
        {"a pipe table never stays verbatim", "| {{ a |\n| b }} |", BlockVariant::PipeTable, false},
        {"nor does another table", "{{ a\nb }}", BlockVariant::Table, false},
        {"the same lines as a list item", "- {{ a\n  b }}", BlockVariant::List, true},
    };
    for (const UnsafeCase& c : cases) {
        // Each case needs an empty slot. A filled one would answer for the text of the case
        // before.
        TemplateScanSlot cache;
        EXPECT_EQ(has_unsafe_template_markup(cache, c.text, c.kind, braces_only()), c.unsafe)
            << c.why;
    }
}

TEST(HasUnsafeTemplateMarkup, EveryConfiguredPairIsChecked) {
    TemplateScanSlot cache;
    // The "{%" tag is complete, but the "{{" inside the code span is alone.
    EXPECT_TRUE(has_unsafe_template_markup(cache, "{% if x %} and `{{`", BlockVariant::Paragraph,
                                           default_pairs()));
    // The slot still holds the scan of the previous text, with that text's offsets. It must be
    // emptied before another text is asked about.
    cache.reset();
    EXPECT_FALSE(has_unsafe_template_markup(cache, "{% if x %} and {{ y }} and {# c #}",
                                            BlockVariant::Paragraph, default_pairs()));
    cache.reset();
    // A delimiter of one pair quoted inside a complete tag of another.
    EXPECT_FALSE(has_unsafe_template_markup(cache, "{{ '{%' }} ok", BlockVariant::Paragraph,
                                            default_pairs()));
}

// When both ends are the same text, a delimiter can't be named opener or closer by its spelling,
// so pairing depends on position. In "%% x %% and `%%`" the first two make a tag and the third is
// left alone, which makes the text unsafe.
TEST(HasUnsafeTemplateMarkup, APairWithOneTextForBothEnds) {
    const std::vector<DelimiterPair> percent = {DelimiterPair{"%%", "%%"}};
    const std::vector<UnsafeCase> cases = {
        {"a tag", "a %% x %% b", BlockVariant::Paragraph, false},
        {"both ends in one code span", "a `%% x %%` b", BlockVariant::Paragraph, false},
        {"a tag and a lone delimiter in a code span", "%% x %% and `%%`", BlockVariant::Paragraph,
         true},
    };
    for (const UnsafeCase& c : cases) {
        TemplateScanSlot cache;
        EXPECT_EQ(has_unsafe_template_markup(cache, c.text, c.kind, percent), c.unsafe) << c.why;
    }
}

TEST(ScanTemplateMarkup, RecordsCodeSpanContentAndTagsInTextOrder) {
    // Code spans are recorded without their backticks and tags with their delimiters. The first
    // span's content "a {{" is 1 to 5, the tag "{{ x }}" is 7 to 14, and the "b" between double
    // backticks is 17 to 18. The ends are exclusive.
    const std::string text = "`a {{` {{ x }} ``b``";
    const TemplateScan scan = scan_template_markup(text, braces_only());
    ASSERT_FALSE(scan.untrackable);
    // This must stop the test on a wrong count, since the lines below index the ranges directly.
    ASSERT_EQ(scan.ranges.size(), 3U);
    EXPECT_EQ(scan.ranges[0].span, new_span(1, 5));
    EXPECT_EQ(scan.ranges[0].kind, TemplateScanRangeKind::CodeSpan);
    EXPECT_EQ(scan.ranges[1].span, new_span(7, 14));
    EXPECT_EQ(scan.ranges[1].kind, TemplateScanRangeKind::TemplateTag);
    EXPECT_EQ(scan.ranges[2].span, new_span(17, 18));
    EXPECT_EQ(scan.ranges[2].kind, TemplateScanRangeKind::CodeSpan);
}

TEST(HasUnsafeTemplateMarkup, TheScanIsFilledOnceAndReused) {
    const std::string text = "Hello {{ name }} there.";
    TemplateScanSlot cache;
    EXPECT_FALSE(has_unsafe_template_markup(cache, text, BlockVariant::Paragraph, braces_only()));
    // The call must have filled the slot, and the test stops here if it didn't, because the next
    // lines read through it.
    ASSERT_TRUE(cache.has_value());
    EXPECT_FALSE(cache->untrackable);
    EXPECT_EQ(cache->ranges.size(), 1U);

    // A slot already filled is believed rather than scanned again.
    TemplateScanSlot stale = TemplateScan{true, {}};
    // The text is the one just found harmless. The answer turns to true only because the slot says
    // the text is untrackable, which shows that no new scan was made.
    EXPECT_TRUE(has_unsafe_template_markup(stale, text, BlockVariant::Paragraph, braces_only()));

    // Tables and texts without a template expression never fill it.
    TemplateScanSlot untouched;
    // The text does hold a tag, so it is the table kind alone that settles the answer before a
    // scan is needed.
    EXPECT_FALSE(
        has_unsafe_template_markup(untouched, text, BlockVariant::PipeTable, braces_only()));
    EXPECT_FALSE(
        has_unsafe_template_markup(untouched, "no tags", BlockVariant::Paragraph, braces_only()));
    EXPECT_FALSE(untouched.has_value());
}

// A fragment cut out of a text's lines (each line an end of one of its
// lines) is given what was learned of that text; the gates answer on it as
// they would with nothing known.
TEST(LearnAbsences, WhatATextLacksCarriesToTheEndsOfItsLines) {
    // Every line of the child must be the end of a line of the parent, as "- b c" is of "  - b c".
    // That is what lets an absence carry over: a character missing from the parent is missing from
    // the child, and a backslash that ends a line still ends it.
    struct CarryCase {
        const char* why;
        std::string parent;
        std::string child;
    };
    const std::vector<CarryCase> cases = {
        {"plain text", "- a\n  - b c\n", "- b c\n"},
        {"a form feed in the child", "- a\n  - b\fc\n", "- b\fc\n"},
        {"a vertical tab in the child", "- a\n  - b\vc\n", "- b\vc\n"},
        {"a backslash ending a line", "- a\\\n  - b\\  \n", "- b\\  \n"},
        {"a backslash inside a line", "- a\n  - b\\*c\n", "- b\\*c\n"},
        {"an unclosed tag", "- a\n  - b {{ c\n", "- b {{ c\n"},
        {"a closed tag", "- a\n  - b {{ c }}\n", "- b {{ c }}\n"},
        // The parent reads "{{% ... %}}" as a shortcode; its child keeps the
        // opener but not the shortcode mark after it.
        {"an opener read another way above", "{{%\n- {{ x %}}\n", "{{ x %}}\n"},
        {"a no-break space after a blank", "- a\n  - b \u00A0c\n", "- b \u00A0c\n"},
        {"a command without braces", "- a\n  - \\alpha b\n", "\\alpha b\n"},
    };
    for (const CarryCase& c : cases) {
        // Absences are learned and used with the same pair list, because the openers they record
        // come from that list.
        for (const std::vector<DelimiterPair>* pairs : {&default_pairs(), &braces_only()}) {
            const TextAbsences learned = learn_absences(c.parent, *pairs, TextAbsences{});
            EXPECT_EQ(block_must_stay_verbatim(c.child, *pairs, learned),
                      block_must_stay_verbatim(c.child, *pairs))
                << c.why;
            // The two calls must not share a slot. The second would take over the scan of the
            // first, and the comparison could no longer fail.
            TemplateScanSlot known_cache;
            TemplateScanSlot fresh_cache;
            // The list kind is needed here, since a table is answered without a scan and the two
            // calls would agree whatever had been learned.
            EXPECT_EQ(has_unsafe_template_markup(known_cache, c.child, BlockVariant::List, *pairs,
                                                 learned),
                      has_unsafe_template_markup(fresh_cache, c.child, BlockVariant::List, *pairs))
                << c.why;
        }
    }
}

TEST(LearnAbsences, RecordsOnlyWhatTheTextLacksAndKeepsWhatWasKnown) {
    // A true flag means that the text lacks the thing, and openers lists the configured openers it
    // lacks. The backslash here ends its line, so it isn't an inner one and inner_backslashes is
    // still true.
    const TextAbsences plain = learn_absences("a b\\\n", braces_only(), TextAbsences{});
    EXPECT_TRUE(plain.form_feeds);
    EXPECT_TRUE(plain.inner_backslashes);
    EXPECT_TRUE(plain.non_ascii);
    EXPECT_TRUE(plain.tags);
    EXPECT_EQ(plain.openers, std::vector<std::string>{"{{"});

    // This text holds a form feed, a backslash inside the line, "{{" and a non-ASCII letter, so
    // none of these may be recorded as absent.
    const TextAbsences marked =
        learn_absences("a\f \\* {{ \u00E9 <b>", braces_only(), TextAbsences{});
    EXPECT_FALSE(marked.form_feeds);
    EXPECT_FALSE(marked.inner_backslashes);
    EXPECT_FALSE(marked.non_ascii);
    EXPECT_FALSE(marked.tags);
    EXPECT_TRUE(marked.openers.empty());

    // What is known is believed, not looked for again, and not recorded twice.
    const TextAbsences kept = learn_absences("a\f {{", braces_only(), plain);
    EXPECT_TRUE(kept.form_feeds);
    EXPECT_EQ(kept.openers, std::vector<std::string>{"{{"});
    // With nothing known, "a\fb" must stay as written. The wrong knowledge turns that answer
    // round, so absences may be passed on only to text they truly hold for.
    EXPECT_FALSE(block_must_stay_verbatim("a\fb", braces_only(), kept));
}

// The end is the offset just past the construct. It is empty when no construct starts at offset 0
// or when the one that starts there is not closed.
struct SkipCase {
    std::string text;
    std::optional<std::uint64_t> end;
};

// Brace groups nest: in "{a{b}} x" the brace at 4 closes the inner group and the one at 5 the
// outer, giving 6. A link counts together with its destination, so "[a](b) c" gives 6 and not 3,
// and "<b>x</b> z" runs to the end of the closing tag at 8.
TEST(SkipInlineConstruct, StepsOverWholeConstructs) {
    const std::vector<SkipCase> cases = {
        {"[a](b) c", 6},
        {"[^note] c", 7},
        {"![i](s) c", 7},
        {"!x", std::nullopt},
        {"$x$ y", 3},
        {"$ no close", std::nullopt},
        {"<http://a.b> z", 12},
        {"<b>x</b> z", 8},
        {"< a > z", 5},
        {"<< no close", std::nullopt},
        {"``a`` b", 5},
        {"``a` b", std::nullopt},
        {"`a", std::nullopt},
        {"{{< sc >}} x", 10},
        {"{{% sc %}} x", 10},
        {"{{< sc", std::nullopt},
        {"{a{b}} x", 6},
        {"{a", std::nullopt},
        {"~~s~~ x", 5},
        {"~ x", std::nullopt},
        {"plain", std::nullopt},
    };
    for (const SkipCase& c : cases) {
        InlineScanner scanner(c.text);
        EXPECT_EQ(skip_inline_construct(scanner, 0), c.end) << c.text;
    }
}

// Collects the spans in the order the walker yields them, so the comparisons below check that
// order too. The extra call after the loop checks that a finished walker stays finished.
std::vector<OffsetPair> all_multiline_spans(const std::string& text) {
    InlineScanner scanner(text);
    MultilineInlineSpans spans(scanner);
    std::vector<OffsetPair> found;
    while (const auto next = multiline_inline_spans_next(spans)) {
        found.push_back(*next);
    }
    EXPECT_FALSE(multiline_inline_spans_next(spans).has_value());
    return found;
}

TEST(MultilineInlineSpans, DestinationsFirstThenCodeAndMath) {
    // The destination runs from 12 to 22, without its parentheses, and comes first although the
    // code span at 0 to 7 stands before it. The math span is 28 to 33 with both dollars. The
    // one-line code span and "[b](c)" hold no line break and are not reported.
    const std::string text = "`co\nde` [a](http://x\ny) and $m\nn$ and `one line` [b](c)";
    const std::uint64_t destination = text.find("](") + 2;
    const std::uint64_t math = text.find('$');
    EXPECT_EQ(all_multiline_spans(text), (std::vector<OffsetPair>{
                                             {destination, text.find(')')},
                                             {0, 7},
                                             {math, text.find('$', math + 1) + 1},
                                         }));
}

// A long image's attribute block, opened over lines at a column, runs on
// with its destination, whether or not the destination holds a break.
TEST(MultilineInlineSpans, AttributeBlocksOpenedOverLinesRunOnWithTheLink) {
    const std::string text = "![a](b){\n  .c\n} and [d](\ne\n){\n.f} and [g](h){.i}";
    // The first span is 5 to 15: the destination "b" has no break, but its attribute block does,
    // so the span runs past "}". The second is 24 to 33, with breaks in both parts. The last link
    // stays on one line and yields nothing.
    const std::uint64_t first = text.find("](") + 2;
    const std::uint64_t second = text.find("](", first) + 2;
    EXPECT_EQ(all_multiline_spans(text),
              (std::vector<OffsetPair>{{first, text.find('}') + 1},
                                       {second, text.find('}', text.find('}') + 1) + 1}}));
}

TEST(MultilineInlineSpans, EscapesAndUnmatchedRunsOpenNothing) {
    const std::vector<std::string> none = {
        "plain text\nover lines",
        "\\`a\nb`",          // escaped backtick run, then a lone backtick
        "`` unclosed\nrun`", // a double run never repeated
        "<`>a\nb`",          // the backtick inside "<...>" is stepped over
        "\\$a\nb$",          // escaped dollar
    };
    for (const std::string& text : none) {
        EXPECT_TRUE(all_multiline_spans(text).empty()) << text;
    }
}

// A closer may take the first backticks of a longer run; the backtick left
// over opens a span of its own, here one that runs across the line break.
TEST(MultilineInlineSpans, TheBacktickAfterACloserOpensASpan) {
    // The first two backticks of the run at 3 to 6 close the opener, giving a one-line span that
    // isn't reported. The backtick left at 5 pairs with the one at 10, so the span reported is 5
    // to 11.
    EXPECT_EQ(all_multiline_spans("``a``` b\nc`"), (std::vector<OffsetPair>{{5, 11}}));
}

TEST(MultilineInlineSpans, PrecomputedVerbatimSpansAreTakenAsGiven) {
    const std::string text = "ab\ncd `x` e";
    // Given spans are in the coordinates of a larger text, and the base is subtracted to reach
    // this one: 10 to 13 becomes 0 to 3.
    const std::vector<ByteRange> verbatim = {{10, 13}}; // "ab\n" seen through base 10
    InlineScanner scanner(text, verbatim, 10);
    MultilineInlineSpans spans(scanner);
    const auto first = multiline_inline_spans_next(spans);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, (OffsetPair{0, 3}));
    EXPECT_FALSE(multiline_inline_spans_next(spans).has_value());
}

TEST(DestinationEndTable, AnswersAsTheDirectScanDoes) {
    // Random texts over the bytes that matter to a destination scan.
    const std::string alphabet = "()\"'\\a\n";
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(17);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 24);
        for (int k = 0; k < length; ++k) {
            text += alphabet[random() % alphabet.size()];
        }
        const auto table = destination_end_table(text);
        // The end of the text is a valid start too, so the table needs an entry for it, even when
        // the text is empty.
        for (std::uint64_t p = 0; p <= text.size(); ++p) {
            if (is_escaped(text, p)) {
                continue; // the table answers for unescaped starts only
            }
            const auto direct = link_destination_end(text, p);
            const std::uint32_t cached = table[p][0];
            // The table marks a missing end with kNoDestinationEnd, where the direct scan returns
            // an empty optional. The marker is turned into one before the two are compared.
            EXPECT_EQ(direct, cached == kNoDestinationEnd ? std::nullopt
                                                          : std::optional<std::uint64_t>(cached))
                << text << " from " << p;
        }
    }
}

} // namespace
} // namespace core_wrap_gates_test
} // namespace tovrin

#include "core/wrap/paragraph_prep.h"
#include "core/wrap/protected_spans.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_paragraph_prep_test {
namespace {

constexpr WrapBehaviour kCopy = WrapBehaviour::CopyLines;
constexpr WrapBehaviour kKeep = WrapBehaviour::KeepLineBreaks;
constexpr WrapBehaviour kJoin = WrapBehaviour::JoinLines;

std::optional<PreparedParagraph> prepare(std::string_view text, WrapBehaviour behaviour,
                                         bool make_words = true, bool canonical = false,
                                         bool join_markup_lines = false) {
    const ProtectedSpans spans = find_protected_spans(text, {});
    EXPECT_NE(spans.status, ProtectedSpansStatus::CannotWrap) << text;
    return prepare_paragraph_text(protected_spans_view(spans), text, behaviour, canonical, {},
                                  make_words, join_markup_lines);
}

std::vector<std::string> words_of(const PreparedParagraph& prepared) {
    std::vector<std::string> words;
    for (const WrapWord& word : prepared.words) {
        words.emplace_back(span_text(prepared.text, word.span));
    }
    return words;
}

TEST(DetectHardBreak, ClassifiesOneLine) {
    struct Case {
        std::string_view line;
        std::string_view content;
        HardBreakKind kind;
    };
    const Case cases[] = {
        {"", "", HardBreakKind::None},
        {"\\", "", HardBreakKind::Backslash},
        {"word\\", "word", HardBreakKind::Backslash},
        {"word \\", "word", HardBreakKind::SpaceBackslash},
        {"word  \\", "word", HardBreakKind::SpaceBackslash},
        // A TAB before the backslash is dropped and gives the plain backslash.
        {"word\t\\", "word", HardBreakKind::Backslash},
        // Two trailing spaces; leading whitespace stays in a hard-break line.
        {"  word  ", "  word", HardBreakKind::SpaceBackslash},
        {"word \t  ", "word", HardBreakKind::SpaceBackslash},
        // One space, or TABs, are no hard break: both ends are trimmed.
        {"  word ", "word", HardBreakKind::None},
        {"word\t\t", "word", HardBreakKind::None},
        {"word\xc2\xa0", "word", HardBreakKind::None},
        {"    ", "", HardBreakKind::None},
        // An even run of backslashes is escaped backslashes, no hard break.
        {"\\\\", "\\\\", HardBreakKind::None},
        {"word\\\\", "word\\\\", HardBreakKind::None},
        {"word\\\\\\", "word\\\\", HardBreakKind::Backslash},
        {"word \\\\  ", "word \\\\", HardBreakKind::SpaceBackslash},
        // A backslash before a TAB or one space ends the line once those are
        // trimmed: it is the hard break it becomes. Two spaces are the break.
        {"word\\\t", "word", HardBreakKind::Backslash},
        {"word\t\\ ", "word", HardBreakKind::Backslash},
        {"word \\\t ", "word", HardBreakKind::SpaceBackslash},
        {"\\\t", "", HardBreakKind::Backslash},
        {"word\\  ", "word\\", HardBreakKind::SpaceBackslash},
        {"word\\\\\t", "word\\\\", HardBreakKind::None},
    };
    for (const Case& c : cases) {
        const LineHardBreak result = detect_hard_break(c.line);
        EXPECT_EQ(result.content, c.content) << '"' << c.line << '"';
        EXPECT_EQ(result.kind, c.kind) << '"' << c.line << '"';
        // Callers measure offsets with the content: it is a slice of the
        // line even when empty.
        EXPECT_TRUE(result.content.data() >= c.line.data() &&
                    result.content.data() + result.content.size() <= c.line.data() + c.line.size())
            << '"' << c.line << '"';
    }
}

TEST(ScanLineEnd, FindsBlankStretchesAndLineEnds) {
    struct Case {
        std::string_view text;
        std::uint64_t position;
        std::optional<LineEnd> expected;
    };
    const Case cases[] = {
        {"a b", 1, LineEnd{2, HardBreakKind::None}},
        {"a \t\fb", 1, LineEnd{4, HardBreakKind::None}},
        {"ab", 1, std::nullopt},
        {"a\\b", 1, std::nullopt},
        // Blanks, then a backslash that ends no line.
        {"a \\b", 1, LineEnd{2, HardBreakKind::None}},
        {"a\nb", 1, LineEnd{2, HardBreakKind::None}},
        {"a\r\nb", 1, LineEnd{3, HardBreakKind::None}},
        {"a\rb", 1, LineEnd{2, HardBreakKind::None}},
        {"a  \nb", 1, LineEnd{4, HardBreakKind::SpaceBackslash}},
        {"a\\\nb", 1, LineEnd{3, HardBreakKind::Backslash}},
        {"a \\\r\nb", 1, LineEnd{5, HardBreakKind::SpaceBackslash}},
        // The line is classified from its own start.
        {"x\nab  \nc", 4, LineEnd{7, HardBreakKind::SpaceBackslash}},
        // At the end of the text.
        {"a\\", 1, LineEnd{2, HardBreakKind::Backslash}},
        // Only an unescaped backslash ends a line.
        {"a\\\\\nb", 2, std::nullopt},
        {"a\\\\\\\nb", 3, LineEnd{5, HardBreakKind::Backslash}},
        // A backslash followed by trailing blanks ends its line too, unless
        // two spaces make the break.
        {"a\\\t\nb", 1, LineEnd{4, HardBreakKind::Backslash}},
        {"a\t\\ \nb", 1, LineEnd{5, HardBreakKind::Backslash}},
        {"a\\  \nb", 1, std::nullopt},
        {"a\\  \nb", 2, LineEnd{5, HardBreakKind::SpaceBackslash}},
        {"a ", 1, LineEnd{2, HardBreakKind::None}},
        {"a", 1, std::nullopt},
        {"", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<LineEnd> result = scan_line_end(c.text, c.position);
        ASSERT_EQ(result.has_value(), c.expected.has_value()) << '"' << c.text << '"';
        if (result) {
            EXPECT_EQ(result->next, c.expected->next) << '"' << c.text << '"';
            EXPECT_EQ(result->kind, c.expected->kind) << '"' << c.text << '"';
        }
    }
}

TEST(PrepareParagraphText, RewritesLineEndsByBehaviour) {
    struct Case {
        std::string_view text;
        std::string_view copy; // behaviour 0
        std::string_view keep; // behaviour 1
        std::string_view join; // behaviour 2
    };
    const Case cases[] = {
        // Two trailing spaces become a space and a backslash everywhere.
        {"word  \nnext", "word \\\nnext", "word \\\nnext", "word \\\nnext"},
        {"word\\\nnext", "word\\\nnext", "word\\\nnext", "word\\\nnext"},
        {"word \\\nnext", "word \\\nnext", "word \\\nnext", "word \\\nnext"},
        {"word\t\\\nnext", "word\\\nnext", "word\\\nnext", "word\\\nnext"},
        {"word   \\\r\nnext", "word \\\r\nnext", "word \\\r\nnext", "word \\\r\nnext"},
        {"one\ntwo", "one\ntwo", "one\ntwo", "one two"},
        {"one \t\ntwo", "one\ntwo", "one\ntwo", "one two"},
        {"one\r\n  two", "one\r\n  two", "one\r\ntwo", "one two"},
        {"a    b", "a    b", "a b", "a b"},
        // One space, then what may continue the stretch of blanks.
        {"a \tb", "a \tb", "a b", "a b"},
        {"a \\\nb", "a \\\nb", "a \\\nb", "a \\\nb"},
        {"a \\b", "a \\b", "a \\b", "a \\b"},
        {"a \nb", "a\nb", "a\nb", "a b"},
        {"*a* \nb", "*a*\nb", "*a*\nb", "*a* b"},
        // Trailing blanks at the very end are dropped, two spaces included.
        {"a b   ", "a b", "a b", "a b"},
        {"a b  ", "a b", "a b", "a b"},
        {"a b\t", "a b", "a b", "a b"},
        // A backslash at the very end stays.
        {"a b\\", "a b\\", "a b\\", "a b\\"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const std::pair<WrapBehaviour, std::string_view> expected[] = {
            {kCopy, c.copy}, {kKeep, c.keep}, {kJoin, c.join}};
        for (const auto& [behaviour, text] : expected) {
            const std::optional<PreparedParagraph> prepared = prepare(c.text, behaviour);
            ASSERT_TRUE(prepared) << c.text;
            EXPECT_EQ(prepared->text, text)
                << '"' << c.text << "\" behaviour " << static_cast<int>(behaviour);
        }
    }
}

// Blanks that joining rewrites are found at every offset of a line, whether
// the copy passes several bytes at once there or one at a time.
TEST(PrepareParagraphText, RewritesBlanksAtEveryOffsetOfALine) {
    const std::string words = "aaaa bbbb cccc dddd eeee ffff gggg";
    const std::pair<std::string_view, std::string_view> stretches[] = {
        {"  ", " "}, {"\t", " "}, {"\n", " "}, {"\f", " "}, {"\t\n  ", " "},
    };
    for (std::size_t at = 1; at < words.size(); ++at) {
        for (const auto& [stretch, written] : stretches) {
            const std::string text = words.substr(0, at) + std::string(stretch) + words.substr(at);
            const std::string expected =
                words.substr(0, at) + std::string(written) + words.substr(at);
            const std::optional<PreparedParagraph> prepared = prepare(text, kJoin, false);
            ASSERT_TRUE(prepared.has_value()) << text;
            std::string collapsed = expected;
            for (std::size_t p = collapsed.find("  "); p != std::string::npos;
                 p = collapsed.find("  ")) {
                collapsed.erase(p, 1);
            }
            EXPECT_EQ(prepared->text, collapsed) << at << " " << stretch;
        }
    }
}

TEST(PrepareParagraphText, CopiesProtectedConstructsWhole) {
    struct Case {
        std::string_view text;
        WrapBehaviour behaviour;
        std::string_view expected;
    };
    const Case cases[] = {
        // A code span keeps its spaces and its line break.
        {"x `a  b` y", kJoin, "x `a  b` y"},
        {"x `a\nb`  \ny", kJoin, "x `a\nb` \\\ny"},
        // A backslash at a line end inside a code span is no hard break.
        {"x `a\\\nb` y", kJoin, "x `a\\\nb` y"},
        // A link across lines is joined and normalised.
        {"see [the\nlink](u) now", kJoin, "see [the link](u) now"},
        {"see [the   link]( u ) now", kJoin, "see [the link](u) now"},
        // With a raw "<" in the paragraph links are only collapsed.
        {"a < b [the\nlink]( u )", kJoin, "a < b [the link]( u )"},
        // A reference link across lines is joined, its label too.
        {"see [the\nlink][x] now", kJoin, "see [the link][x] now"},
        {"see [the\r\n  link][] now", kJoin, "see [the link][] now"},
        {"see [a][the\nlabel] now", kJoin, "see [a][the label] now"},
        // Markup across lines has its line ends tidied, not joined.
        {"x <span>a  \n  b\t\n c</span> y", kJoin, "x <span>a \\\n  b\n c</span> y"},
        {"x <span>a\\\nb</span> y", kKeep, "x <span>a\\\nb</span> y"},
    };
    for (const Case& c : cases) {
        const std::optional<PreparedParagraph> prepared = prepare(c.text, c.behaviour);
        ASSERT_TRUE(prepared) << c.text;
        EXPECT_EQ(prepared->text, c.expected) << c.text;
    }
}

TEST(PrepareParagraphText, JoinsMarkupLinesWhenAsked) {
    const std::string_view text = "x <span>a  \n  b\t\n c</span> y";
    const std::optional<PreparedParagraph> prepared =
        prepare(text, kJoin, true, false, /*join_markup_lines=*/true);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->text, "x <span>a b c</span> y");
}

TEST(PrepareParagraphText, RecordsCodeSpansAsNoSplitRanges) {
    const std::optional<PreparedParagraph> prepared = prepare("a  `x  y` and $m$ ok", kJoin);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->text, "a `x  y` and $m$ ok");
    ASSERT_EQ(prepared->no_split.size(), 2u);
    EXPECT_EQ(prepared->no_split[0], (ByteRange{2, 8}));
    EXPECT_EQ(prepared->no_split[1], (ByteRange{13, 16}));
}

TEST(PrepareParagraphText, CanonicalRewritesUnderscoreEmphasis) {
    const std::optional<PreparedParagraph> prepared =
        prepare("an _emph_ and __strong__ `a_b_c` x", kJoin, true, /*canonical=*/true);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->text, "an *emph* and **strong** `a_b_c` x");
    EXPECT_EQ(words_of(*prepared),
              (std::vector<std::string>{"an", "*emph*", "and", "**strong**", "`a_b_c`", "x"}));
}

TEST(PrepareParagraphText, CutsWordsOverWholeConstructs) {
    struct Case {
        std::string_view text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"plain words here", {"plain", "words", "here"}},
        {"x`a  b`, y", {"x`a  b`,", "y"}},
        {"go [a link](http://x.y \"t t\"), then", {"go", "[a link](http://x.y \"t t\"),", "then"}},
        {"**bold text**. end", {"**bold text**.", "end"}},
        {"~~gone now~~, x", {"~~gone now~~,", "x"}},
        {"<span class=\"a\">x y</span>z w", {"<span class=\"a\">x y</span>z", "w"}},
        {"a <br /> b", {"a", "<br />", "b"}},
        {"<https://e.x/a>. b", {"<https://e.x/a>.", "b"}},
        {"$x + y$ is", {"$x + y$", "is"}},
        {"\\frac{a b}{c} z", {"\\frac{a b}{c}", "z"}},
        {"x {.cls key=\"a b\"} y", {"x", "{.cls key=\"a b\"}", "y"}},
        {"{{< sc a b >}} z", {"{{< sc a b >}}", "z"}},
        {"see [^1] and [@a; @b].", {"see", "[^1]", "and", "[@a; @b]."}},
        {"cite[@a; @b]. ok", {"cite[@a; @b].", "ok"}},
        {"a \\[1 b", {"a", "\\[1", "b"}},
        {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac", {"caf\xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac"}},
    };
    for (const Case& c : cases) {
        const std::optional<PreparedParagraph> prepared = prepare(c.text, kJoin);
        ASSERT_TRUE(prepared) << c.text;
        EXPECT_EQ(words_of(*prepared), c.words) << c.text;
        ASSERT_EQ(prepared->breaks.size(), 1u);
        EXPECT_EQ(prepared->breaks[0], (ParagraphBreak{c.words.size(), HardBreakKind::None}));
    }
}

TEST(PrepareParagraphText, WordWidthsCountCharacters) {
    const std::optional<PreparedParagraph> prepared = prepare("caf\xc3\xa9 \xe6\x97\xa5 ab", kJoin);
    ASSERT_TRUE(prepared);
    ASSERT_EQ(prepared->words.size(), 3u);
    EXPECT_EQ(prepared->words[0].width, 4u);
    EXPECT_EQ(prepared->words[1].width, 1u);
    EXPECT_EQ(prepared->words[2].width, 2u);
    EXPECT_EQ(prepared->words[2].span.start, 11u); // one-based
    // Words of plain bytes, of constructs and of both, long and short.
    const std::pair<std::string_view, std::vector<std::uint64_t>> cases[] = {
        {"\xe2\x80\x94x \xf0\x9f\x98\x80", {2, 1}},
        {"a_b_c (x) [l](u) `c d`", {5, 3, 6, 5}},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", {9}},
        {"averyveryveryveryveryverylongwordindeed\xc3\xa9", {40}},
        {"ab\xc3\xa9"
         "cdefghijklmnopqrstuvw x",
         {24, 1}},
        {"abcdefghijklmnopqrstuvwxyz0123\r\nx", {30, 1}},
    };
    for (const auto& [text, widths] : cases) {
        const std::optional<PreparedParagraph> words = prepare(text, kJoin);
        ASSERT_TRUE(words) << text;
        std::vector<std::uint64_t> found;
        for (const WrapWord& word : words->words) {
            found.push_back(word.width);
        }
        EXPECT_EQ(found, widths) << text;
    }
}

// A code span kept across its line breaks is one word; a CRLF in it counts
// like an LF, or a CRLF file would fill other than the same file with LFs.
TEST(PrepareParagraphText, AWordAcrossLinesCountsACrlfAsOneLineBreak) {
    for (const std::string_view text : {"x `a\nbc` d", "x `a\r\nbc` d"}) {
        const std::optional<PreparedParagraph> prepared = prepare(text, kKeep);
        ASSERT_TRUE(prepared) << text;
        ASSERT_EQ(prepared->words.size(), 3u) << text;
        EXPECT_EQ(prepared->words[1].width, 6u) << text;
    }
}

TEST(PrepareParagraphText, MakesWordsOnlyWhenAsked) {
    for (const std::string_view text : {"plain words", "with `code` words", ""}) {
        const std::optional<PreparedParagraph> without = prepare(text, kJoin, false);
        ASSERT_TRUE(without) << text;
        EXPECT_TRUE(without->words.empty()) << text;
        EXPECT_TRUE(without->breaks.empty()) << text;
    }
    const std::optional<PreparedParagraph> empty = prepare("", kJoin, true);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text, "");
    EXPECT_TRUE(empty->no_split.empty());
    EXPECT_TRUE(empty->words.empty());
    EXPECT_EQ(empty->breaks, (std::vector<ParagraphBreak>{{0, HardBreakKind::None}}));
}

TEST(PrepareParagraphText, AConstructThatMustBeWholeButIsNotGivesNothing) {
    const std::string_view texts[] = {
        "it costs $5 today",
        "a lone ` backtick",
        "an \\unclosed{brace here",
    };
    for (const std::string_view text : texts) {
        for (const WrapBehaviour behaviour : {kCopy, kKeep, kJoin}) {
            // The walk runs even when no words are wanted.
            for (const bool make_words : {false, true}) {
                EXPECT_FALSE(prepare(text, behaviour, make_words))
                    << text << ' ' << static_cast<int>(behaviour) << ' ' << make_words;
            }
        }
    }
    // Link text still across a line break is refused; only copying the
    // lines leaves it so.
    const std::string_view link = "see [a\nb](u) x";
    EXPECT_FALSE(prepare(link, kCopy));
    for (const WrapBehaviour behaviour : {kKeep, kJoin}) {
        const std::optional<PreparedParagraph> joined = prepare(link, behaviour);
        ASSERT_TRUE(joined);
        EXPECT_EQ(joined->text, "see [a b](u) x");
    }
    // A reference link whose lines hold a hard break is not joined: the
    // break would be lost.
    for (const std::string_view hard : {"see [a  \nb][x] y", "see [a\\\nb][x] y"}) {
        EXPECT_FALSE(prepare(hard, kJoin)) << hard;
    }
}

// A "*" or "_" run followed by a line break opens emphasis to pandoc, where
// followed by a space it is text: a word ending in such a run takes the next
// word in, so that no line can end after it.
TEST(PrepareParagraphText, KeepsAWordEndingInALooseEmphasisRunWithTheNext) {
    struct Case {
        std::string_view text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"files test* run, then R/* loads", {"files", "test* run,", "then", "R/* loads"}},
        {"a * b * c", {"a", "* b", "* c"}},
        {"x * * y", {"x", "* * y"}},
        {"a ** b ***", {"a", "** b", "***"}},
        {"(_ x _) y", {"(_ x", "_)", "y"}},
        {"R/* at the end R/*", {"R/* at", "the", "end", "R/*"}},
        // Closers of emphasis, a "_" inside a word, an escaped run, and a run
        // inside a code span or math end their words as usual.
        {"x **bold** and *it* y", {"x", "**bold**", "and", "*it*", "y"}},
        {"(**a** b) **c**d*", {"(**a**", "b)", "**c**d*"}},
        {"y_ z and foo_ bar_", {"y_", "z", "and", "foo_", "bar_"}},
        {"b__ c d", {"b__ c", "d"}},
        {"\\* x \\_ y", {"\\*", "x", "\\_", "y"}},
        {"`a*` b $c_$ d", {"`a*`", "b", "$c_$", "d"}},
    };
    for (const Case& c : cases) {
        const std::optional<PreparedParagraph> prepared = prepare(c.text, kJoin);
        ASSERT_TRUE(prepared) << c.text;
        EXPECT_EQ(words_of(*prepared), c.words) << c.text;
        EXPECT_EQ(prepared->breaks.back().word_count, c.words.size()) << c.text;
    }
}

// Such a run at the end of a source line is an opener to pandoc; joined to the
// next line with a space it would be text, so the paragraph is left as read.
TEST(PrepareParagraphText, ALooseRunAtALineEndIsNotJoined) {
    const std::string_view opens[] = {
        "files test*\nrun, R/* last",
        "a *\nb* c",
        "a (_\nb_) c",
        "and b__\nalpha \\_ of",
        // The join falls inside what then reads as one emphasis.
        "the _a beta and a***\ndelta the is a_b_",
        // The closer of "*a*" opens nothing: the "*" after the escaped
        // backslash is loose.
        "of *a*, \\\\*\nand is (*a*) to",
    };
    for (const std::string_view text : opens) {
        for (const bool make_words : {false, true}) {
            EXPECT_FALSE(prepare(text, kJoin, make_words)) << text << ' ' << make_words;
        }
        EXPECT_TRUE(prepare(text, kKeep, false)) << text;
        EXPECT_TRUE(prepare(text, kCopy, false)) << text;
    }
    const std::string_view safe[] = {
        "x **bold**\nand *it*\ny", // closers
        "snake_\ncase_",           // after a letter
        "a test* \nb R/*",         // a space before the break: text already
        "a test*  \nb R/*",        // a hard break
        "a test*",
    };
    for (const std::string_view text : safe) {
        EXPECT_TRUE(prepare(text, kJoin)) << text;
    }
}

TEST(PrepareParagraphText, AnEscapedDollarIsText) {
    const std::optional<PreparedParagraph> prepared = prepare("it costs \\$5 today", kJoin);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(words_of(*prepared), (std::vector<std::string>{"it", "costs", "\\$5", "today"}));
}

// Each construct of a text holding a blank is written again as joining
// lines writes it: emphasis has its blanks collapsed outside the groups it
// keeps whole, a link is normalised, a code span is copied.
TEST(ConstructsWrittenAsTheyStand, AsJoiningLinesWritesThem) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"*x {a\tb}*", true},       // a brace group keeps its TAB
        {"_< {_:_l\t}_", false},    // opened inside the group, it does not
        {"*0 [[\t]()]*", false},    // the link inside is normalised
        {"see `a\t b` here", true}, // a code span is copied
        {"[a  b] and more", true},  // bracketed text without a destination
    };
    for (const auto& [text, expected] : cases) {
        const ProtectedSpans spans = find_protected_spans(text, {});
        std::vector<std::size_t> all;
        for (std::size_t index = 0; index < spans.spans.size(); ++index) {
            all.push_back(index);
        }
        ASSERT_FALSE(all.empty()) << text;
        EXPECT_EQ(constructs_written_as_they_stand(text, spans, all), expected) << text;
    }
}

// The word-at-a-time scan must answer as a byte-by-byte one does, for
// blanks on either side of an eight-byte boundary, beside control bytes and
// after multi-byte characters.
TEST(HoldsKeptBlank, AnswersAsTheByteTest) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", false},
        {"one two three four five six", false},
        {"one two  three", true},
        {"1234567  x", true},      // a pair across the first boundary
        {"123456 7 x 9 y", false}, // single spaces around it
        {"12345678 ", false},
        {"1234567 ", false},
        {"a\tb", true},
        {"abcdefgh\f", true},
        {"ab\ncd efgh ijkl", false}, // a line break is no kept blank
        {"\xc3\xa9t\xc3\xa9 \xc3\xa9t\xc3\xa9  x", true},
        {"\xe2\x80\x83\xe2\x80\x83 x", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(holds_kept_blank(text), expected) << text;
    }
    // Every placement of two spaces, and of a TAB, in a longer text.
    const std::string base = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (std::size_t at = 0; at + 2 <= base.size(); ++at) {
        std::string pair = base;
        pair[at] = ' ';
        pair[at + 1] = ' ';
        EXPECT_TRUE(holds_kept_blank(pair)) << at;
        std::string apart = base;
        apart[at] = ' ';
        EXPECT_FALSE(holds_kept_blank(apart)) << at;
        apart[at] = '\t';
        EXPECT_TRUE(holds_kept_blank(apart)) << at;
    }
}

} // namespace
} // namespace core_wrap_paragraph_prep_test
} // namespace tovrin

#include "core/wrap/line_fill.h"
#include "support/internal_error_matchers.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_line_fill_test {
namespace {

// The words of a text split at spaces, as preparation would cut plain prose.
std::vector<WrapWord> words_of(std::string_view text) {
    std::vector<WrapWord> words;
    std::size_t p = 0;
    while (p < text.size()) {
        if (text[p] == ' ') {
            ++p;
            continue;
        }
        const std::size_t start = p;
        while (p < text.size() && text[p] != ' ') {
            ++p;
        }
        std::size_t width = 0;
        for (std::size_t i = start; i < p; ++i) {
            width += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        }
        words.push_back(WrapWord{new_span(start, p), width});
    }
    return words;
}

// One paragraph being filled, with its lines read back as text.
struct Fill {
    std::string text;
    std::vector<WrapWord> words;
    std::vector<ByteRange> no_split;
    std::vector<WrappedLine> lines;
    std::vector<TextFragment> fragments;
    LineFiller filler;

    explicit Fill(std::string text_, bool guard = true, std::vector<ByteRange> no_split_ = {})
        : text(std::move(text_)), words(words_of(text)), no_split(std::move(no_split_)),
          filler(lines, fragments, text, no_split, "", "", guard) {}

    FillRun run() const { return FillRun{text, words}; }
    FillRun run(std::size_t from, std::size_t to) const {
        return FillRun{text, std::span<const WrapWord>(words).subspan(from, to - from)};
    }

    bool fill(std::uint64_t first, std::uint64_t continuation, std::string_view suffix = {}) {
        return fill_lines(filler, run(), first, continuation, suffix);
    }

    // Each line as the renderer would join it: its fragments with single
    // spaces, then its hard break.
    std::vector<std::string> rendered() const {
        std::vector<std::string> out;
        for (const WrappedLine& line : lines) {
            std::string joined;
            for (std::uint64_t i = line.first_fragment; i < line.end_fragment; ++i) {
                if (i > line.first_fragment) {
                    joined += ' ';
                }
                joined += fragments[i].text(text);
            }
            joined += hard_break_text(line.hard_break);
            out.push_back(joined);
        }
        return out;
    }
};

using Lines = std::vector<std::string>;

struct FillCase {
    std::string text;
    std::uint64_t first;
    std::uint64_t continuation;
    Lines expected;
};

void expect_filled(const FillCase& c, Fill& fill) {
    ASSERT_TRUE(fill.fill(c.first, c.continuation)) << c.text;
    EXPECT_EQ(fill.rendered(), c.expected) << c.text;
}

TEST(FillLines, FillsGreedilyAgainstBothLimits) {
    const FillCase cases[] = {
        // A word that makes the line exactly as wide as the limit stays on it.
        {"abcd efghi", 10, 10, {"abcd efghi"}},
        {"abcd efghi j", 10, 10, {"abcd efghi", "j"}},
        // A word wider than the limit stands alone between its neighbours.
        {"ab cdefghijklmn xy", 10, 10, {"ab", "cdefghijklmn", "xy"}},
        {"cdefghijklmn xy", 10, 10, {"cdefghijklmn", "xy"}},
        // The first line has its own, narrower limit.
        {"aa bb cc dd ee ff gg", 6, 10, {"aa bb", "cc dd ee", "ff gg"}},
        // Widths count characters, not bytes.
        {"\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9 x",
         6,
         6,
         {"\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9", "x"}},
        {"one", 1, 1, {"one"}},
    };
    for (const FillCase& c : cases) {
        Fill fill(c.text);
        expect_filled(c, fill);
    }
}

TEST(FillLines, MovesWordsSoThatNoContinuationLineStartsABlock) {
    const FillCase cases[] = {
        {"aaa bbb - ccc ddd eee", 8, 12, {"aaa", "bbb - ccc", "ddd eee"}},
        {"aaa bbb 1. ccc", 8, 12, {"aaa", "bbb 1. ccc"}},
        {"aaa bbb > ccc", 8, 12, {"aaa", "bbb > ccc"}},
        {"aaa bbb ## ccc", 7, 12, {"aaa", "bbb ## ccc"}},
        // "iv." starts a list only once the next word joins its line.
        {"aa bb iv. cc", 5, 12, {"aa", "bb iv. cc"}},
        // Two words move when one is not enough.
        {"ww xx - - y", 7, 12, {"ww", "xx - - y"}},
        // A line opening with bold text stays as it is however it goes on;
        // one opening a rule of stars does not.
        {"aa **doc**: - b * c", 3, 20, {"aa", "**doc**: - b * c"}},
        {"aa bb * * *", 6, 12, {"aa", "bb * * *"}},
    };
    for (const FillCase& c : cases) {
        Fill fill(c.text);
        expect_filled(c, fill);
        ASSERT_FALSE(fill.lines.empty()) << c.text;
        for (std::size_t i = 1; i < fill.lines.size(); ++i) {
            EXPECT_TRUE(fill.lines[i].guard_accepted) << c.text;
        }
        EXPECT_FALSE(fill.lines[0].guard_accepted) << c.text;
    }
}

TEST(FillLines, FailsWhenNoWordCanMoveBeforeABlockStart) {
    struct Case {
        std::string text;
        std::uint64_t first;
        std::uint64_t continuation;
    };
    const Case cases[] = {
        // The line before has a single word.
        {"aaaaaaa - ccc", 8, 8},
        // Moving the word would overflow the continuation limit.
        {"aa bbbbbb - c", 9, 4},
        // The last line of the run starts a block and nothing comes after it.
        {"aaaa > b", 4, 4},
    };
    for (const Case& c : cases) {
        Fill fill(c.text);
        EXPECT_FALSE(fill.fill(c.first, c.continuation)) << c.text;
    }
}

// Inside a list or quote, where a failed fill leaves the whole container as
// read, the words that would start a line like a block go up to the line
// before when none can come down, and that line stands over its limit.
TEST(FillLines, LiftsBlockStartsWhereFailingCostsTheContainer) {
    const FillCase cases[] = {
        {"aaaaaaa - ccc", 8, 8, {"aaaaaaa -", "ccc"}},
        {"aa bbbbbb - c", 9, 4, {"aa bbbbbb -", "c"}},
        {"aaaa > b", 4, 4, {"aaaa >", "b"}},
        // Two words go up where one alone still starts a block.
        {"aaaaaaa - 1. ccc", 8, 8, {"aaaaaaa - 1.", "ccc"}},
        {"aaaa 1.", 4, 4, {"aaaa 1."}},
        // A word that can come down still does.
        {"aaa bbb - ccc ddd eee", 8, 12, {"aaa", "bbb - ccc", "ddd eee"}},
    };
    for (const FillCase& c : cases) {
        Fill fill(c.text);
        fill.filler.lift_block_starts = true;
        expect_filled(c, fill);
    }
}

TEST(FillLines, NoLineEndsInAnUnescapedBackslash) {
    // Read back, a backslash at a line end would be a hard break: its word
    // goes to the next line with the word after it. Escaped ones may stay.
    const FillCase cases[] = {
        {"open the folder C:\\ and then the rest",
         20,
         20,
         {"open the folder", "C:\\ and then the", "rest"}},
        {"open the folder C:\\\\ and then", 20, 20, {"open the folder C:\\\\", "and then"}},
        {"open the folder C:\\\\\\ and then", 21, 21, {"open the folder", "C:\\\\\\ and then"}},
    };
    for (const FillCase& c : cases) {
        Fill fill(c.text);
        expect_filled(c, fill);
    }
    // Alone on its line, the word cannot move: the paragraph stays as read.
    for (const std::string_view text : {"a C:\\ bbbbbbbbbbbb", "aaaa C:\\"}) {
        Fill fill{std::string(text)};
        EXPECT_FALSE(fill.fill(4, 4)) << text;
    }
}

TEST(FillLines, TheHardBreakCountsInTheBlockStartTest) {
    // "1." at a line start opens a list alone (an empty item) and with a
    // hard break after it; glued to a backslash it would not, but each line
    // is judged as it fills, before the suffix is known, so that is refused
    // too. A word that is no marker fills.
    for (const std::string_view suffix : {" \\", "\\", ""}) {
        Fill fill("aaaa 1.");
        EXPECT_FALSE(fill.fill(4, 4, suffix)) << suffix;
    }
    Fill fill("aaaa 1.x");
    ASSERT_TRUE(fill.fill(4, 4, " \\"));
    EXPECT_EQ(fill.rendered(), Lines({"aaaa", "1.x \\"}));
}

TEST(FillLines, FirstLineOfASegmentIsNeverRefused) {
    Fill fill("- aaa bbb");
    ASSERT_TRUE(fill.fill(80, 80));
    EXPECT_EQ(fill.rendered(), Lines({"- aaa bbb"}));
}

TEST(FillLines, TheGuardJudgesALaterRunsFirstLine) {
    // Line count carries over the runs of one segment: the second run's
    // first line is a continuation line of the paragraph.
    Fill fill("aaa bbb - ccc");
    ASSERT_TRUE(fill_lines(fill.filler, fill.run(0, 2), 80, 80, "\\"));
    EXPECT_FALSE(fill_lines(fill.filler, fill.run(2, 4), 80, 80, {}));

    Fill moved("aaa bbb - ccc");
    ASSERT_TRUE(fill_lines(moved.filler, moved.run(0, 1), 80, 80, {}));
    ASSERT_TRUE(fill_lines(moved.filler, moved.run(1, 4), 80, 80, " \\"));
    EXPECT_EQ(moved.rendered(), Lines({"aaa", "bbb - ccc \\"}));
    EXPECT_EQ(moved.lines[1].hard_break, HardBreakKind::SpaceBackslash);
    EXPECT_FALSE(moved.lines[1].guard_accepted);
}

TEST(FillLines, AnEmptyRunPushesNothing) {
    Fill fill("");
    EXPECT_TRUE(fill.fill(10, 10, "\\"));
    EXPECT_TRUE(fill.lines.empty());
    EXPECT_TRUE(fill.fragments.empty());
}

TEST(FillLines, SplitsAnOverLongLinkAndContinuesAfterIt) {
    Fill fill("see [text](https://example.com/a/very/long/path) and more");
    ASSERT_TRUE(fill.fill(20, 20));
    EXPECT_EQ(fill.rendered(),
              Lines({"see [text](", "  https://example.com/a/very/long/path", ") and more"}));
}

TEST(FillLines, NeverSplitsAWordInANoSplitRange) {
    const std::string text = "see [text](https://example.com/a/very/long/path) and";
    Fill fill(text, true, {ByteRange{4, text.find(" and")}});
    ASSERT_TRUE(fill.fill(20, 20));
    EXPECT_EQ(fill.rendered(),
              Lines({"see", "[text](https://example.com/a/very/long/path)", "and"}));
}

TEST(FillLines, NeverSplitsALinkWhenLinksAreNotNormalised) {
    Fill fill("see [text](https://example.com/a/very/long/path) and");
    fill.filler.split_long_links = false;
    ASSERT_TRUE(fill.fill(20, 20));
    EXPECT_EQ(fill.rendered(),
              Lines({"see", "[text](https://example.com/a/very/long/path)", "and"}));
}

TEST(FillLines, AdjacentWordsShareOneFragment) {
    Fill fill("alpha beta  gamma");
    ASSERT_TRUE(fill.fill(80, 80));
    ASSERT_EQ(fill.lines.size(), 1u);
    ASSERT_EQ(fill.fragments.size(), 2u);
    EXPECT_EQ(fill.fragments[0].text(fill.text), "alpha beta");
    EXPECT_EQ(fill.fragments[1].text(fill.text), "gamma");

    // A split piece is owned and never merges with the word beside it.
    Fill split("x [t](https://example.com/long/long/path) y");
    ASSERT_TRUE(split.fill(12, 12));
    ASSERT_EQ(split.rendered().back(), ") y");
    const WrappedLine& last = split.lines.back();
    ASSERT_EQ(last.end_fragment - last.first_fragment, 2u);
    EXPECT_TRUE(split.fragments[last.first_fragment].is_owned());
    EXPECT_FALSE(split.fragments[last.first_fragment + 1].is_owned());
}

TEST(PushLine, PutsARunOnOneLineAndGuardsLaterLines) {
    Fill fill("Go. - Yes");
    ASSERT_TRUE(push_line(fill.filler, fill.run(0, 1), {}));
    EXPECT_FALSE(push_line(fill.filler, fill.run(1, 3), {}));
    EXPECT_EQ(fill.lines.size(), 1u);

    Fill unguarded("Go. - Yes", false);
    ASSERT_TRUE(push_line(unguarded.filler, unguarded.run(0, 1), {}));
    ASSERT_TRUE(push_line(unguarded.filler, unguarded.run(1, 3), "\\"));
    EXPECT_EQ(unguarded.rendered(), Lines({"Go.", "- Yes\\"}));
    EXPECT_FALSE(unguarded.lines[1].guard_accepted);
}

TEST(PushLineGuarded, RefusesALineBreakInsideAWordThatStartsABlock) {
    // A code span that holds a line break is one word; what follows the
    // break is written at the start of a line too.
    Fill fill("x `a\n- b` y");
    fill.words = {WrapWord{new_span(0, 1), 1}, WrapWord{new_span(2, 9), 7},
                  WrapWord{new_span(10, 11), 1}};
    EXPECT_FALSE(fill.fill(80, 80));

    Fill unguarded("x `a\n- b` y", false);
    unguarded.words = fill.words;
    EXPECT_TRUE(unguarded.fill(80, 80));
}

TEST(PushLineGuarded, OnlyTheThreeHardBreakTextsAreSuffixes) {
    Fill fill("a");
    EXPECT_INTERNAL_ERROR(push_line(fill.filler, fill.run(), "x"),
                          "internal error: entered unreachable code: planned hard break");
}

TEST(AvoidMarkerLineStart, KeepsAtLeastOneWordOnThePendingLine) {
    const Fill fill("");
    FillState state;
    state.continuation_limit = 80;
    FillLine pending;
    FillWord a;
    a.borrowed = "a";
    a.width = 1;
    push_words(pending, std::span<const FillWord>(&a, 1));
    state.pending = pending;
    FillWord dash;
    dash.borrowed = "-";
    dash.width = 1;
    FillWord b;
    b.borrowed = "b";
    b.width = 1;
    const FillWord current[] = {dash, b};
    push_words(state.current, current);
    EXPECT_EQ(state.current.width, 3u);
    EXPECT_FALSE(avoid_marker_line_start(state, fill.filler));

    push_words(*state.pending, std::span<const FillWord>(&b, 1));
    EXPECT_EQ(state.pending->width, 3u);
    ASSERT_TRUE(avoid_marker_line_start(state, fill.filler));
    EXPECT_EQ(state.pending->words.size(), 1u);
    EXPECT_EQ(state.pending->width, 1u);
    EXPECT_EQ(state.current.words.size(), 3u);
    EXPECT_EQ(state.current.width, 5u);
}

} // namespace
} // namespace core_wrap_line_fill_test
} // namespace tovrin

// Paragraph segment preparation: the behaviour chosen per mode and flags, the
// cutting into chunks at hard and kept line breaks (never inside a code
// span), the joined text with its markers and line endings, the break list,
// the fragment of the written text, and the span cache kept in the segment.
#include "core/wrap/protected_spans.h"
#include "core/wrap/segment_prep.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_segment_prep_test {
namespace {

FormatOptions options_for(WrapKind kind) {
    FormatOptions options;
    options.wrap = WrapMode{kind, 72};
    return options;
}

PlanSegment paragraph_segment(std::string_view block, std::string_view text, bool keep_line_breaks,
                              bool plain) {
    WrapPlan plan = new_paragraph_plan(block, text, "", "", "", !plain, keep_line_breaks, plain);
    return std::move(plan.segments[0]);
}

TEST(SegmentPrep, BehaviourByModeAndFlags) {
    const std::string_view text = "a";
    const PlanSegment plain = paragraph_segment(text, text, false, true);
    const PlanSegment kept = paragraph_segment(text, text, true, false);
    const PlanSegment joined = paragraph_segment(text, text, false, false);
    const WrapMode none{WrapKind::None, 0};
    EXPECT_EQ(segment_wrap_behaviour(plain, none), WrapBehaviour::CopyLines);
    EXPECT_EQ(segment_wrap_behaviour(kept, none), WrapBehaviour::KeepLineBreaks);
    EXPECT_EQ(segment_wrap_behaviour(joined, none), WrapBehaviour::JoinLines);
    for (const WrapKind kind :
         {WrapKind::Paragraph, WrapKind::Sentence, WrapKind::Column, WrapKind::SentenceColumn}) {
        EXPECT_EQ(segment_wrap_behaviour(plain, WrapMode{kind, 9}), WrapBehaviour::JoinLines);
        EXPECT_EQ(segment_wrap_behaviour(kept, WrapMode{kind, 9}), WrapBehaviour::JoinLines);
    }
}

TEST(SegmentPrep, Chunks) {
    using K = HardBreakKind;
    const struct {
        std::string_view name;
        std::string_view text;
        WrapBehaviour behaviour;
        std::vector<ParagraphChunk> chunks;
    } cases[] = {
        {"two spaces",
         "alpha  \nbeta",
         WrapBehaviour::JoinLines,
         {{0, 5, K::SpaceBackslash, "\n"}, {8, 12, K::None, ""}}},
        {"backslash, CRLF",
         "a\\\r\nb",
         WrapBehaviour::JoinLines,
         {{0, 1, K::Backslash, "\r\n"}, {4, 5, K::None, ""}}},
        {"last line ends a chunk",
         "a\\\nb\\",
         WrapBehaviour::JoinLines,
         {{0, 1, K::Backslash, "\n"}, {3, 4, K::Backslash, ""}}},
        {"no hard break", "a\nb", WrapBehaviour::JoinLines, {}},
        {"trailing spaces end the text", "a\nb  ", WrapBehaviour::JoinLines, {}},
        {"trailing spaces before the last break",
         "a  \nb  \n",
         WrapBehaviour::JoinLines,
         {{0, 1, K::SpaceBackslash, "\n"}, {4, 8, K::None, ""}}},
        {"kept, trailing spaces end the text",
         "a\nb  ",
         WrapBehaviour::KeepLineBreaks,
         {{0, 1, K::None, "\n"}, {2, 5, K::None, ""}}},
        {"copy never cuts", "a  \nb", WrapBehaviour::CopyLines, {}},
        {"kept breaks",
         "one \t\ntwo\rthree",
         WrapBehaviour::KeepLineBreaks,
         {{0, 3, K::None, "\n"}, {6, 9, K::None, "\r"}, {10, 15, K::None, ""}}},
        {"kept, last line with terminator",
         "a\nb\n",
         WrapBehaviour::KeepLineBreaks,
         {{0, 1, K::None, "\n"}, {2, 3, K::None, "\n"}}},
        {"inside a code span", "a `b\\\nc` d", WrapBehaviour::JoinLines, {}},
        {"code span ends the line",
         "a `b`\\\nc",
         WrapBehaviour::JoinLines,
         {{0, 5, K::Backslash, "\n"}, {7, 8, K::None, ""}}},
        {"a line of only a backslash",
         "a\n\\\nb",
         WrapBehaviour::JoinLines,
         {{0, 2, K::Backslash, "\n"}, {4, 5, K::None, ""}}},
        {"escaped backslash", "a\\\\\nb", WrapBehaviour::JoinLines, {}},
    };
    for (const auto& c : cases) {
        const ProtectedSpans spans = find_protected_spans(c.text, {});
        EXPECT_EQ(cut_paragraph_chunks(c.text, spans.spans, c.behaviour), c.chunks) << c.name;
    }
}

// In a document pandoc reads, a line that ends in one of its abbreviations
// keeps its line break: joined, the break would be a non-breaking space.
TEST(SegmentPrep, ChunksAtLinesEndingInPandocAbbreviations) {
    using K = HardBreakKind;
    const struct {
        std::string_view name;
        std::string_view text;
        std::vector<ParagraphChunk> chunks;
    } cases[] = {
        {"e.g. ends a line", "see e.g.\nthis", {{0, 8, K::None, "\n"}, {9, 13, K::None, ""}}},
        {"trailing blanks after it",
         "(cf. \t\r\nx",
         {{0, 4, K::None, "\r\n"}, {8, 9, K::None, ""}}},
        {"with a hard break",
         "Dr.\na  \nb",
         {{0, 3, K::None, "\n"}, {4, 5, K::SpaceBackslash, "\n"}, {8, 9, K::None, ""}}},
        {"the last line", "a\nsee e.g.", {}},
        {"not one of them", "etc.\nx E.g.\ny xe.g.\nz", {}},
        {"inside a code span", "a `e.g.\nb` c", {}},
    };
    for (const auto& c : cases) {
        const ProtectedSpans spans = find_protected_spans(c.text, {});
        EXPECT_EQ(cut_paragraph_chunks(c.text, spans.spans, WrapBehaviour::JoinLines, true),
                  c.chunks)
            << c.name;
        EXPECT_TRUE(cut_paragraph_chunks(c.text, spans.spans, WrapBehaviour::JoinLines).empty() ||
                    c.text.find("  ") != std::string_view::npos)
            << c.name;
    }
}

struct Prepared {
    std::string text;
    std::vector<ParagraphBreak> breaks;
    std::size_t words = 0;
};

std::optional<Prepared> prepare(std::string_view text, WrapKind kind, bool keep_line_breaks = false,
                                bool plain = false) {
    PlanSegment segment = paragraph_segment(text, text, keep_line_breaks, plain);
    std::optional<PreparedSegment> prepared =
        prepare_paragraph_segment(segment, text, text, options_for(kind), {});
    if (!prepared) {
        return std::nullopt;
    }
    EXPECT_EQ(prepared->text.text(text), prepared->paragraph.text);
    return Prepared{prepared->paragraph.text, prepared->paragraph.breaks,
                    prepared->paragraph.words.size()};
}

TEST(SegmentPrep, JoinedTextAndBreaks) {
    using K = HardBreakKind;
    const struct {
        std::string_view name;
        std::string_view text;
        WrapKind kind;
        bool keep_line_breaks;
        bool plain;
        std::optional<std::string_view> prepared;
        std::vector<ParagraphBreak> breaks;
    } cases[] = {
        {"column, hard break",
         "alpha  \nbeta",
         WrapKind::Column,
         false,
         false,
         "alpha \\\nbeta",
         {{1, K::SpaceBackslash}, {2, K::None}}},
        {"paragraph keeps the hard break",
         "alpha  \nbeta",
         WrapKind::Paragraph,
         false,
         false,
         "alpha \\\nbeta",
         {}},
        {"none, kept breaks",
         "one  two \t\nthree\r\nfour",
         WrapKind::None,
         true,
         false,
         "one two\nthree\r\nfour",
         {}},
        {"none, plain copies",
         "one  two \t\nthree",
         WrapKind::None,
         false,
         true,
         "one  two\nthree",
         {}},
        {"column, whole", "a b\nc", WrapKind::Column, false, false, "a b c", {{3, K::None}}},
        {"trailing backslash",
         "a\\\nb\\",
         WrapKind::Sentence,
         false,
         false,
         "a\\\nb\\",
         {{1, K::Backslash}, {2, K::Backslash}}},
        {"code span over a break",
         "a `b\\\nc` d",
         WrapKind::Column,
         false,
         false,
         "a `b\\\nc` d",
         {{3, K::None}}},
        // Each chunk is cut alone: "b*" closes nothing there, so it keeps "c"
        // with it rather than end a line where pandoc might open emphasis.
        {"emphasis across a hard break",
         "*a  \nb* c",
         WrapKind::Column,
         false,
         false,
         "*a \\\nb* c",
         {{1, K::SpaceBackslash}, {2, K::None}}},
        {"a line of only a backslash",
         "a\n\\\nb",
         WrapKind::Column,
         false,
         false,
         "a\\\nb",
         {{1, K::Backslash}, {2, K::None}}},
        {"a line of only a backslash, paragraph",
         "a\n\\\nb",
         WrapKind::Paragraph,
         false,
         false,
         "a\\\nb",
         {}},
        // A hard break with no word before it has no line to end.
        {"a paragraph opened by a hard break",
         "\\\nb",
         WrapKind::Column,
         false,
         false,
         std::nullopt,
         {}},
        {"two hard breaks in a row",
         "a\\\n\\\nb",
         WrapKind::Column,
         false,
         false,
         std::nullopt,
         {}},
        {"two hard breaks in a row, paragraph",
         "a\\\n\\\nb",
         WrapKind::Paragraph,
         false,
         false,
         "a\\\n\\\nb",
         {}},
        {"escaped backslash joins the lines",
         "a\\\\\nb",
         WrapKind::Column,
         false,
         false,
         "a\\\\ b",
         {{2, K::None}}},
        {"escaped backslash, kept breaks", "a\\\\\nb", WrapKind::None, true, false, "a\\\\\nb", {}},
        {"lone backtick", "a ` b", WrapKind::Column, false, false, std::nullopt, {}},
        {"lone backtick in a chunk", "a\\\n` b", WrapKind::Column, false, false, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        const std::optional<Prepared> prepared =
            prepare(c.text, c.kind, c.keep_line_breaks, c.plain);
        if (!c.prepared) {
            EXPECT_FALSE(prepared.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(prepared.has_value()) << c.name;
        EXPECT_EQ(prepared->text, *c.prepared) << c.name;
        EXPECT_EQ(prepared->breaks, c.breaks) << c.name;
    }
}

TEST(SegmentPrep, TellsWhetherLinksWereNormalised) {
    const struct {
        std::string_view text;
        bool links_normalisable;
    } cases[] = {
        {"see [a](http://x.y/z) x", true},
        {"see [a](http://x.y/z) x <?php", false},
        // Cut at a hard break: one chunk that cannot normalise is enough.
        {"see [a](http://x.y/z)\
x <?php",
         false},
        {"see [a](http://x.y/z)\
x",
         true},
    };
    for (const auto& c : cases) {
        PlanSegment segment = paragraph_segment(c.text, c.text, false, false);
        const std::optional<PreparedSegment> prepared =
            prepare_paragraph_segment(segment, c.text, c.text, options_for(WrapKind::Column), {});
        ASSERT_TRUE(prepared.has_value()) << c.text;
        EXPECT_EQ(prepared->paragraph.links_normalisable, c.links_normalisable) << c.text;
    }
}

TEST(SegmentPrep, CanonicalEmphasisKeepsTheWordsTheNextRunCuts) {
    // Read with "_", the runs from "d_________" to the end are one construct
    // and, once a hard break cuts the paragraph into chunks, one word,
    // though it holds a space. Written "*", the inner pair ends that
    // construct, and the next run would break the line at the space: such a
    // paragraph is not prepared and stays as read. Plain canonical emphasis
    // still is.
    const struct {
        std::string_view text;
        const char* written; // a piece of the prepared text, or null
    } cases[] = {
        {"x  \nd_________\"_____z_____ \\_______", nullptr},
        {"d_________\"_____z_____ \\_______", "\"*****z*****"},
        // Read with "_", the unpaired "__" makes every later "_" run loose,
        // and a word ending in one holds the next word; written "*", the
        // "****" closes a pair and the next run may break after it.
        {"_f_\"__e_\"____t____ \"_\\", nullptr},
        {"some _emphasis_ and [a link](x) and `a  b` and __strong__", "*emphasis*"},
        {"x  \nsome _emphasis_ and __strong__", "**strong**"},
    };
    FormatOptions options = options_for(WrapKind::SentenceColumn);
    options.wrap.width = 30;
    options.canonical = true;
    for (const auto& c : cases) {
        PlanSegment segment = paragraph_segment(c.text, c.text, false, false);
        const std::optional<PreparedSegment> prepared =
            prepare_paragraph_segment(segment, c.text, c.text, options, {});
        ASSERT_EQ(prepared.has_value(), c.written != nullptr) << c.text;
        if (prepared) {
            EXPECT_NE(prepared->paragraph.text.find(c.written), std::string::npos) << c.text;
        }
    }
}

TEST(SegmentPrep, WordsAndNoSplitRangesShiftIntoTheJoinedText) {
    const std::string_view text = "x  \nsee `a  b` end";
    PlanSegment segment = paragraph_segment(text, text, false, false);
    const std::optional<PreparedSegment> prepared =
        prepare_paragraph_segment(segment, text, text, options_for(WrapKind::Column), {});
    ASSERT_TRUE(prepared.has_value());
    const PreparedParagraph& paragraph = prepared->paragraph;
    EXPECT_EQ(paragraph.text, "x \\\nsee `a  b` end");
    std::vector<std::string_view> words;
    for (const WrapWord& word : paragraph.words) {
        words.push_back(span_text(paragraph.text, word.span));
    }
    EXPECT_EQ(words, (std::vector<std::string_view>{"x", "see", "`a  b`", "end"}));
    ASSERT_EQ(paragraph.no_split.size(), 1u);
    EXPECT_EQ(paragraph.text.substr(paragraph.no_split[0].start,
                                    paragraph.no_split[0].end - paragraph.no_split[0].start),
              "`a  b`");
}

TEST(SegmentPrep, TextFragmentPointsIntoTheBlockWhenItCan) {
    // Unchanged text: the segment's own fragment, a span of the block text.
    const std::string_view block = "> one two";
    PlanSegment segment = paragraph_segment(block, block.substr(2), false, false);
    std::optional<PreparedSegment> prepared = prepare_paragraph_segment(
        segment, block.substr(2), block, options_for(WrapKind::Column), {});
    ASSERT_TRUE(prepared.has_value());
    EXPECT_FALSE(prepared->text.is_owned());
    EXPECT_EQ(prepared->text.span(), segment.text.span());
    // Changed text: an owned copy.
    const std::string_view spaced = "one   two";
    PlanSegment changed = paragraph_segment(spaced, spaced, false, false);
    prepared =
        prepare_paragraph_segment(changed, spaced, spaced, options_for(WrapKind::Column), {});
    ASSERT_TRUE(prepared.has_value());
    EXPECT_TRUE(prepared->text.is_owned());
    EXPECT_EQ(prepared->text.text(spaced), "one two");
}

TEST(SegmentPrep, SpansAreScannedOnce) {
    const std::string_view text = "a `b` c";
    PlanSegment segment = paragraph_segment(text, text, false, false);
    EXPECT_EQ(segment.protected_spans.status, ProtectedSpansStatus::NotFilled);
    ASSERT_TRUE(prepare_paragraph_segment(segment, text, text, options_for(WrapKind::Column), {})
                    .has_value());
    EXPECT_EQ(segment.protected_spans.status, ProtectedSpansStatus::Computed);
    EXPECT_EQ(segment.protected_spans.spans.size(), 1u);
    // The cache is what the next run reads: marked as unwrappable, the same
    // segment now gives nothing.
    segment.protected_spans.status = ProtectedSpansStatus::CannotWrap;
    EXPECT_FALSE(prepare_paragraph_segment(segment, text, text, options_for(WrapKind::Column), {})
                     .has_value());
}

} // namespace
} // namespace core_wrap_segment_prep_test
} // namespace tovrin

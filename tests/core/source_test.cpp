/*
 * Pins down how a text is split into line records and how byte positions in it are stored, cut out
 * and turned into lines and columns. Offsets passed in are zero-based bytes, while a stored span
 * keeps its start one-based. Reading a whole text with source_from_text is the reference: a
 * SourceLinesBuilder fed line by line has to end in the same result. A fragment that is not owned
 * holds just a span, so reading its text needs the source string again. Ranges, offsets and line
 * indexes that cannot be honoured must raise an internal error, not be clamped.
 */
#include "core/ascii.h"
#include "core/source.h"
#include "support/internal_error_matchers.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_source_test {
namespace {

// Just the start is shifted: zero-based bytes 3 to 7 (end exclusive) become {4, 7}, whose length
// is 7 - 4 + 1 = 4. The shift leaves start 0 free to mean "no span", so an empty span at offset 0
// is {1, 0} and still counts as present.
TEST(Span, StoresTheStartOneBased) {
    EXPECT_EQ(new_span(0, 0), (Span{1, 0}));
    EXPECT_EQ(new_span(3, 7), (Span{4, 7}));
    EXPECT_EQ(new_span(3, 7).length(), 4u);
    EXPECT_FALSE(Span{}.present());
    EXPECT_TRUE(new_span(0, 0).present());
    // The greatest end is one below the 32-bit maximum, so that an empty span there can still
    // store its start plus one, 4294967295, without wrapping to 0 and reading as absent.
    EXPECT_EQ(new_span(kMaxSpanEnd, kMaxSpanEnd).end, 4294967294u);
}

// The limit holds for an empty range too, not just for a long one. span_with_start takes a
// zero-based start and keeps the end, so moving {1, 4} to 2 gives {3, 4}, and moving it to 5 would
// pass the end.
TEST(Span, RefusesRangesItCannotHold) {
    EXPECT_INTERNAL_ERROR(new_span(5, 4), "source span start must not exceed end");
    EXPECT_INTERNAL_ERROR(new_span(0, 4294967295ULL), "source span exceeds u32::MAX bytes");
    EXPECT_INTERNAL_ERROR(new_span(4294967295ULL, 4294967295ULL),
                          "source span exceeds u32::MAX bytes");
    EXPECT_INTERNAL_ERROR(span_with_start(new_span(0, 4), 5),
                          "source span start must not exceed end");
    EXPECT_EQ(span_with_start(new_span(0, 4), 2), (Span{3, 4}));
}

// The bytes are a at 0, the two-byte character at 1 and 2, and z at 3. The refused ranges are, in
// order, reversed, past the size of 4, starting inside the character and ending inside it.
TEST(Slicing, ChecksOrderBoundsAndCharacterBoundaries) {
    const std::string text = "a\xC3\xA9z";
    EXPECT_EQ(range_text(text, 1, 3), "\xC3\xA9");
    EXPECT_EQ(text_range_slice(0, 1, text), "a");
    EXPECT_EQ(span_text(text, new_span(3, 4)), "z");
    EXPECT_INTERNAL_ERROR_ANY(range_text(text, 3, 1));
    EXPECT_INTERNAL_ERROR_ANY(range_text(text, 0, 5));
    EXPECT_INTERNAL_ERROR_ANY(range_text(text, 2, 3));
    EXPECT_INTERNAL_ERROR_ANY(range_text(text, 0, 2));
}

// contents and styles run in parallel, one entry per expected line; a last line without a
// terminator has the style None.
struct LineTableCase {
    std::string text;
    std::vector<std::string> contents;
    std::vector<NewlineStyle> styles;
    NewlineStyle dominant;
};

// A final break opens no further empty line, and a CR directly before an LF is one Crlf. The
// dominant style is the most frequent one, with None lines not counted. Where a lone CR ties with
// another style the other wins: "a\rb\n" gives Lf, yet two CRs against one CRLF give Cr.
TEST(SourceFromText, BuildsTheLineTableAndDominantStyle) {
    using enum NewlineStyle;
    const LineTableCase cases[] = {
        {"", {}, {}, None},
        {"a", {"a"}, {None}, None},
        {"a\n", {"a"}, {Lf}, Lf},
        {"a\n\n", {"a", ""}, {Lf, Lf}, Lf},
        {"\r\r\n", {"", ""}, {Cr, Crlf}, Crlf},
        {"a\rb", {"a", "b"}, {Cr, None}, Cr},
        {"a\nb\nc\r\n", {"a", "b", "c"}, {Lf, Lf, Crlf}, Lf},
        {"a\r\nb\r\nc\n", {"a", "b", "c"}, {Crlf, Crlf, Lf}, Crlf},
        {"a\rb\n", {"a", "b"}, {Cr, Lf}, Lf},
        {"a\r\nb\r", {"a", "b"}, {Crlf, Cr}, Crlf},
        {"a\rb\rc\r\n", {"a", "b", "c"}, {Cr, Cr, Crlf}, Cr},
        {"a\r", {"a"}, {Cr}, Cr},
    };
    for (const LineTableCase& c : cases) {
        const Source source = source_from_text(c.text);
        // Checked fatally, because the loop below indexes contents and styles by the source's own
        // line numbers.
        ASSERT_EQ(source.lines.size(), c.contents.size()) << c.text;
        // Holds the offset where the next line must begin. Each line has to start where the
        // terminator of the one before ended, so the records cover the text without gap or
        // overlap.
        std::size_t start = 0;
        for (std::size_t i = 0; i < source.lines.size(); ++i) {
            const LineRecord& record = source.lines[i];
            EXPECT_EQ(record.line().begin_offset(), start);
            EXPECT_EQ(record.content().start, record.line().start);
            EXPECT_EQ(line_content_text(source, i), c.contents[i]);
            EXPECT_EQ(record.style, c.styles[i]);
            start = record.line().end_offset();
        }
        // The last line must reach the end of the text; for the empty text the loop never runs and
        // 0 equals its size.
        EXPECT_EQ(start, c.text.size());
        // Reserved once from the count of line breaks, never grown by doubling.
        EXPECT_EQ(source.lines.capacity(), source.lines.size()) << c.text;
        EXPECT_EQ(source.newline, c.dominant) << c.text;
        EXPECT_FALSE(source.bom.has_value());
    }
}

TEST(SourceFromText, ReservesTheLineTableOnceForLineDenseText) {
    // Nothing but line breaks: one record per break, in a table that was
    // reserved for them, not grown by doubling.
    struct Case {
        std::string text;
        std::size_t lines;
    };
    // 500 pairs are 1000 break bytes but 500 lines, so a reservation that counted CR and LF
    // separately would show up as twice the expected capacity.
    std::string crlf;
    for (int i = 0; i < 500; ++i) {
        crlf += "\r\n";
    }
    const Case cases[] = {
        {std::string(1000, '\n'), 1000}, {std::string(999, '\r'), 999}, {crlf, 500}};
    for (const Case& c : cases) {
        const Source source = source_from_text(c.text);
        EXPECT_EQ(source.lines.size(), c.lines);
        EXPECT_EQ(source.lines.capacity(), c.lines);
        EXPECT_EQ(source.lines.back().line().end_offset(), c.text.size());
    }
}

TEST(SourceFromText, KeepsTheByteOrderMarkInTheFirstLine) {
    const Source source = source_from_text("\xEF\xBB\xBFkey: 1\n");
    // The value is dereferenced next, so the test must stop here when no mark was found.
    ASSERT_TRUE(source.bom.has_value());
    EXPECT_EQ(*source.bom, (ByteRange{0, 3}));
    EXPECT_EQ(source.lines[0].line().begin_offset(), 0u);
    EXPECT_EQ(line_content_text(source, 0), "\xEF\xBB\xBFkey: 1");
    // The mark counts as one character.
    EXPECT_EQ(line_column_at(source, 3).column, 2u);
    // Two of the mark's three bytes are ordinary text, not a mark.
    EXPECT_FALSE(source_from_text("\xEF\xBB").bom.has_value());
}

// Lines appended one by one read back exactly as the joined text does, line
// table, dominant style and byte-order mark included, also where the pieces
// would not split apart as they were given.
TEST(SourceLinesBuilder, ReadsAsTheJoinedText) {
    struct Piece {
        std::string content;
        std::string terminator;
    };
    // Either part of a piece may be empty. The expected lines come from reading the joined text,
    // so their number can differ from the number of pieces: "a" with CR, then an empty line with
    // LF, then "b" with LF are three pieces but two lines.
    const std::vector<std::vector<Piece>> cases = {
        {},
        {{"a", ""}},
        {{"- a", "\n"}, {"", "\n"}, {"  b", "\r\n"}, {"c", "\r"}, {"d", ""}},
        {{"", "\r"}, {"", "\r"}, {"x", "\r\n"}},
        {{"\xEF\xBB\xBFkey", "\n"}},
        // A lone CR before a line that starts with LF reads as one CRLF.
        {{"a", "\r"}, {"", "\n"}, {"b", "\n"}},
        // A line after one with no terminator runs on with it.
        {{"a", ""}, {"b", "\n"}},
        // Nothing at all appended between lines.
        {{"a", "\n"}, {"", ""}, {"b", "\n"}},
        {{"    - a", "\n"}, {"  ", "\n"}, {"      b", "\n"}},
    };
    for (const std::vector<Piece>& pieces : cases) {
        SourceLinesBuilder builder;
        // The same lines given with their leading spaces: the source keeps
        // them per line, unless its lines are not the ones appended.
        SourceLinesBuilder counted;
        std::string joined;
        for (const Piece& piece : pieces) {
            builder.append(piece.content, piece.terminator);
            counted.append(piece.content, piece.terminator, leading_spaces(piece.content));
            joined += piece.content + piece.terminator;
        }
        const Source built = builder.take();
        const Source read = source_from_text(joined);
        // Counts were never given to this builder, so the source must hold none.
        EXPECT_TRUE(built.line_spaces.empty());
        const Source with_spaces = counted.take();
        EXPECT_EQ(with_spaces.text, read.text);
        // Counts are kept for all lines or for none: where pieces merged, the counts given no
        // longer match the lines.
        EXPECT_TRUE(with_spaces.line_spaces.empty() ||
                    with_spaces.line_spaces.size() == read.lines.size())
            << joined;
        // The lookup must give the right number whether or not the counts were kept, so callers
        // need not know which case they have.
        for (std::size_t i = 0; i < read.lines.size(); ++i) {
            EXPECT_EQ(line_leading_spaces(with_spaces, i), leading_spaces(line_content(read, i)))
                << joined;
        }
        EXPECT_EQ(built.text, read.text);
        ASSERT_EQ(built.lines.size(), read.lines.size()) << joined;
        for (std::size_t i = 0; i < read.lines.size(); ++i) {
            EXPECT_EQ(built.lines[i].start, read.lines[i].start) << joined;
            EXPECT_EQ(built.lines[i].content_end, read.lines[i].content_end) << joined;
            EXPECT_EQ(built.lines[i].style, read.lines[i].style) << joined;
        }
        EXPECT_EQ(built.newline, read.newline) << joined;
        EXPECT_EQ(built.bom, read.bom) << joined;
    }
}

// These pieces split exactly as they were given, so here the counts must survive; the comparison
// with the joined text would also accept an empty list.
TEST(SourceLinesBuilder, KeepsLeadingSpacesGivenForEveryLine) {
    SourceLinesBuilder builder;
    builder.append("  - a", "\n", 2);
    builder.append("", "\n", 0);
    builder.append("    b", "", 4);
    const Source source = builder.take();
    EXPECT_EQ(source.line_spaces, (std::vector<std::uint32_t>{2, 0, 4}));
}

// "a\n" has one line, index 0; the final break does not make index 1 valid.
TEST(SourceFromText, RefusesLineIndexesBeyondTheTable) {
    const Source source = source_from_text("a\n");
    EXPECT_INTERNAL_ERROR_ANY(line_content_text(source, 1));
}

// offset is a zero-based byte position, while line and column are one-based and column counts
// characters.
struct PositionCase {
    std::string text;
    std::size_t offset;
    std::uint64_t line;
    std::uint64_t column;
};

TEST(LineColumnAt, GivesOneBasedLinesAndCharacterColumns) {
    const PositionCase cases[] = {
        {"", 0, 1, 1},
        {"a", 0, 1, 1},
        {"a", 1, 1, 2},
        {"a\n", 2, 1, 2}, // the end of a text ending in a break stays on the last line
        {"a\n\n", 2, 2, 1},
        {"ab\r\ncd", 3, 1, 3}, // inside the terminator: just after the content
        {"ab\r\ncd", 4, 2, 1},
        {"ab\r\ncd", 6, 2, 3},
        {"\xE2\x82\xAC"
         "x",
         3, 1, 2}, // after a three-byte character
        {"x\n\xC3\xA9\xC3\xA9y", 6, 2, 3},
    };
    for (const PositionCase& c : cases) {
        const Source source = source_from_text(c.text);
        const LineColumn position = line_column_at(source, c.offset);
        EXPECT_EQ(position.line, c.line) << c.text << " @" << c.offset;
        EXPECT_EQ(position.column, c.column) << c.text << " @" << c.offset;
    }
}

// An offset inside a character is refused, not rounded, so callers must pass a character boundary.
TEST(LineColumnAt, RefusesOffsetsInsideACharacter) {
    const Source source = source_from_text("\xE2\x82\xAC"
                                           "x");
    EXPECT_INTERNAL_ERROR_ANY(line_column_at(source, 1));
}

// The second argument is the end to step back from, and bytes after it play no part: with "x"
// behind the three-byte character, end 3 still gives 0. At 0 there is nothing to step over and the
// result stays 0.
TEST(LastCharacterStart, StepsBackToTheStartOfTheLastCharacter) {
    EXPECT_EQ(last_character_start("", 0), 0u);
    EXPECT_EQ(last_character_start("ab", 2), 1u);
    EXPECT_EQ(last_character_start("a\xC3\xA9", 3), 1u);
    EXPECT_EQ(last_character_start("\xE2\x82\xAC", 3), 0u);
    EXPECT_EQ(last_character_start("\xE2\x82\xAC"
                                   "x",
                                   3),
              0u);
    // The result is a boundary that line_column_at accepts.
    const Source source = source_from_text("x\n\xC3\xA9");
    EXPECT_EQ(line_column_at(source, last_character_start(source.text, 4)).column, 1u);
}

// Only bytes within the span count: 0 to 4 ends in CRLF, but 3 to 4 holds just the LF and gives
// "\n" although a CR stands before it. The fallback is used when the span ends in no terminator,
// as with "gh" or an empty span; a terminator that is there wins over it.
TEST(LineTerminator, ReadsTheEndOfASpan) {
    const std::string text = "ab\r\ncd\ref\ngh";
    EXPECT_EQ(line_terminator_of(text, new_span(0, 4)), "\r\n");
    EXPECT_EQ(line_terminator_of(text, new_span(3, 4)), "\n");
    EXPECT_EQ(line_terminator_of(text, new_span(4, 7)), "\r");
    EXPECT_EQ(line_terminator_of(text, new_span(7, 10)), "\n");
    EXPECT_EQ(line_terminator_of(text, new_span(10, 12)), "");
    EXPECT_EQ(line_terminator_or(text, new_span(10, 12), "\r\n"), "\r\n");
    EXPECT_EQ(line_terminator_or(text, new_span(5, 5), "\n"), "\n");
    EXPECT_EQ(line_terminator_or(text, new_span(0, 4), "\n"), "\r\n");
}

TEST(TextFragment, PointsIntoTheSourceOrOwnsACopy) {
    const std::string source = "hello world";
    const std::string_view view = source;

    const TextFragment inside = text_fragment_of(source, view.substr(6, 5));
    EXPECT_FALSE(inside.is_owned());
    EXPECT_EQ(inside.span(), new_span(6, 11));
    EXPECT_EQ(inside.text(source), "world");

    // A separate buffer with the same bytes as the whole source: equal content is enough for a
    // span, so no copy is made.
    const std::string same_bytes = "hello world";
    const TextFragment whole = text_fragment_of(source, same_bytes);
    EXPECT_FALSE(whole.is_owned());
    EXPECT_EQ(whole.span(), new_span(0, 11));

    const std::string other = "elsewhere";
    const TextFragment copied = text_fragment_of(source, std::string_view(other).substr(0, 4));
    EXPECT_TRUE(copied.is_owned());
    EXPECT_EQ(copied.text(source), "else");
    EXPECT_EQ(copied.length(), 4u);

    // Empty text needs no storage wherever it comes from, and becomes the empty span at offset 0.
    const TextFragment empty = text_fragment_of(source, std::string_view(other).substr(2, 0));
    EXPECT_FALSE(empty.is_owned());
    EXPECT_EQ(empty.span(), (Span{1, 0}));

    // Copies share the owned string.
    const TextFragment again = copied;
    EXPECT_EQ(again.text(source).data(), copied.text(source).data());
}

// Marker prefixes share one longer string each: every fragment must still
// read as exactly its own text, and a text that only looks similar must be
// copied.
TEST(TextFragment, OwnedPrefixesReadAsTheirOwnText) {
    const std::string source = "unrelated";
    const std::string long_spaces(64, ' ');
    const std::string too_long(65, ' ');
    // The runs of 64 and 65 spaces differ by one byte, and "-- " and "- x" begin like a marker
    // without being one. Length is checked besides the text, since a fragment read from a longer
    // shared string must stop at its own size.
    for (const std::string_view text :
         {std::string_view(" "), std::string_view("    "), std::string_view("- "),
          std::string_view("> "), std::string_view("*   "), std::string_view("+"),
          std::string_view(long_spaces), std::string_view(too_long), std::string_view("-- "),
          std::string_view("- x"), std::string_view("1. "), std::string_view("\r\n")}) {
        const TextFragment fragment = TextFragment::owned(text);
        EXPECT_TRUE(fragment.is_owned());
        EXPECT_EQ(fragment.text(source), text);
        EXPECT_EQ(fragment.length(), text.size());
        const TextFragment taken = TextFragment::owned_string(std::string(text));
        EXPECT_EQ(taken.text(source), text);
        EXPECT_EQ(taken.length(), text.size());
    }
}

TEST(TextFragment, TakingAStringKeepsItOrPointsAtTheSource) {
    const std::string source = "hello world";
    // Long enough to live on the heap in the common standard libraries; a short string is stored
    // inside the object, and its address would change on a move even without a copy of the
    // fragment's making.
    const std::string built = "a paragraph joined from several lines";
    std::string moved = built;
    // Taken before the move, since afterwards moved no longer tells where the bytes went.
    const char* const bytes = moved.data();
    const TextFragment kept = text_fragment_taking(source, std::move(moved));
    EXPECT_TRUE(kept.is_owned());
    EXPECT_EQ(kept.text(source), built);
    EXPECT_EQ(kept.text(source).data(), bytes); // the string itself, not a copy

    // Ownership is given up when it is not needed: a string equal to the whole source, or an empty
    // one, becomes a span.
    const TextFragment whole = text_fragment_taking(source, "hello world");
    EXPECT_FALSE(whole.is_owned());
    EXPECT_EQ(whole.span(), new_span(0, 11));
    const TextFragment empty = text_fragment_taking(source, std::string());
    EXPECT_FALSE(empty.is_owned());
    EXPECT_EQ(empty.span(), (Span{1, 0}));
}

} // namespace
} // namespace core_source_test
} // namespace tovrin

#include "core/emit.h"
#include "support/internal_error_matchers.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_emit_test {
namespace {

std::string write_all(bool trim, const std::vector<std::string>& pieces) {
    OutputWriter writer = new_output_writer("\n", trim, 0);
    for (const std::string& piece : pieces) {
        write_output_text(writer, piece);
    }
    return writer.text;
}

TEST(OutputWriter, TrimsBlanksBeforeLineBreaksAndKeepsEachBreak) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"a", "  ", "\n"}, "a\n"},
        {{"a \t", "\r\n"}, "a\r\n"},
        {{"a \t\rb"}, "a\rb"},
        {{"   \n"}, "\n"},
        {{"x\t\n \ny  \r\n"}, "x\n\ny\r\n"},
        {{"keep  "}, "keep  "}, // no break yet: blanks wait for the next one
        {{"a \n", " b \n"}, "a\n b\n"},
    };
    for (const auto& [pieces, expected] : cases) {
        EXPECT_EQ(write_all(true, pieces), expected);
    }
}

// A line feed written right after a lone carriage return would read as one
// CRLF break with it, losing the empty line between them: such a break is
// written as a carriage return, and the text then writes back unchanged.
TEST(OutputWriter, KeepsAnEmptyLineAfterALoneCarriageReturn) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"foo   \r    \nbaz\n"}, "foo\r\rbaz\n"},
        {{"foo\r", "\n", "baz\n"}, "foo\r\rbaz\n"},
        {{"foo\r", "  \r\n"}, "foo\r\r\n"},
        {{"foo\r\n", "\n"}, "foo\r\n\n"},
        {{"foo\rbar\n"}, "foo\rbar\n"},
    };
    for (const auto& [pieces, expected] : cases) {
        const std::string written = write_all(true, pieces);
        EXPECT_EQ(written, expected) << pieces.front();
        EXPECT_EQ(write_all(true, {written}), written) << pieces.front();
    }
}

// Two spaces that end a line before another line are a hard line break to a
// Markdown reader; trimming them would join the lines. Every other trailing
// run still goes, and writing the output again changes nothing.
TEST(OutputWriter, KeepsHardLineBreaksBeforeAnotherLine) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"Usage :  \n`enable(x)`  \nnext\n"}, "Usage :  \n`enable(x)`  \nnext\n"},
        {{"a \t  \r\nb"}, "a \t  \r\nb"}, // tabs before the two spaces stay too
        {{"a  \rb"}, "a  \rb"},
        {{"a  ", "\nb"}, "a  \nb"},  // the break and the next line in one text
        {{"a  \t\nb"}, "a\nb"},      // a tab last: no hard break
        {{"a \nb"}, "a\nb"},         // one space: no hard break
        {{"a  \n"}, "a\n"},          // nothing after the break
        {{"a  \n", "b"}, "a\nb"},    // the next line comes in another text
        {{"a  \n \t\nb"}, "a\n\nb"}, // a blank line follows
        {{"   \nb"}, "\nb"},         // a blank line is no break
        {{"a\n  \nb  \r\n\n"}, "a\n\nb\r\n\n"},
    };
    for (const auto& [pieces, expected] : cases) {
        const std::string written = write_all(true, pieces);
        EXPECT_EQ(written, expected) << pieces.front();
        EXPECT_EQ(write_all(true, {written}), written) << pieces.front();
    }
    // After a protected stretch the break is judged the same way.
    OutputWriter writer = new_output_writer("\n", true, 0);
    write_protected_text(writer, RenderedText{"`x`  \nnext \n", {{0, 3}}, 0});
    EXPECT_EQ(writer.text, "`x`  \nnext\n");
}

TEST(OutputWriter, KeepsEverythingWithTrimOff) {
    OutputWriter writer = new_output_writer("\n", false, 16);
    write_output_text(writer, "a  \n \t\r\nb ");
    EXPECT_EQ(writer.text, "a  \n \t\r\nb ");
    EXPECT_EQ(writer.blank_mark, 0u);
    EXPECT_EQ(writer.end_mark, 0u);
}

TEST(OutputWriter, NeverTrimsProtectedText) {
    OutputWriter writer = new_output_writer("\n", true, 0);
    write_output_text(writer, "lead ");
    RenderedText rendered{"kept  \nafter  \n", {{0, 6}}, 0};
    write_protected_text(writer, rendered);
    EXPECT_EQ(writer.text, "lead kept  \nafter\n");
    ASSERT_EQ(writer.protected_ranges.size(), 1u);
    EXPECT_EQ(writer.protected_ranges[0], (ByteRange{5, 11}));
}

TEST(OutputWriter, WritesUnprotectedRenderedTextLikePlainText) {
    const std::string text = "one  \ntwo\t\r\nthree ";
    OutputWriter plain = new_output_writer("\n", true, 0);
    write_output_text(plain, text);
    OutputWriter rendered = new_output_writer("\n", true, 0);
    write_protected_text(rendered, RenderedText{text, {}, 0});
    EXPECT_EQ(rendered.text, plain.text);
    EXPECT_EQ(rendered.blank_mark, plain.blank_mark);
    EXPECT_TRUE(rendered.protected_ranges.empty());
}

TEST(OutputWriter, KeepingOnlyTheNewestRangeWritesTheSameText) {
    const auto write = [](OutputWriter& writer) {
        write_output_text(writer, "lead  \n");
        write_protected_text(writer, RenderedText{"code  \nmore ", {{0, 7}}, 0});
        write_protected_text(writer, RenderedText{"x\n  kept  \ny  ", {{2, 10}}, 0});
        write_output_text(writer, "abc");
        add_protected_range(writer, ByteRange{writer.text.size() - 3, writer.text.size()});
        write_protected_text(writer, RenderedText{"tail  ", {{0, 6}}, 6});
    };
    OutputWriter all = new_output_writer("\n", true, 0);
    write(all);
    OutputWriter last = new_output_writer("\n", true, 0);
    last.last_range_only = true;
    write(last);
    EXPECT_EQ(last.text, all.text);
    EXPECT_EQ(last.blank_mark, all.blank_mark);
    EXPECT_EQ(last.end_mark, all.end_mark);
    ASSERT_EQ(all.protected_ranges.size(), 4u);
    EXPECT_EQ(last.protected_ranges, std::vector<ByteRange>{all.protected_ranges.back()});
}

TEST(OutputWriter, MovesTheEndMarkOnlyForTextEndingInItsOwnMark) {
    OutputWriter writer = new_output_writer("\n", true, 0);
    write_protected_text(writer, RenderedText{"block", {{0, 5}}, 5});
    EXPECT_EQ(writer.end_mark, 5u);
    write_protected_text(writer, RenderedText{"", {}, 0});
    EXPECT_EQ(writer.end_mark, 5u);
    write_protected_text(writer, RenderedText{" more", {}, 3});
    EXPECT_EQ(writer.end_mark, 5u);
}

TEST(OutputWriter, RefusesProtectedRangesOutOfOrderOrBounds) {
    OutputWriter writer = new_output_writer("\n", true, 0);
    EXPECT_INTERNAL_ERROR_ANY(
        write_protected_text(writer, RenderedText{"abcdef", {{3, 4}, {1, 2}}, 0}));
    OutputWriter other = new_output_writer("\n", true, 0);
    EXPECT_INTERNAL_ERROR_ANY(write_protected_text(other, RenderedText{"abc", {{1, 9}}, 0}));
}

TEST(CopySourceWithRanges, RecordsOverlappingRangesClippedToTheSlice) {
    const std::string source = "0123456789abcdef";
    const std::vector<ByteRange> ranges = {{0, 2}, {3, 6}, {8, 9}, {12, 16}};
    RenderedText rendered{"xy", {}, 0};
    copy_source_with_ranges(rendered, source, ranges, 4, 13);
    EXPECT_EQ(rendered.text, "xy456789abc");
    const std::vector<ByteRange> expected = {{2, 4}, {6, 7}, {10, 11}};
    EXPECT_EQ(rendered.protected_ranges, expected);

    RenderedText none;
    copy_source_with_ranges(none, source, ranges, 9, 12);
    EXPECT_EQ(none.text, "9ab");
    EXPECT_TRUE(none.protected_ranges.empty());
}

TEST(FinishOutput, EndsWithOneLineBreakUnlessAProtectedBlockEndsIt) {
    {
        OutputWriter writer = new_output_writer("\r\n", true, 0);
        write_output_text(writer, "x");
        finish_output(writer);
        EXPECT_EQ(writer.text, "x\r\n");
    }
    {
        OutputWriter writer = new_output_writer("\n", true, 0);
        write_output_text(writer, "x  ");
        finish_output(writer);
        EXPECT_EQ(writer.text, "x\n");
    }
    {
        OutputWriter writer = new_output_writer("\n", true, 0);
        write_protected_text(writer, RenderedText{"verbatim  ", {{0, 10}}, 10});
        finish_output(writer);
        EXPECT_EQ(writer.text, "verbatim  ");
    }
    {
        OutputWriter writer = new_output_writer("\n", true, 0);
        finish_output(writer);
        EXPECT_EQ(writer.text, "");
        write_output_text(writer, "done\r");
        finish_output(writer);
        EXPECT_EQ(writer.text, "done\r");
    }
}

TEST(RenderedTextOfWriter, CarriesTextRangesAndMark) {
    OutputWriter writer = new_output_writer("\n", true, 0);
    write_protected_text(writer, RenderedText{"ab", {{0, 2}}, 2});
    const RenderedText rendered = rendered_text_of(std::move(writer));
    EXPECT_EQ(rendered.text, "ab");
    EXPECT_EQ(rendered.protected_ranges, (std::vector<ByteRange>{{0, 2}}));
    EXPECT_EQ(rendered.end_mark, 2u);
}

} // namespace
} // namespace core_emit_test
} // namespace tovrin

// Generated lines against the two readers of a line start: whatever the block
// parser reads as the start of a block (or as the end of a paragraph), line
// filling must refuse to begin a continuation line with, or a re-wrapped
// paragraph would read back as other blocks. The lines are drawn from the
// pieces that block starts are made of, from a fixed seed; CI draws a few
// thousand, and TOVRIN_BLOCK_START_LINES=1000000 draws a million by hand.
#include "core/source.h"
#include "core/wrap/block_start.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_block_start_agreement_test {
namespace {

// Everything a block start is spelled with, a few look-alikes, and text.
// Line terminators stay out (a line holds none).
constexpr std::array<std::string_view, 41> kPieces{
    {" ",   "  ",  "\t",   "-",   "*",   "_",  "+",        "#",           "###", ">", "`",
     "```", "~",   "~~~",  ":",   ":::", "[",  "^",        "]",           "]:",  "<", "/",
     ">",   "div", "span", "!--", "=",   "|",  "1",        "12",          ".",   ")", "(",
     "i",   "x",   "@",    "{",   "}",   "\f", "\xC2\xA0", "\xEF\xBB\xBF"}};

std::string generated_line(std::mt19937& random) {
    std::string line;
    const std::uint32_t pieces = random() % 9;
    for (std::uint32_t i = 0; i < pieces; ++i) {
        line.append(kPieces[random() % kPieces.size()]);
    }
    return line;
}

std::size_t line_count() {
    if (const char* configured = std::getenv("TOVRIN_BLOCK_START_LINES")) {
        return static_cast<std::size_t>(std::strtoull(configured, nullptr, 10));
    }
    return 20000;
}

// Every test the block parser makes of a line that may start a block or end
// the paragraph above it.
bool parser_reads_block_start(std::string_view line) {
    // On the second line of its source: a byte-order mark opening the
    // source would be the file's own, never one before a filled line.
    const Source source = source_from_text("\n" + std::string(line));
    return list_marker_after_indent(line) || is_bare_ordered_marker_line(line) ||
           is_blockquote_marker(line) || fence_opener(line).has_value() ||
           parse_atx_heading(source, 1).has_value() || is_thematic_break(line) ||
           fenced_div_fence(line).colon_count > 0 || is_footnote_definition(line) ||
           line_interrupts_paragraph(line) || table_delimiter_cells(line).has_value();
}

TEST(BlockStartAgreement, FillingRefusesEveryLineTheParserReadsAsABlockStart) {
    std::mt19937 random(64);
    const std::size_t count = line_count();
    std::size_t starts = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string line = generated_line(random);
        // Filling never writes more than three spaces of its own before a
        // word; deeper lines are indented code to both readers, and so is
        // a line whose indentation holds a TAB.
        const std::size_t indent = line.find_first_not_of(' ');
        if (indent > 3 || (indent < line.size() && line[indent] == '\t') ||
            !parser_reads_block_start(line)) {
            continue;
        }
        ++starts;
        ASSERT_TRUE(continuation_starts_block(line)) << '"' << line << '"';
    }
    // The generator must keep drawing block starts, or the test proves nothing.
    EXPECT_GT(starts, count / 10);
}

} // namespace
} // namespace core_wrap_block_start_agreement_test
} // namespace tovrin

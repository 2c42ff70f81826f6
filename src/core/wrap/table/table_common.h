// What every Markdown table layout shares: the column alignment record, the
// table's line ending, the normalised text of one cell, and the two display
// width measures that tables use.
#pragma once

#include "core/options.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrin {

// The alignment of one table column. Bit 0 stands for a colon before the
// dashes of an alignment mark, bit 1 for a colon after them.
enum class TableAlignment : std::uint8_t {
    None = 0,
    Left = 1,
    Right = 2,
    Centre = 3,
};

// The alignment a mark or border segment spells: a colon first sets bit 0, a
// colon last sets bit 1. An empty text is none.
TableAlignment alignment_from_colons(std::string_view mark);

// The text without one final "\r\n", or else one final "\n" or "\r".
std::string_view without_line_ending(std::string_view text);

// Removes one final line ending in place, as without_line_ending does.
void trim_line_ending(std::string& text);

// The line ending every output line of a table gets: the terminator of the
// text's last line, or the options' newline text when the last line has none,
// in which case the output ends without one.
struct TableLineEnding {
    std::string text;
    bool final = true; // the source's last line had a terminator
};

TableLineEnding table_line_ending(std::string_view text, const FormatOptions& options);

// The text of one cell as every layout holds it: trimmed of Unicode
// White_Space at both ends and its inner whitespace collapsed without
// touching inline constructs.
std::string normalize_table_cell(std::string_view raw);

// canonicalize_emphasis of a cell when the canonical flag is set, else the
// cell unchanged.
std::string canonical_table_cell(std::string cell, bool canonical);

// The sum of single-character display widths, in which control characters
// count zero: the measure used where a layout walks a line character by
// character.
std::uint64_t char_display_width_sum(std::string_view text);

// Appends count spaces.
void append_spaces(std::string& out, std::uint64_t count);

// The line length past which pandoc (at its default column width) gives a
// pipe table relative column widths; a multiline table's column widths are
// measured against it too.
inline constexpr std::uint64_t kPandocTableColumns = 72;

// How the lines of a table reach against kPandocTableColumns: some line is
// surely wider, every line surely fits, or it depends on how indentation,
// TABs or zero-width characters are counted.
enum class TableLineReach : std::uint8_t {
    Narrow,
    Wide,
    Unsure,
};

TableLineReach table_line_reach(std::string_view text);

} // namespace tovrin

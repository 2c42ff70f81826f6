// The list planner: turns the text of one list block into a wrap plan. Each
// item's text becomes a paragraph re-filled behind its marker (bullets written
// as "-", task boxes kept) with continuation lines indented to the marker's
// width; a quote inside an item becomes a nested quote plan; block structure
// inside an item (a nested list, a fence, a table, math, a div...) is cut out,
// moved left by its indentation and formatted as a Markdown document of its
// own. A line the planner cannot place leaves the whole list as read (NoPlan).
// Items are written at the content column their marker and one space give,
// and what belongs to an item moves with it.
#pragma once

#include "core/document/wrap_plan.h"
#include "core/lines.h"
#include "core/options.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tovrin {

// What follows a list block in its document, as far as it bears on the
// block's last item: a reader may count it into that item.
struct ListFollower {
    // The indentation, in columns, of the first line with text after the
    // blank lines that follow the block (past any text that continues the
    // block's last line); nothing when no blank line and text follow.
    std::optional<std::size_t> indent;
    // A line with text follows the block's last line directly.
    bool lazy_line = false;
    // The largest indentation, in columns, of the lines with text that
    // follow the block's last line directly (a TAB-indented line the block
    // left out, say): at the last item's content column as written, such a
    // line would go into the item, no longer on with its text.
    std::optional<std::size_t> lazy_indent;
};

// Which reader reads the document that holds the list. Pandoc (R Markdown,
// Quarto) takes letters, roman numerals, "(x)" and example markers for list
// markers; CommonMark (every other Markdown document) takes only bullets and
// one to nine digits before "." or ")", and reads the others as text.
enum class ListReader : std::uint8_t { Pandoc, CommonMark };

// The reader of a document formatted under these options.
ListReader list_reader(const FormatOptions& options);

// The plan of a whole list block; every fragment refers to text. What the
// text is known not to hold goes to the fragments nested in its items.
WrapPlan plan_list_block(std::string_view text, const ListFollower& follower = {},
                         ListReader reader = ListReader::Pandoc, const TextAbsences& absent = {});
// The same for a block whose lines are already split: what
// split_source_lines(text) gives, read from a line table kept elsewhere,
// with each line's leading spaces when they are known (empty: counted here).
WrapPlan plan_list_block(std::string_view text, std::vector<SourceLine> lines,
                         const ListFollower& follower, ListReader reader,
                         const TextAbsences& absent = {},
                         std::vector<std::size_t> line_spaces = {});

// A long list block planned a stretch of items at a time, so that the plan
// of the whole block is never held at once. A stretch starts at an item line
// at the margin whose marker is of the first item's kind, after a line
// without a hard break: no item, paragraph or nested block before it reaches
// past it (a fence that would is found, and the list is written as read), so
// the stretches' plans, one after another, are the plan of the whole block.
struct ListStretches {
    std::string_view text;  // the whole block
    char marker_kind = '-'; // of the first item: "-", "*", "+", "." or ")"
    ListReader reader = ListReader::Pandoc;
    // Where the block's last "\]" and last "$$" stand (npos: none), searched
    // once when an item opening with display math first asks.
    std::optional<std::size_t> last_math_close;
    std::optional<std::size_t> last_dollars;
    TextAbsences absent{}; // what the block is known not to hold
};

// The block read for planning in stretches; nothing when its first line is
// no item line at the margin, and the block is planned whole.
std::optional<ListStretches> list_stretches(std::string_view text,
                                            ListReader reader = ListReader::Pandoc);

// The end of the stretch that starts at offset `begin`: the start of the
// first line where a stretch may start that lies at least `min_bytes`
// further, or the end of the block.
std::size_t list_stretch_end(const ListStretches& stretches, std::size_t begin,
                             std::size_t min_bytes);

// The plan of the stretch [begin, end) of the block, its fragments referring
// to that slice; NoPlan when the whole block is written as read. The
// follower bears on the stretch that ends the block only.
WrapPlan plan_list_stretch(ListStretches& stretches, std::size_t begin, std::size_t end,
                           const ListFollower& follower);

} // namespace tovrin

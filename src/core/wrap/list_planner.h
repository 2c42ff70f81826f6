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

#include <cstddef>
#include <optional>
#include <string_view>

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

// The plan of a whole list block; every fragment refers to text.
WrapPlan plan_list_block(std::string_view text, const ListFollower& follower = {});

} // namespace tovrin

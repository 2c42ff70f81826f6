// The list planner: turns the text of one list block into a wrap plan. Each
// item's text becomes a paragraph re-filled behind its marker (bullets written
// as "-", task boxes kept) with continuation lines indented to the marker's
// width; a quote inside an item becomes a nested quote plan; block structure
// inside an item (a nested list, a fence, a table, math, a div...) is cut out,
// moved left by its indentation and formatted as a Markdown document of its
// own. A line the planner cannot place leaves the whole list as read (NoPlan).
#pragma once

#include "core/lines.h"
#include "core/wrap/plan.h"

#include <span>
#include <string_view>

namespace tovrin {

// The plan of a whole list block; every fragment refers to text.
WrapPlan plan_list_block(std::string_view text);

// The plan of a run of the block's lines that holds no nested block. The
// lines are views into text.
WrapPlan plan_list_items(std::string_view text, std::span<const SourceLine> lines);

} // namespace tovrin

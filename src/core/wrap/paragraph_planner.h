// The planner of paragraph blocks. An ordinary paragraph becomes one plain
// paragraph segment without prefixes. A paragraph that begins with a footnote
// label ("[^label]:") is a footnote definition: formatted, its first line
// keeps the label as prefix and its continuation lines are indented, or, when
// the definition holds several blocks, the label stands alone and the body is
// a nested Markdown document below it. Whether footnotes are formatted is a
// choice settled when the plan runs; preserved, the definition is copied.
#pragma once

#include "core/document/wrap_plan.h"

#include <string_view>

namespace tovrin {

// The wrap plan of one paragraph block. text is the block's source text with
// its final line break; every fragment of the plan refers to it. Never fails:
// a footnote definition it cannot follow is copied unchanged.
WrapPlan plan_paragraph(std::string_view text);

} // namespace tovrin

// Block scalars ("|" literal, ">" folded) in block context, and the Markdown
// documents nested in them: a block scalar tagged "!md" or "!markdown", or
// under a `fmt: markdown` directive, has its body parsed at once as a child
// Markdown document of the region, which the emitter later writes in place of
// the body.
#pragma once

#include "core/yaml/plan_context.h"
#include "core/yaml/read/block_parser.h"
#include "core/yaml/read/lex.h"

namespace tovrin {

// Builds and appends the block scalar whose header and body the record
// describes, and moves the cursor to the line after its last byte. A fmt:
// directive in the header's comment, an embedded formatter aimed at a folded
// scalar and the errors of the nested Markdown parse end the region.
YamlNodeResult parse_block_scalar(YamlPlanContext& context, const BlockScalarHeader& header);

} // namespace tovrin

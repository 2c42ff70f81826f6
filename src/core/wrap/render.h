// Writes an executed wrap plan out: filled lines with their prefixes,
// hard-break suffixes and line endings, paragraphs kept with their own line
// breaks, verbatim text, nested results, and nested Markdown documents with a
// prefix before each of their lines. Every stretch of output copied from a
// no-split range (code spans, inline math, template tags), and every line of a
// nested text written as read, is recorded as a protected output range, so that trimming trailing
// blanks when the rendered text goes into an OutputWriter (write_protected_text) never touches it.
#pragma once

#include "core/emit.h"
#include "core/wrap/plan.h"

#include <string_view>

namespace tovrin {

// Appends result to writer (its text, protected ranges and end-of-last-piece
// mark). text is what the result's spans resolve against: the block text the
// plan was made for. Nothing fails; a nested document that cannot be written
// is written as it was read.
void emit_wrap_plan(const WrapResult& result, std::string_view text, RenderedText& writer);

} // namespace tovrin

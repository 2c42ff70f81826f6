// Writes an executed wrap plan out: filled lines with their prefixes,
// hard-break suffixes and line endings, paragraphs kept with their own line
// breaks, verbatim text, nested results, and nested Markdown documents with a
// prefix before each of their lines. Every stretch of output copied from a
// no-split range (code spans, inline math, template tags), and every line of a
// nested text written as read, is recorded as a protected output range, so that trimming trailing
// blanks when the rendered text goes into an OutputWriter (write_protected_text) never touches it.
#pragma once

#include "core/diagnostic.h"
#include "core/document/blocks.h"
#include "core/document/wrap_plan.h"
#include "core/emit.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tovrin {

struct FormatterRegistry;
struct NestedHole;

// What nested documents (list items, quotes, definitions) are written with:
// the file's formatters, so that their code chunks go to the same commands
// and leave their notes with the file, and where the rendered text stands in
// the file, so that chunks report file lines.
struct NestedEmission {
    const FormatterRegistry* registry = nullptr; // none: no configured formatter
    std::uint64_t first_line = 1;                // file line of the text's first line
    // The output assembly, which writes a nested document; a result holding
    // one needs it.
    ChildDocumentWriter write_document = nullptr;
    // Where a document whose formatting was put off is left as a hole, to be
    // formatted and written in once the text around it is written and the
    // fragment that held it released; none: it is written in place.
    std::vector<NestedHole>* holes = nullptr;
};

// Whether writing the result needs nothing from the output assembly: no
// nested document that is emitted whole (one that may hand code to a
// formatter, or fail), at any depth.
bool writes_alone(const WrapResult& result);

// Appends result to writer (its text, protected ranges and end-of-last-piece
// mark). text is what the result's spans resolve against: the block text the
// plan was made for. A nested document that cannot be written fails the
// whole rendering with its error, as it would at the top of the file.
std::optional<Diagnostic> emit_wrap_plan(const WrapResult& result, std::string_view text,
                                         RenderedText& writer, const NestedEmission& emission = {});

} // namespace tovrin

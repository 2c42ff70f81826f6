// Writes a parsed Markdown, Python or R Document back out as text: the source
// between and around its blocks copied, each block written by its kind, every
// child document written by a recursive call, and a YAML body handed to the
// YAML emitter. Text the formatter must not touch (skipped blocks, fmt: off
// regions, shortcodes) is recorded as protected output, so that no writer
// trims it, also not when a parent writes it again.
#pragma once

#include "core/diagnostic.h"
#include "core/document/document.h"
#include "core/emit.h"
#include "core/expected.h"
#include "core/formatter_registry.h"
#include "core/options.h"
#include "core/source.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tovrin {

// The written form of a document: its text, the stretches of it that must be
// written unchanged, and the end of its last protected or complete piece.
using EmittedText = RenderedText;

// The document's output. `source` is the text the document's byte range lies
// in (a document with its own Source is read from that one instead);
// `options` is a working copy; the document's `inside_fenced_div`, set by
// planning, puts a blank line between two divs that touch. `trim` drops trailing spaces and tabs
// and gives the output a final line break (on only for a Markdown file written by the pipeline).
// `line_offset` is the number of file lines before the first line of the
// text the document is read from: a document cut out of a list item or a
// host string names file lines in its notes and errors. Errors carry no path
// and stand at the offending offset.
Expected<EmittedText, Diagnostic> emit_document(const Source& source, Document& document,
                                                FormatOptions options,
                                                const FormatterRegistry& registry, bool trim,
                                                std::uint64_t line_offset = 0);

// Where the writing of a document's blocks stands: the source offset written
// up to, the next block, and whether the block before it was a fenced div.
struct BlockCursor {
    std::uint64_t position = 0;
    std::size_t next_block = 0;
    bool previous_was_div = false;
};

// A top-level document written in turns while it is planned, so that each
// block's text goes into the output soon after its plan is made, and the
// plan can be let go. Writing a block reads no plan but its own, so the
// output is exactly that of emit_document (with no line offset) as long as each turn ends where the
// plans of all blocks before it are final.
struct DocumentEmission {
    OutputWriter writer;
    FormatOptions options;
    BlockCursor cursor;
    bool trim = false;
};

// Starts writing a document that is not skipped; as for emit_document.
DocumentEmission begin_document_emission(const Source& source, const Document& document,
                                         FormatOptions options, bool trim);

// Writes the blocks from the cursor on, up to `end_block`, whose plans must
// all be final; the source text before them is copied as well.
std::optional<Diagnostic> emit_blocks_before(const Source& source, Document& document,
                                             const FormatterRegistry& registry,
                                             DocumentEmission& emission, std::size_t end_block);

// Writes the remaining blocks and the text after them and returns the
// output. Of its protected ranges only the last is kept: the caller writes
// the text out and reads none of them.
Expected<EmittedText, Diagnostic> finish_document_emission(const Source& source, Document& document,
                                                           const FormatterRegistry& registry,
                                                           DocumentEmission emission);

// "formatted code fence would contain closing fence" at the line and column of
// `position` in `source` when a line of `text` would close a fence of
// `fence_length` times `fence_char`; nothing otherwise.
std::optional<Diagnostic> check_fence_body(const Source& source, std::string_view text,
                                           std::uint64_t fence_length, char32_t fence_char,
                                           std::size_t position);

} // namespace tovrin

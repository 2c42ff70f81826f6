// The record of one parsed region of an input: a whole file, or a region
// inside another document (front matter, a code block, a fenced div, Markdown
// held in a YAML scalar or a host-language string). Every formatter fills it
// and the output assembly writes it out.
#pragma once

#include "core/document/blocks.h"
#include "core/document/directive_state.h"
#include "core/document/yaml_model.h"
#include "core/document_kind.h"
#include "core/options.h"
#include "core/source.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tovrin {

struct Document {
    // The document's own text when it is not a range of the enclosing source
    // (Markdown taken out of a host-language string, text decoded from a YAML
    // scalar); output is then written from it.
    std::optional<Source> source;
    // Used instead of the caller's options where they differ from the defaults.
    FormatOptions options;
    std::vector<MarkdownBlock> blocks; // in source order, each naming its state
    // Nested documents, referred to by index from blocks, YAML nodes and host
    // items, never by pointer, so that a document can be moved freely.
    std::vector<Document> children;
    std::vector<DirectiveState> states; // interned; index 0 is the initial state
    DirectiveStateIndex state_index;    // finds the states above by hash
    // One entry per block by position (it may be shorter than `blocks`): 0 for
    // no plan, otherwise the one-based index of the block's plan in `plans`.
    // Four bytes: there are fewer plans than bytes of source, whose size
    // fits them, and a large file has an entry for every blank line.
    std::vector<std::uint32_t> plan_index;
    std::vector<BlockPlanSlot> plans;
    std::vector<BlockPlanRecord> plan_work;  // the planner's working list, parallel to `plans`
    std::vector<FormatOptions> plan_options; // distinct options named by plan_work records
    std::optional<YamlModel> yaml;           // absent for other kinds and for YAML written as read
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    YamlTraceCounters yaml_trace;    // the trace counters of a YAML document
    bool has_markdown_plans = false; // some YAML node carries a Markdown plan
    bool skip = false;               // the whole region is written exactly as read
    // The content of a fenced div, or a document nested in one, where the
    // writer puts a blank line between two divs that touch; set by planning.
    bool inside_fenced_div = false;
    // A text cut out of a list item right under a blank line: nothing above
    // its first line is text that an underline there could make a heading.
    bool after_blank_line = false;
    // Columns that the text's first line stands further right than its other
    // lines (the quotes of a string whose text starts beside them): a
    // paragraph starting the text fills its first line that much narrower.
    std::uint64_t opening_line_cut = 0;
    DocumentKind kind = DocumentKind::Markdown;
};

// An empty document of the given kind over the byte range, with the default
// options and one directive state, the initial one.
Document new_document(DocumentKind kind, std::uint64_t start, std::uint64_t end);

// When block `index` starts a run of blank Markdown blocks that lies between
// two planned paragraphs, neither of them skipped: the index of the paragraph
// after the run. The run is then written as one line break.
std::optional<std::size_t> find_bridged_paragraph(const Document& document, std::size_t index);

} // namespace tovrin

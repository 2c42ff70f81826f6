// Planning of a parsed Markdown document: every prose block gets a wrap plan
// rendered with the settings of its scope, every table one formatted text,
// every heading a rebuilt line, and child documents are planned in turn. What
// is stored here (one slot per planned block) is what the output assembly
// writes; a block without a rendered value is written as it was read.
#pragma once

#include "core/diagnostic.h"
#include "core/document/blocks.h"
#include "core/document/directive_state.h"
#include "core/document/document.h"
#include "core/options.h"
#include "core/source.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tovrin {

// The error of a block that a "fmt: markdown" directive targets but that
// cannot be formatted as Markdown.
inline constexpr std::string_view kUnsupportedMarkdownTarget =
    "fmt: markdown targets an unsupported Markdown block";

// The planned block kinds, in the order of their variants Paragraph to
// BlockQuote.
enum class PlanType : std::uint8_t {
    Paragraph = 0, // paragraph or footnote definition
    PipeTable = 1,
    Table = 2, // grid, multiline or simple table
    List = 3,
    DefinitionList = 4,
    BlockQuote = 5,
};

// The block variant of a plan type.
BlockVariant planned_variant(PlanType type);

// The plan type of a planned variant; nothing for the other variants.
std::optional<PlanType> plan_type_of(BlockVariant variant);

// A block's slot with the working record beside it.
struct PlannedBlock {
    BlockPlanSlot slot;
    BlockPlanRecord record;
};

// Plans one block with the settings of its scope (the options with `state`
// laid over them): the gates, then, when `render` is set, the planner of the
// type and the wrap executor; without it the plan waits for the block's
// first rendering. The record's options are left unset (0): the caller
// names them in its document with plan_options_number. Tables get no wrap plan here. The
// region the block was parsed in ends at offset `region_end`; a list planner
// looks at the lines after the block up to there. A paragraph fills its
// first line `opening_cut` columns narrower.
PlannedBlock plan_wrapped_block(const Source& source, const MarkdownBlock& block,
                                std::uint64_t region_end, const DirectiveState& state,
                                const FormatOptions& options, PlanType type, bool render,
                                std::uint64_t opening_cut = 0);

// Appends a block of a planned kind over [start, end) of the source. A block
// that "fmt: markdown" targets is planned and rendered at once and must
// render, otherwise the error "fmt: markdown targets an unsupported Markdown
// block" is returned at its start and nothing is appended. An untargeted
// block is appended without a plan, as its planned kind when `plannable`,
// else as Verbatim.
std::optional<Diagnostic> push_planned_block(const Source& source, Document& document,
                                             std::uint32_t state, BlockCategory category,
                                             std::uint64_t start, std::uint64_t end, PlanType type,
                                             const FormatOptions& options, bool plannable);

// The one-based number of the options in the document's plan_options,
// added there when no equal options are yet.
std::uint32_t plan_options_number(Document& document, const FormatOptions& options);

// Stores the plan of block `block_index`, replacing the one it had.
void store_block_plan(Document& document, std::size_t block_index, BlockPlanSlot slot,
                      BlockPlanRecord record);

// Plans the blocks of one document, without its children. Nothing happens
// for a document whose skip-file flag is set. With `write_ahead` set, a
// rendered value that the output assembly would write without help is
// written to text at the end of its block's turn and its pieces freed; the
// caller then must not read those pieces (embedded fragments do).
void plan_markdown_items(const Source& source, Document& document, const FormatOptions& options,
                         bool write_ahead = false);

// Plans block `index` of the document as plan_markdown_items does, without
// the list groups, which keep_list_groups_between settles afterwards.
void plan_markdown_item(const Source& source, Document& document, const FormatOptions& options,
                        std::size_t index, bool write_ahead);

// Plans the child document of block `index`, when it has one that is not
// skipped, under the block's scope options (`options` being the
// document's).
void plan_block_child(const Source& source, Document& document, const FormatOptions& options,
                      std::size_t index, bool write_ahead);

// Whether no list group reaches over block `index`: planning the blocks
// after it changes no plan of a block before it. True for the first block.
bool closes_list_groups(const Source& source, const Document& document, std::size_t index);

// Writes as read every group of lists that starts in blocks [begin, end)
// and holds a list written as read (see planning.cpp). The whole document
// goes in one call, or in stretches split where closes_list_groups holds.
// `read_by_pandoc`: the document is read by pandoc (R Markdown, Quarto).
void keep_list_groups_between(const Source& source, Document& document, std::size_t begin,
                              std::size_t end, bool read_by_pandoc);

// The source a top-level document is planned against (its own, when it has
// one), with `options` made the document's: its stored options when it has
// them, and the newline of that source.
const Source& top_level_planning_source(const Source& source, const Document& document,
                                        FormatOptions& options);

// Plans a parsed document and, recursively, its child documents. With
// `top_level` set the document's own source and stored options are used when
// it has them, and `options` takes the newline of the source (a document with
// the skip-file flag returns at once); cleared, source and options are used
// as given (a YAML document holding Markdown in its scalars). `write_ahead`
// is as for plan_markdown_items, for the document and its children.
void plan_markdown_document(const Source& source, Document& document, FormatOptions& options,
                            bool top_level, bool write_ahead = false);

// Empties the planning records of the document and all its descendants once
// planning is over; only the slots stay. No planning may run after it.
void reset_document_plans(Document& document);

// Moves the rendered value of block 0 out of its slot when it has one and is
// not verbatim.
std::optional<WrapResult> take_first_block_plan(Document& document);

} // namespace tovrin

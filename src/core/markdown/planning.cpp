// Planning of a parsed Markdown document (see planning.h).
//
// A planned block keeps one slot (what the output assembly writes) and one
// working record (the wrap plan, the gate results and the options the slot
// was rendered with). The record lets a block planned while it was parsed go
// through the final pass without being planned or rendered twice: it is
// rendered again only when the settings of its scope or its template pairs
// changed since.
#include "core/markdown/planning.h"

#include "core/ascii.h"
#include "core/directives/scope_options.h"
#include "core/directives/tokens.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/markdown/container_blocks.h"
#include "core/markdown/embedded_markdown.h"
#include "core/markdown/heading_line.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/wrap/block_start.h"
#include "core/wrap/definition_planner.h"
#include "core/wrap/executor.h"
#include "core/wrap/gates.h"
#include "core/wrap/list_planner.h"
#include "core/wrap/long_list.h"
#include "core/wrap/multiline_start.h"
#include "core/wrap/paragraph_planner.h"
#include "core/wrap/paragraph_prep.h"
#include "core/wrap/quote_planner.h"
#include "core/wrap/render.h"
#include "core/wrap/table/pipe_table.h"
#include "core/wrap/table/table_dispatch.h"
#include "core/wrap/table/text_table.h"
#include "core/yaml/plan/markdown_scalar.h"
#include "core/yaml/plan/render_plan.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tovrin {
namespace {

bool is_table(PlanType type) {
    return type == PlanType::PipeTable || type == PlanType::Table;
}

const DirectiveState& state_at(const Document& document, std::uint32_t index) {
    internal_check(index < document.states.size(), "directive state index out of range");
    return document.states[index];
}

std::string_view block_text(const Source& source, const MarkdownBlock& block) {
    return range_text(source.text, block.start, block.end);
}

// The index of the first line that starts at or after the offset.
std::size_t line_starting_at(const Source& source, std::uint64_t offset) {
    const std::vector<LineRecord>& lines = source.lines;
    return static_cast<std::size_t>(
        std::lower_bound(
            lines.begin(), lines.end(), offset,
            [](const LineRecord& record, std::uint64_t at) { return record.start < at; }) -
        lines.begin());
}

// A list item line, an empty ordered item ("2." alone) included. The line is
// judged without its trailing blanks: text written as read loses them, and
// "d. " is an item to pandoc where "d." is not, so the next run would judge
// the same line apart.
bool is_item_line_before_blanks(std::string_view line) {
    const std::string_view trimmed = trim_spaces_and_tabs_end(line);
    return list_marker_after_indent(trimmed) || is_bare_ordered_marker_line(trimmed);
}

// The columns a reader counts before the line's text when it judges whether
// the line continues a list item: the larger of its columns and its bytes of
// leading white space, as the list planner counts the line after a list.
std::size_t follower_indent_of(std::string_view line) {
    const std::size_t white_space = line.size() - trim_unicode_white_space_start(line).size();
    return std::max(indent_columns(line), white_space);
}

// What follows a list block before the region's end, as far as a reader may
// count it into the block's last item: text right after the block continues
// that item's last line, unless it starts an item of its own; after that
// text, blank lines and the next line with text.
ListFollower list_follower(const Source& source, const MarkdownBlock& block,
                           std::uint64_t region_end, ListReader reader) {
    const auto content = [&](std::size_t line) { return line_content_text(source, line); };
    const auto in_region = [&](std::size_t line) {
        return line < source.lines.size() && source.lines[line].start < region_end;
    };
    // Blank as the parser reads it: a line of form feeds or no-break spaces
    // is text that may belong to the last item.
    const auto blank = [&](std::size_t line) { return is_blank_line(content(line)); };
    std::size_t index = line_starting_at(source, block.end);
    ListFollower follower;
    if (in_region(index) && !blank(index)) {
        follower.lazy_line = true;
        // Whether the line above in the run is plain paragraph text: it
        // leaves a paragraph open (the item's, or one after the list), and a
        // plain line under it goes on with that paragraph at any indentation,
        // so its columns say nothing about the item's reach. Counted, the
        // indentation of such a line kept the wide marker of the last item,
        // and once the lazy lines were filled onto one line the next run
        // narrowed it.
        bool paragraph_open = false;
        while (in_region(index) && !blank(index)) {
            // A new item, or a div's fence, which no item's text runs on
            // into: the block's last item is over. Its marker must stay left
            // of that item's text as written, or it would start a list
            // nested in the item.
            if (is_item_line_before_blanks(content(index))) {
                follower.lazy_indent =
                    std::max(follower.lazy_indent.value_or(0), follower_indent_of(content(index)));
                return follower;
            }
            // Pandoc reads a div's fence there as more of the item's text,
            // whatever follows it.
            if (reader == ListReader::CommonMark &&
                fenced_div_fence(content(index)).colon_count > 0) {
                // To CommonMark the fence and the lines under it are text
                // the item goes on with, and the line after blank lines
                // under them may still fall into the item.
                std::size_t k = index + 1;
                for (; in_region(k) && !blank(k) && !is_item_line_before_blanks(content(k)); ++k) {
                    follower.lazy_indent =
                        std::max(follower.lazy_indent.value_or(0), follower_indent_of(content(k)));
                }
                if (in_region(k) && !blank(k)) {
                    // An item line, which must stay left of the item's text.
                    follower.lazy_indent =
                        std::max(follower.lazy_indent.value_or(0), follower_indent_of(content(k)));
                    return follower;
                }
                index = k;
                break;
            }
            // Item lines returned above, so no marker test is needed here,
            // unlike the pandoc walk over a list's own lines: a marker four
            // columns in ("    2. x") is text to CommonMark, and under a
            // pandoc reader the list is judged by that walk.
            const std::string_view text = trim_unicode_white_space(content(index));
            const bool plain = continues_item_text(text) && !starts_with_pandoc_only_marker(text);
            if (!(paragraph_open && plain)) {
                follower.lazy_indent =
                    std::max(follower.lazy_indent.value_or(0), follower_indent_of(content(index)));
            }
            paragraph_open = plain;
            ++index;
        }
    }
    const std::size_t blank_start = index;
    while (in_region(index) && blank(index)) {
        ++index;
    }
    if (index > blank_start && in_region(index)) {
        // The parser counts the bytes of leading white space, form feeds
        // included, where a reader counts columns: the larger of the two
        // decides whether the line may fall into the last item.
        follower.indent = follower_indent_of(content(index));
    }
    return follower;
}

// The bytes of leading white space of the first line with text after the
// blank lines that follow a definition list, before the region's end;
// nothing when no blank line or no such line follows. A definition list
// ends only at blank lines, so its last definition's column decides whether
// a reader counts that line into it.
std::optional<std::size_t> definition_follower_indent(const Source& source,
                                                      const MarkdownBlock& block,
                                                      std::uint64_t region_end) {
    std::size_t index = line_starting_at(source, block.end);
    const auto in_region = [&](std::size_t line) {
        return line < source.lines.size() && source.lines[line].start < region_end;
    };
    const std::size_t blank_start = index;
    while (in_region(index) &&
           trim_unicode_white_space_start(line_content_text(source, index)).empty()) {
        ++index;
    }
    if (index == blank_start || !in_region(index)) {
        return std::nullopt;
    }
    const std::string_view line = line_content_text(source, index);
    return line.size() - trim_unicode_white_space_start(line).size();
}

// The block's lines read from the source's line table, as splitting its
// text would give them (offsets from the block's start); nothing when the
// block does not start and end where lines of the table do. A list block
// holds every line nested in it and is planned again at every level of its
// nesting: its lines are not searched for again each time.
// Each line's leading spaces go to `spaces` when the source knows them.
std::optional<std::vector<SourceLine>> block_lines(const Source& source, const MarkdownBlock& block,
                                                   std::vector<std::size_t>& spaces) {
    const std::vector<LineRecord>& records = source.lines;
    auto record = std::partition_point(records.begin(), records.end(), [&](const LineRecord& line) {
        return line.start < block.start;
    });
    if (record == records.end() || record->start != block.start) {
        return std::nullopt;
    }
    const std::string_view text = source.text;
    const auto end_record = std::partition_point(
        record, records.end(), [&](const LineRecord& line) { return line.start < block.end; });
    std::vector<SourceLine> lines;
    lines.reserve(static_cast<std::size_t>(end_record - record));
    if (static_cast<std::size_t>(end_record - records.begin()) <= source.line_spaces.size()) {
        spaces.assign(source.line_spaces.begin() + (record - records.begin()),
                      source.line_spaces.begin() + (end_record - records.begin()));
    }
    for (; record != end_record; ++record) {
        const std::size_t end = record->line().end_offset();
        if (end > block.end) {
            return std::nullopt;
        }
        lines.push_back(SourceLine{text.substr(record->start, end - record->start),
                                   text.substr(record->start, record->content_end - record->start),
                                   text.substr(record->content_end, end - record->content_end),
                                   record->start - block.start});
    }
    if (lines.empty() || block.start + lines.back().start + lines.back().line.size() != block.end) {
        return std::nullopt;
    }
    return lines;
}

// The wrap plan of the type's planner; nothing for tables, which are
// formatted whole, and for a planner that gives up.
std::optional<WrapPlan> run_planner(PlanType type, const Source& source, const MarkdownBlock& block,
                                    std::uint64_t region_end, const FormatOptions& scope,
                                    const DirectiveState& state) {
    const std::string_view text = block_text(source, block);
    WrapPlan plan;
    switch (type) {
    case PlanType::Paragraph:
        plan = plan_paragraph(text);
        break;
    case PlanType::List: {
        // Learned once here, what the block does not hold is not looked for
        // again in the fragments nested in its items, nor in theirs.
        const TextAbsences absent = learn_absences(text, state.delimiters, source.absent);
        std::vector<std::size_t> spaces;
        if (std::optional<std::vector<SourceLine>> lines = block_lines(source, block, spaces)) {
            plan = plan_list_block(text, std::move(*lines),
                                   list_follower(source, block, region_end, list_reader(scope)),
                                   list_reader(scope), absent, std::move(spaces));
        } else {
            plan =
                plan_list_block(text, list_follower(source, block, region_end, list_reader(scope)),
                                list_reader(scope), absent);
        }
        break;
    }
    case PlanType::DefinitionList:
        plan = plan_definition_list(text, definition_follower_indent(source, block, region_end));
        break;
    case PlanType::BlockQuote:
        plan = plan_block_quote(text);
        break;
    case PlanType::PipeTable:
    case PlanType::Table:
        return std::nullopt;
    }
    if (plan.form == WrapPlanForm::NoPlan) {
        return std::nullopt;
    }
    return plan;
}

std::optional<WrapResult> render(std::optional<WrapPlan>& plan, std::string_view text,
                                 const FormatOptions& scope, const DirectiveState& state,
                                 std::uint64_t opening_cut) {
    if (!plan) {
        return std::nullopt;
    }
    return wrap_markdown_paragraph(*plan, text, scope, state.delimiters, opening_cut,
                                   &format_nested_markdown);
}

// Whether the text holds a blank other than a space, a TAB or a line break
// (a form feed, a no-break space): an item of only such blanks is written
// as an empty one, so only a list without them is gated item by item.
bool holds_blank_gate_one_keeps(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte == '\f' || byte == '\v') {
                return true;
            }
            ++i;
            continue;
        }
        const DecodedChar decoded = decode_utf8_char(text, i);
        if (is_unicode_white_space(decoded.code_point)) {
            return true;
        }
        i += decoded.length;
    }
    return false;
}

// Whether gate 1, which holds for a list as a whole, may be asked of each of
// its paragraphs instead: a LaTeX command without braces or a Unicode space
// in one item then keeps that item's lines as read, not the whole list. The
// list's text must hold no template tag left open (what such a tag takes in
// may run over items), and its plan nothing but item paragraphs that may
// keep their lines alone and nested documents, which are gated block by
// block as documents of their own.
bool may_gate_by_paragraph(std::string_view text, const DirectiveState& state) {
    return !holds_blank_gate_one_keeps(text) && block_must_stay_verbatim(text, {}) &&
           template_tags_complete(text, state.delimiters);
}

// The same for gate 2: template markup that cannot be followed in one item
// (a tag beside raw HTML, say) keeps that item's lines as read, not the
// whole list, when every tag of the list closes where it opens.
bool may_gate_templates_by_paragraph(std::string_view text, const DirectiveState& state) {
    return !holds_blank_gate_one_keeps(text) && template_tags_complete(text, state.delimiters);
}

// Asks both gates of a block: whether it keeps its source text, and whether
// a list that one of them holds for is gated paragraph by paragraph instead.
void apply_gates(BlockPlanRecord& record, BlockPlanSlot& slot, std::string_view text, PlanType type,
                 const DirectiveState& state, const TextAbsences& absent) {
    record.first_gate = block_must_stay_verbatim(text, state.delimiters, absent);
    const bool list = type == PlanType::List;
    const bool first_by_paragraph = record.first_gate && list && may_gate_by_paragraph(text, state);
    if (record.first_gate && !first_by_paragraph) {
        record.gate_by_paragraph = false;
        slot.verbatim = true;
        return;
    }
    std::optional<TemplateScan> template_cache;
    const bool second_gate = has_unsafe_template_markup(template_cache, text, planned_variant(type),
                                                        state.delimiters, absent);
    const bool second_by_paragraph =
        second_gate && list && may_gate_templates_by_paragraph(text, state);
    record.gate_by_paragraph = first_by_paragraph || second_by_paragraph;
    slot.verbatim = second_gate && !second_by_paragraph;
}

// Renders the block into its slot. With `write_ahead` set a long list is
// planned, run and written out a stretch of items at a time, so that its
// whole plan and pieces are never held; any other block is planned whole and
// run, the plan let go at once.
void render_into_slot(BlockPlanSlot& slot, PlanType type, const Source& source,
                      const MarkdownBlock& block, std::uint64_t region_end,
                      const FormatOptions& scope, const DirectiveState& state,
                      std::uint64_t opening_cut, bool write_ahead, bool gate_by_paragraph) {
    const std::string_view text = block_text(source, block);
    if (write_ahead && type == PlanType::List && long_enough_for_stretches(text)) {
        std::optional<std::unique_ptr<RenderedText>> written = write_list_in_stretches(
            text, list_follower(source, block, region_end, list_reader(scope)), scope,
            state.delimiters, &format_embedded_markdown, gate_by_paragraph);
        if (written) {
            slot.rendered.reset();
            slot.written = std::move(*written);
            return;
        }
    }
    std::optional<WrapPlan> plan = run_planner(type, source, block, region_end, scope, state);
    if (plan && gate_by_paragraph && !plan_gate_each_paragraph(*plan)) {
        plan.reset();
    }
    slot.rendered = held_rendering(render(plan, text, scope, state, opening_cut));
    slot.written.reset();
}

// How much narrower the block's first line is filled: the document's
// opening cut, for a paragraph on the document's first line.
std::uint64_t opening_cut_of(const Document& document, const MarkdownBlock& block, PlanType type) {
    return type == PlanType::Paragraph && block.start == document.start ? document.opening_line_cut
                                                                        : 0;
}

// A rendered value of one text piece, or of none for the empty text.
WrapResult single_text_piece(const std::string& text) {
    WrapResult result;
    if (!text.empty()) {
        WrapPiece piece;
        piece.kind = WrapPieceKind::TextPiece;
        piece.text = TextFragment::owned(text);
        result.pieces.push_back(std::move(piece));
    }
    return result;
}

bool holds_template_expression(std::string_view text, const DirectiveState& state) {
    for (const DelimiterPair& pair : state.delimiters) {
        if (contains_template_expression(text, pair)) {
            return true;
        }
    }
    return false;
}

// Brings the slot of a block planned earlier up to date with the block's
// current state and scope options.
void refresh_planned_block(const Source& source, const MarkdownBlock& block, PlanType type,
                           Document& document, const FormatOptions& scope, BlockPlanSlot& slot,
                           BlockPlanRecord& record, bool write_ahead) {
    const std::string_view text = block_text(source, block);
    const DirectiveState& state = state_at(document, block.state);
    const bool recompute =
        record.state != block.state &&
        !delimiter_pairs_equal(state_at(document, record.state).delimiters, state.delimiters);
    if (recompute) {
        apply_gates(record, slot, text, type, state, source.absent);
        if (slot.verbatim) {
            // A value rendered under the old pairs must not outlive the gate
            // that now keeps the source text.
            slot.rendered.reset();
            slot.written.reset();
        }
    }
    // The plan is needed only to render, so it is made here and let go at
    // once; a block whose rendering still stands is not planned again.
    const bool render_again =
        record.options == 0 || document.plan_options[record.options - 1] != scope || recompute;
    if (!slot.verbatim && render_again) {
        render_into_slot(slot, type, source, block, document.end, scope, state,
                         opening_cut_of(document, block, type), write_ahead,
                         record.gate_by_paragraph);
        record.options = plan_options_number(document, scope);
    }
    record.state = block.state;
}

// Whether a setext heading stands right over a block that starts with a
// dash line ("--- ---"): a table, or lines kept as read. Rebuilt as an ATX
// line, the heading would become a table's header line over it on the next
// reading, so it is written as read. A dash line that is itself the text of
// a heading below is rebuilt too, and heads nothing.
bool setext_heading_over_dash_line(const Source& source, const Document& document,
                                   std::size_t index) {
    const std::vector<MarkdownBlock>& blocks = document.blocks;
    if (blocks[index].kind.variant != BlockVariant::SetextHeading || index + 1 >= blocks.size() ||
        blocks[index + 1].start != blocks[index].end ||
        blocks[index + 1].kind.variant == BlockVariant::SetextHeading) {
        return false;
    }
    const std::string_view below = block_text(source, blocks[index + 1]);
    return is_dash_line(trim_unicode_white_space(first_line_of(below)));
}

void plan_heading(const Source& source, Document& document, std::size_t index,
                  const FormatOptions& scope) {
    const MarkdownBlock& block = document.blocks[index];
    const DirectiveState& state = state_at(document, block.state);
    BlockPlanSlot slot;
    BlockPlanRecord record;
    record.options = plan_options_number(document, scope);
    record.state = block.state;
    std::optional<std::string> line;
    if (!holds_template_expression(block_text(source, block), state) &&
        !setext_heading_over_dash_line(source, document, index)) {
        line = rebuild_heading_line(source, block, scope);
    }
    if (line) {
        slot.rendered = std::make_unique<WrapResult>(single_text_piece(*line));
    } else {
        slot.verbatim = true;
    }
    store_block_plan(document, index, std::move(slot), std::move(record));
}

// The one-based plan index of a block, 0 when it has none.
std::uint64_t plan_number(const Document& document, std::size_t index) {
    if (index >= document.plan_index.size()) {
        return 0;
    }
    const std::uint64_t number = document.plan_index[index];
    internal_check(number <= document.plans.size() && number <= document.plan_work.size(),
                   "block plan index out of range");
    return number;
}

bool owns_child(const BlockKind& kind) {
    switch (kind.variant) {
    case BlockVariant::FencedCode:
        return kind.fields().has_child;
    case BlockVariant::FrontMatter:
    case BlockVariant::FencedDiv:
    case BlockVariant::HostMarkdownString:
    case BlockVariant::HostCommentMarkdown:
    case BlockVariant::HashpipeYaml:
        return true;
    default:
        return false;
    }
}

void plan_child(const Source& source, Document& document, std::uint64_t child,
                FormatOptions options, bool write_ahead) {
    internal_check(child < document.children.size(), "child document index out of range");
    plan_markdown_document(source, document.children[child], options, true, write_ahead);
}

// Writes the block's rendered value out to text now, when that needs
// nothing from the output assembly, and frees its pieces: the assembly
// copies the text as it would have written the pieces.
void write_rendered_ahead(const Source& source, Document& document, std::size_t index) {
    const std::uint64_t number = plan_number(document, index);
    if (number == 0) {
        return;
    }
    BlockPlanSlot& slot = document.plans[number - 1];
    if (slot.verbatim || !slot.rendered || !writes_alone(*slot.rendered)) {
        return;
    }
    auto written = std::make_unique<RenderedText>();
    const std::string_view text = block_text(source, document.blocks[index]);
    // Most blocks are written about as long as they were read: one
    // allocation, which the shrink below keeps when the guess was exact.
    written->text.reserve(text.size());
    const std::optional<Diagnostic> error = emit_wrap_plan(*slot.rendered, text, *written);
    internal_check(!error.has_value(), "a rendered value without nested documents failed");
    written->text.shrink_to_fit();
    written->protected_ranges.shrink_to_fit();
    slot.written = std::move(written);
    slot.rendered.reset();
}

} // namespace

BlockVariant planned_variant(PlanType type) {
    return static_cast<BlockVariant>(static_cast<std::uint8_t>(BlockVariant::Paragraph) +
                                     static_cast<std::uint8_t>(type));
}

std::optional<PlanType> plan_type_of(BlockVariant variant) {
    const auto number = static_cast<std::uint8_t>(variant);
    const auto first = static_cast<std::uint8_t>(BlockVariant::Paragraph);
    const auto last = static_cast<std::uint8_t>(BlockVariant::BlockQuote);
    if (number < first || number > last) {
        return std::nullopt;
    }
    return static_cast<PlanType>(number - first);
}

namespace {

PlannedBlock plan_block(const Source& source, const MarkdownBlock& block, std::uint64_t region_end,
                        const DirectiveState& state, const FormatOptions& options, PlanType type,
                        bool render_now, std::uint64_t opening_cut, bool write_ahead) {
    const std::string_view text = block_text(source, block);
    const FormatOptions scope = markdown_options_for_state(options, state);

    PlannedBlock planned;
    BlockPlanRecord& record = planned.record;
    record.state = block.state;
    BlockPlanSlot& slot = planned.slot;
    apply_gates(record, slot, text, type, state, source.absent);
    // The plan is made only to render at once, and let go right after: a
    // block planned at the end of the parse gets its plan on its turn in the
    // final pass, so that the plans of a whole document are never held
    // together.
    if (!slot.verbatim && render_now) {
        render_into_slot(slot, type, source, block, region_end, scope, state, opening_cut,
                         write_ahead, record.gate_by_paragraph);
    }
    return planned;
}

} // namespace

PlannedBlock plan_wrapped_block(const Source& source, const MarkdownBlock& block,
                                std::uint64_t region_end, const DirectiveState& state,
                                const FormatOptions& options, PlanType type, bool render_now,
                                std::uint64_t opening_cut) {
    return plan_block(source, block, region_end, state, options, type, render_now, opening_cut,
                      false);
}

std::optional<Diagnostic> push_planned_block(const Source& source, Document& document,
                                             std::uint32_t state, BlockCategory category,
                                             std::uint64_t start, std::uint64_t end, PlanType type,
                                             const FormatOptions& options, bool plannable) {
    MarkdownBlock block;
    block.kind.variant = planned_variant(type);
    block.start = start;
    block.end = end;
    block.state = state;
    block.category = BlockCategory{BlockFamily::Markdown, category.category};

    const DirectiveState& block_state = state_at(document, state);
    const bool targeted = block_state.markdown == TriState::Yes;
    if (targeted) {
        if (!plannable) {
            return diagnostic_at_offset_str(source, start, kUnsupportedMarkdownTarget);
        }
        PlannedBlock planned =
            plan_wrapped_block(source, block, document.end, block_state, options, type, true);
        planned.record.options =
            plan_options_number(document, markdown_options_for_state(options, block_state));
        if (planned.slot.verbatim || (!planned.slot.rendered && !is_table(type))) {
            return diagnostic_at_offset_str(source, start, kUnsupportedMarkdownTarget);
        }
        push_block(document, std::move(block));
        store_block_plan(document, document.blocks.size() - 1, std::move(planned.slot),
                         std::move(planned.record));
        return std::nullopt;
    }
    if (!plannable) {
        block.kind.variant = BlockVariant::Verbatim;
    }
    push_block(document, std::move(block));
    return std::nullopt;
}

std::uint32_t plan_options_number(Document& document, const FormatOptions& options) {
    for (std::size_t i = 0; i < document.plan_options.size(); ++i) {
        if (document.plan_options[i] == options) {
            return static_cast<std::uint32_t>(i + 1);
        }
    }
    document.plan_options.push_back(options);
    return static_cast<std::uint32_t>(document.plan_options.size());
}

void store_block_plan(Document& document, std::size_t block_index, BlockPlanSlot slot,
                      BlockPlanRecord record) {
    internal_check(block_index < document.blocks.size(), "block index out of range");
    internal_check(document.plans.size() == document.plan_work.size(),
                   "block plans and their records out of step");
    if (document.plan_index.size() <= block_index) {
        document.plan_index.resize(block_index + 1, 0);
    }
    const std::uint64_t number = document.plan_index[block_index];
    if (number != 0) {
        internal_check(number <= document.plans.size(), "block plan index out of range");
        document.plans[number - 1] = std::move(slot);
        document.plan_work[number - 1] = std::move(record);
        return;
    }
    document.plans.push_back(std::move(slot));
    document.plan_work.push_back(std::move(record));
    document.plan_index[block_index] = static_cast<std::uint32_t>(document.plans.size());
}

namespace {

bool is_list_block(const MarkdownBlock& block) {
    return block.category.family == BlockFamily::Markdown &&
           block.category.category == static_cast<std::uint8_t>(MarkdownBlockCategory::List);
}

bool is_blank_block(const MarkdownBlock& block) {
    return block.category.family == BlockFamily::Markdown &&
           block.category.category == static_cast<std::uint8_t>(MarkdownBlockCategory::Blank);
}

// Whether the list's first item has a bullet rather than a number.
bool starts_with_bullet(const Source& source, const MarkdownBlock& block) {
    const std::string_view text = trim_unicode_white_space_start(block_text(source, block));
    return !text.empty() && (text.front() == '-' || text.front() == '*' || text.front() == '+');
}

// The spaces and TABs that start the block.
std::size_t leading_blanks(const Source& source, const MarkdownBlock& block) {
    const std::string_view text = block_text(source, block);
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? text.size() : first;
}

// Whether the block is written from its source text.
bool written_as_read(const Document& document, std::size_t index) {
    const std::uint64_t number = plan_number(document, index);
    if (number == 0 || state_at(document, document.blocks[index].state).skip == TriState::Yes) {
        return true;
    }
    const BlockPlanSlot& slot = document.plans[number - 1];
    return slot.verbatim || !slot_is_rendered(slot);
}

bool is_paragraph_block(const MarkdownBlock& block) {
    return block.category.family == BlockFamily::Markdown &&
           block.category.category == static_cast<std::uint8_t>(MarkdownBlockCategory::Paragraph);
}

// A "*" or "+" list right under a paragraph at the margin, with no blank
// line between, is paragraph text to pandoc: rewriting its bullet to "-"
// would change that text, so it is written as read where pandoc reads the
// document. CommonMark lets a list with text in its first item interrupt a
// paragraph, so elsewhere only an empty first item stays (see
// empty_star_item_under_text). An indented paragraph or a lazy line right
// under a list belongs to a list item, where a new item may start without a
// blank line.
bool star_list_under_paragraph(const Source& source, const Document& document, std::size_t index,
                               bool read_by_pandoc) {
    const std::vector<MarkdownBlock>& blocks = document.blocks;
    if (!read_by_pandoc || index == 0 || !is_paragraph_block(blocks[index - 1]) ||
        blocks[index - 1].end != blocks[index].start) {
        return false;
    }
    const std::string_view above = block_text(source, blocks[index - 1]);
    if (above.empty() || (index > 1 && is_list_block(blocks[index - 2]) &&
                          blocks[index - 2].end == blocks[index - 1].start)) {
        return false;
    }
    if (above.front() == ' ' || above.front() == '\t') {
        // Indented text is an item's only after a list, over blank lines
        // and other paragraphs; elsewhere its indentation means nothing.
        std::size_t j = index - 1;
        while (j > 0 && (is_paragraph_block(blocks[j - 1]) || is_blank_block(blocks[j - 1]))) {
            --j;
        }
        if (j > 0 && is_list_block(blocks[j - 1])) {
            return false;
        }
    }
    const std::string_view text = trim_unicode_white_space_start(block_text(source, blocks[index]));
    return !text.empty() && (text.front() == '*' || text.front() == '+');
}

// Display math (or a LaTeX environment) is paragraph text to a CommonMark
// reader, which a list item that cannot interrupt a paragraph continues, as
// it would any other text; unless the block ends in a setext underline (or
// a delimiter row), which closes that text as a heading (or a table head).
bool display_math_left_open(const Source& source, const MarkdownBlock& block) {
    if (!is_markdown_category(block, MarkdownBlockCategory::DisplayMath)) {
        return false;
    }
    const std::size_t end = line_starting_at(source, block.end);
    return end > 0 && !heads_line_above(line_content_text(source, end - 1));
}

// Whether the last line of a list or quote block holds text that a lazy line
// under it would continue: not an item or quote line with nothing after its
// markers ("- >" included), which leaves no paragraph open, nor one whose
// markers stand before a tag alone on its line, which opens an HTML block
// there.
bool ends_in_open_text(const Source& source, const MarkdownBlock& block) {
    std::string_view text = block_text(source, block);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    const std::size_t start = text.find_last_of("\r\n");
    std::string_view rest = trim_unicode_white_space_start(
        start == std::string_view::npos ? text : text.substr(start + 1));
    bool after_markers = false;
    while (true) {
        if (rest.starts_with('>')) {
            rest = trim_unicode_white_space_start(rest.substr(1));
        } else if (const std::optional<std::uint64_t> marker = parse_list_marker(rest)) {
            rest = trim_unicode_white_space_start(rest.substr(*marker));
        } else {
            break;
        }
        after_markers = true;
    }
    // An empty ordered item ("2." alone) opens no text either. A tag alone
    // right under a blank line or an empty item is no text either.
    // A block tag, raw HTML or a fence interrupts text above it as well.
    const bool opens_html = starts_html_block(rest) || opens_block_past_item(rest);
    after_markers = after_markers || opens_block_past_item(rest);
    if (!after_markers && start != std::string_view::npos && opens_html) {
        std::string_view above = text.substr(0, start);
        if (above.ends_with('\r')) {
            above.remove_suffix(1); // the first half of a CRLF pair
        }
        const std::size_t above_start = above.find_last_of("\r\n");
        const std::string_view line =
            above_start == std::string_view::npos ? above : above.substr(above_start + 1);
        after_markers = is_blank_line(line) || is_empty_item_line(line);
    }
    return !trim_unicode_white_space_end(rest).empty() && !is_bare_ordered_marker_line(rest) &&
           !(after_markers && opens_html);
}

// A list whose first item is a "*" or "+" with nothing after it, right under
// a line of paragraph text (or at the start of its region, below whatever
// holds it): that item cannot interrupt a paragraph, so to a CommonMark
// reader the bullet is text of the line above, and the "-" it would be
// rewritten to is a setext underline that makes that line a heading. Written
// as read. Text lines that run on from the text of a list or quote above
// them are lazy lines of that container, which no underline can follow:
// there the "-" starts an item, as the "*" did. Yet where this parser reads
// such a line as a paragraph (under a quote), it would take a "-" right
// under it for an underline, and read what follows the item otherwise on the
// next run: the item is written as read there too.
bool empty_star_item_under_text(const Source& source, const Document& document, std::size_t index,
                                bool read_by_pandoc) {
    const std::vector<MarkdownBlock>& blocks = document.blocks;
    const std::string_view text = trim_unicode_white_space_start(block_text(source, blocks[index]));
    if (text.empty() || (text.front() != '*' && text.front() != '+' && text.front() != '-')) {
        return false;
    }
    // Asked of every list block: the first line break is searched for many
    // bytes at a time, not byte by byte against a set.
    const std::string_view first_line = text.substr(1, find_line_break(text, 0) - 1);
    if (first_line.find_first_not_of(" \t") != std::string_view::npos) {
        return false;
    }
    if (text.front() == '-') {
        // A "-" keeps its form; yet right under a line that this parser
        // keeps as read and CommonMark reads as text (a lone "|"), it is
        // that line's underline, and the rewrite would join the lines below
        // onto it as the item's text.
        return index > 0 &&
               is_markdown_category(blocks[index - 1], MarkdownBlockCategory::Verbatim) &&
               blocks[index - 1].end == blocks[index].start;
    }
    // The text blocks right above, back to what they run on from.
    std::size_t above = index;
    while (above > 0) {
        const MarkdownBlock& block = blocks[above - 1];
        if (block.end != blocks[above].start) {
            return true; // text outside any block ends the line above
        }
        // A note's text goes on under it for a CommonMark reader, lazily.
        if (is_markdown_category(block, MarkdownBlockCategory::FootnoteDefinition)) {
            return ends_in_open_text(source, block);
        }
        // A fenced div's lines, its closing fence last, are text there.
        if (!read_by_pandoc && is_markdown_category(block, MarkdownBlockCategory::FencedDiv)) {
            return true;
        }
        if (is_list_block(block) ||
            is_markdown_category(block, MarkdownBlockCategory::BlockQuote)) {
            return above < index &&
                   (!ends_in_open_text(source, block) || is_paragraph_block(blocks[index - 1]));
        }
        if (!is_paragraph_block(block) &&
            !is_markdown_category(block, MarkdownBlockCategory::Verbatim) &&
            !display_math_left_open(source, block)) {
            break;
        }
        // Raw HTML ("<?>") or a fence kept as read ends the text above it:
        // text kept as read under it ("{.c}") starts a paragraph anew,
        // which the bullet goes on with.
        const std::string_view first = first_line_of(block_text(source, block));
        if (is_markdown_category(block, MarkdownBlockCategory::Verbatim) &&
            indent_columns(first) < 4 &&
            opens_block_past_item(trim_unicode_white_space_start(first))) {
            return above < index;
        }
        --above;
    }
    // Text right above, or the start of the region: the "-" could underline
    // it. A blank line or a block that no underline can follow (a heading,
    // a rule, a fence) leaves the item a list of its own.
    return above < index || (index == 0 && !document.after_blank_line);
}

// The content columns of the items a list block leaves open at its end,
// outermost first: each item line closes the items whose text it stands
// left of. Lines other than item lines are not looked at.
std::vector<std::size_t> open_item_columns(const Source& source, const MarkdownBlock& list) {
    std::vector<std::size_t> columns;
    for (std::size_t line = line_starting_at(source, list.start);
         line < source.lines.size() && source.lines[line].start < list.end; ++line) {
        const std::string_view text = line_content_text(source, line);
        const std::optional<std::size_t> content = list_item_content(text);
        if (!content || !list_marker_after_indent(text.substr(leading_spaces(text)))) {
            continue;
        }
        const std::size_t marker = indent_columns(text);
        while (!columns.empty() && columns.back() > marker) {
            columns.pop_back();
        }
        columns.push_back(std::max(*content, marker + 1));
    }
    return columns;
}

// Whether a block kept as read between a list and the text under it opens,
// on its first line, a block that closes the paragraph of the list's last
// item (raw HTML or a fence where the deepest item the line reaches, or the
// margin, starts a block): the text under it is then no lazy line of that
// item but a paragraph of its own.
bool closes_item_text(const Source& source, const MarkdownBlock& block,
                      const std::vector<std::size_t>& item_columns) {
    const std::string_view line = first_line_of(block_text(source, block));
    const std::size_t columns = indent_columns(line);
    // The columns rise from the outermost item in: the deepest item the
    // line reaches is the last at or left of it.
    const auto past = std::upper_bound(item_columns.begin(), item_columns.end(), columns);
    const std::size_t container = past == item_columns.begin() ? 0 : *(past - 1);
    return columns - container < 4 && opens_block_past_item(trim_unicode_white_space_start(line));
}

// A list right under a line of paragraph text whose first item cannot
// interrupt a paragraph ("2. b", or an empty item): to a CommonMark reader
// its lines are text of that paragraph up to a line that can interrupt it
// (an item with text, numbered 1 if numbered). Rewritten as items, a "*" or
// "+" alone among them would become a "-" that underlines the text into a
// heading, a hard break at an item's end would be dropped, and a line moved
// as a nested block of an item could open one: such a list is written as
// read. So is one under text that this parser keeps as read ("|" alone) or
// under a fenced div, text to CommonMark too.
bool list_read_as_paragraph_text(const Source& source, const Document& document, std::size_t index,
                                 bool read_by_pandoc) {
    const std::vector<MarkdownBlock>& blocks = document.blocks;
    // Text right above, read as such or kept as read ("|" alone), or a
    // fenced div, whose lines are text to CommonMark; not lazy text of a
    // list, quote or note, under which a list starts anew.
    std::size_t above = index;
    while (above > 0 && blocks[above - 1].end == blocks[above].start) {
        const MarkdownBlock& block = blocks[above - 1];
        if (is_list_block(block) ||
            is_markdown_category(block, MarkdownBlockCategory::BlockQuote) ||
            is_markdown_category(block, MarkdownBlockCategory::FootnoteDefinition)) {
            // Under one whose last line leaves no text open (">" alone),
            // the text is a paragraph of its own; so is text under a block
            // kept as read that opens raw HTML in the last item.
            if (ends_in_open_text(source, block)) {
                if (!is_list_block(block)) {
                    return false;
                }
                const std::vector<std::size_t> columns = open_item_columns(source, block);
                std::size_t closer = above;
                while (closer < index && !closes_item_text(source, blocks[closer], columns)) {
                    ++closer;
                }
                if (closer == index ||
                    !is_markdown_category(blocks[closer], MarkdownBlockCategory::Verbatim)) {
                    return false;
                }
                above = closer + 1;
            }
            break;
        }
        if (!is_paragraph_block(block) &&
            !is_markdown_category(block, MarkdownBlockCategory::Verbatim) &&
            !display_math_left_open(source, block) &&
            !(!read_by_pandoc && is_markdown_category(block, MarkdownBlockCategory::FencedDiv))) {
            break;
        }
        --above;
    }
    if (above == index) {
        return false;
    }
    const std::size_t first = line_starting_at(source, blocks[index].start);
    for (std::size_t line = first;
         line < source.lines.size() && source.lines[line].start < blocks[index].end; ++line) {
        const std::string_view text = line_content_text(source, line);
        if (item_interrupts_paragraph(text)) {
            return false;
        }
        if (is_blank_line(text)) {
            // The blank line ends that paragraph; what the list holds under
            // it (an item's indented block, a sibling) CommonMark reads
            // outside any list: indented code, a paragraph, a new list.
            for (std::size_t next = line + 1;
                 next < source.lines.size() && source.lines[next].start < blocks[index].end;
                 ++next) {
                if (!is_blank_line(line_content_text(source, next))) {
                    return true;
                }
            }
            return false;
        }
        // A line that would open a nested block of an item is text too.
        const std::string_view trimmed = trim_unicode_white_space(text);
        if (trimmed == "*" || trimmed == "+" ||
            detect_hard_break(text).kind != HardBreakKind::None ||
            (line > first && indented_nested_block(text).opens)) {
            return true;
        }
    }
    return false;
}

// Whether a table right under a line of paragraph text, redrawn, would start
// with a setext underline of that line ("-===" redrawn as "=====" over a
// table's columns): the next reading would make the line a heading and the
// table lose its first line. Such a table is written as read.
bool redrawn_line_underlines_text_above(const Source& source, const Document& document,
                                        std::size_t index, std::string_view formatted) {
    const std::vector<MarkdownBlock>& blocks = document.blocks;
    if (index == 0 || !is_paragraph_block(blocks[index - 1]) ||
        blocks[index - 1].end != blocks[index].start) {
        return false;
    }
    const std::string_view read = block_text(source, blocks[index]);
    return heads_line_above(first_line_of(formatted)) && !heads_line_above(first_line_of(read));
}

// The bullet of the list's first item, or 0 for a number.
char first_bullet(const Source& source, const MarkdownBlock& block) {
    const std::string_view text = trim_unicode_white_space_start(block_text(source, block));
    return !text.empty() && (text.front() == '-' || text.front() == '*' || text.front() == '+')
               ? text.front()
               : 0;
}

bool is_code_fence_block(const MarkdownBlock& block) {
    return block.category.family == BlockFamily::Markdown &&
           block.category.category == static_cast<std::uint8_t>(MarkdownBlockCategory::CodeFence);
}

// Whether block `index` is a div right under another div inside a div,
// where the writer puts a blank line between the two: on the next run that
// line ends whatever reached down to the first of them.
bool written_apart_from_div_above(const Document& document, std::size_t index) {
    const std::vector<MarkdownBlock>& blocks = document.blocks;
    return document.inside_fenced_div && index > 0 &&
           blocks[index].kind.variant == BlockVariant::FencedDiv &&
           blocks[index - 1].kind.variant == BlockVariant::FencedDiv &&
           blocks[index].start == blocks[index - 1].end;
}

// Whether some line of the block reads as a list item, also one with text
// after a TAB (code at the margin, an item of a nested list under a list).
bool holds_item_line(const Source& source, const MarkdownBlock& block) {
    for (std::size_t line = line_starting_at(source, block.start);
         line < source.lines.size() && source.lines[line].start < block.end; ++line) {
        const std::string_view text = line_content_text(source, line);
        const std::size_t blanks = std::min(text.find_first_not_of(" \t"), text.size());
        if (is_item_line_before_blanks(text) ||
            (text.substr(0, blanks).find('\t') != std::string_view::npos &&
             parse_list_marker(text.substr(blanks)).has_value() &&
             !is_empty_item_line(text.substr(blanks)))) {
            return true;
        }
    }
    return false;
}

// The bullet ("*", "+" or "-") and indentation of the list block's last item
// line, or a bullet of 0 when that item is numbered.
struct LastItem {
    char bullet = 0;
    std::size_t indent = 0;
};

// Found walking back from the block's end: a list nested deep is asked at
// every level of its nesting, and its last item line stands near its end.
// Each line's spaces are read from the source where it carries them.
LastItem last_item_of(const Source& source, const MarkdownBlock& list) {
    const std::size_t first = line_starting_at(source, list.start);
    for (std::size_t line = line_starting_at(source, list.end); line > first;) {
        --line;
        const std::string_view text = line_content_text(source, line);
        const std::size_t blanks = line_leading_spaces(source, line);
        if (blanks < text.size() && parse_list_marker(text.substr(blanks))) {
            return LastItem{is_bullet_marker(text[blanks]) ? text[blanks] : '\0', blanks};
        }
    }
    return LastItem{};
}

// The marker ("*", "+", "-", or the "." or ")" after a number) of the last
// item line less than four columns into the list block, a bullet one or a
// numbered one as asked; 0 when there is none. One list block may hold
// lists of both kinds ("1. x" over "+ a"): the list after it goes on with
// the last of them. An item nested two or three columns in counts too,
// which only keeps more lists together. With `first_only`, the first such
// item's marker.
char last_shallow_marker_of_kind(const Source& source, const MarkdownBlock& block, bool bullet,
                                 bool first_only = false) {
    char marker = 0;
    for (std::size_t line = line_starting_at(source, block.start);
         line < source.lines.size() && source.lines[line].start < block.end; ++line) {
        const std::string_view text = line_content_text(source, line);
        const std::size_t blanks = line_leading_spaces(source, line);
        if (blanks >= 4 || blanks >= text.size()) {
            continue;
        }
        const std::optional<std::uint64_t> width = parse_list_marker(text.substr(blanks));
        if (width && is_bullet_marker(text[blanks]) == bullet) {
            const std::string_view item = text.substr(blanks);
            marker = bullet ? item[0] : item[item.find_first_not_of("0123456789")];
            if (first_only) {
                break;
            }
        }
    }
    return marker;
}

// Whether some line of the block is a "-" item within three columns of the
// given indentation, where a reader may take it for a sibling; with
// `needs_text`, only one with text after its marker, which unlike an empty
// item interrupts paragraph text it stands under.
bool holds_dash_item_near(const Source& source, const MarkdownBlock& block, std::size_t indent,
                          bool needs_text = false) {
    for (std::size_t line = line_starting_at(source, block.start);
         line < source.lines.size() && source.lines[line].start < block.end; ++line) {
        const std::string_view text = line_content_text(source, line);
        const std::size_t blanks = text.find_first_not_of(" \t");
        if (blanks != std::string_view::npos && blanks + 3 >= indent && blanks <= indent + 3 &&
            text[blanks] == '-' &&
            (blanks + 1 == text.size() || text[blanks + 1] == ' ' || text[blanks + 1] == '\t') &&
            (!needs_text || !is_blank_line(text.substr(blanks + 1)))) {
            return true;
        }
    }
    return false;
}

// Whether the block's first line opens with a definition marker (":" or "~"
// and a blank, after at most three spaces). Right under an item's lines,
// pandoc reads it as a definition of the item's last line only when that
// text is one line, so the item's line count must stay as read.
// A marker escaped with a backslash counts too: a paragraph formatted here
// escapes its marker, and the next run must keep the lines above it as read
// as this one does.
bool starts_with_definition_marker(const Source& source, const MarkdownBlock& block) {
    const std::string_view text = block_text(source, block);
    std::size_t at = 0;
    while (at < text.size() && at < 3 && text[at] == ' ') {
        ++at;
    }
    if (at < text.size() && text[at] == '\\') {
        ++at;
    }
    if (at + 1 >= text.size() || (text[at] != ':' && text[at] != '~') ||
        (text[at + 1] != ' ' && text[at + 1] != '\t')) {
        return false;
    }
    // Judged without the line's trailing blanks, which text written as read
    // loses: ": " alone is ":" on the next run, no marker.
    const std::string_view line = text.substr(at + 1, text.find_first_of("\r\n", at + 1) - at - 1);
    return line.find_first_not_of(" \t") != std::string_view::npos;
}

// Whether the block's first line is a simple table's dash line ("--- ---").
// Right under a list or quote whose lines are joined into one, it would
// make a table of that line on the next run, as a definition marker would
// make a term of it.
bool starts_with_dash_line(const Source& source, const MarkdownBlock& block) {
    const std::string_view text = block_text(source, block);
    return is_dash_line(trim_unicode_white_space(first_line_of(text)));
}

// Whether a line of the block after its first would end an item's lazy
// text ("-|-", which may be a table's delimiter row): the list parse then
// reads the whole run as a paragraph under the list. Filled, that paragraph
// loses the line, and on the next run the joined text is lazy text of the
// item; kept as read, both runs read it alike.
bool holds_line_ending_lazy_text(const Source& source, const MarkdownBlock& block) {
    for (std::size_t line = line_starting_at(source, block.start) + 1;
         line < source.lines.size() && source.lines[line].start < block.end; ++line) {
        const std::string_view content = line_content_text(source, line);
        if (!is_blank_line(content) && !continues_item_text(content)) {
            return true;
        }
    }
    return false;
}

// Whether the line holds two or more runs of "-" and nothing else but the
// spaces between them: a simple table's dash line to pandoc, whose columns
// may be one character wide.
bool is_line_of_dash_runs(std::string_view line) {
    const std::string_view text = trim_unicode_white_space(line);
    std::size_t runs = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] != '-') {
            return false;
        }
        while (at < text.size() && text[at] == '-') {
            ++at;
        }
        ++runs;
        while (at < text.size() && text[at] == ' ') {
            ++at;
        }
    }
    return runs >= 2;
}

// Whether the block right under a quote, with no blank line between, starts
// with a definition marker or a dash line: joined onto one line, the quote's
// first line would be read as a term or a table's header line on the next
// run. Written as read, the quote keeps the line it has under its first.
bool quote_over_term_or_table_line(const Source& source, const Document& document,
                                   std::size_t index) {
    const std::vector<MarkdownBlock>& blocks = document.blocks;
    if (index + 1 >= blocks.size() || blocks[index + 1].start != blocks[index].end) {
        return false;
    }
    if (blocks[index].kind.variant == BlockVariant::BlockQuote) {
        return starts_with_definition_marker(source, blocks[index + 1]) ||
               starts_with_dash_line(source, blocks[index + 1]);
    }
    // Paragraph text over lines, joined onto one line right over a line of
    // dash runs ("- -" too), heads a simple table to pandoc, which no
    // paragraph line does.
    const std::string_view text = block_text(source, blocks[index]);
    return is_paragraph_block(blocks[index]) &&
           first_line_of(text).size() < trim_unicode_white_space_end(text).size() &&
           is_line_of_dash_runs(first_line_of(block_text(source, blocks[index + 1])));
}

// Whether block `index`, after blank lines under a list or a definition
// list, starts with a line whose indentation a reader judges against the
// last item's content column, and whose writer moves it (a table redrawn at
// the margin, a rule written "---"). The list above is planned against the
// line as read, keeping a wide marker where the line stands at the column
// one space would give; the next run plans it against the line as written,
// and would rewrite the marker. Such a block is written as read, so that
// both runs see the same line. No item's content starts left of column 2.
bool moved_line_after_list(const Source& source, const Document& document, std::size_t index,
                           std::string_view written_first_line) {
    const std::vector<MarkdownBlock>& blocks = document.blocks;
    std::size_t above = index;
    while (above > 0 && is_blank_block(blocks[above - 1]) &&
           blocks[above - 1].end == blocks[above].start) {
        --above;
    }
    if (above == index || above == 0 || blocks[above - 1].end != blocks[above].start) {
        return false;
    }
    // Lazy lines right under the list, read as paragraphs, go on with its
    // last item, which the blank lines then leave open.
    std::size_t owner = above - 1;
    while (owner > 0 && is_paragraph_block(blocks[owner]) &&
           blocks[owner - 1].end == blocks[owner].start && !is_blank_block(blocks[owner - 1])) {
        --owner;
    }
    const MarkdownBlock& list = blocks[owner];
    const bool definition_list =
        list.category.family == BlockFamily::Markdown &&
        list.category.category == static_cast<std::uint8_t>(MarkdownBlockCategory::DefinitionList);
    if (!is_list_block(list) && !definition_list) {
        return false;
    }
    const std::size_t read = follower_indent_of(first_line_of(block_text(source, blocks[index])));
    const std::size_t written = follower_indent_of(written_first_line);
    return read != written && std::max(read, written) >= 2;
}

// Whether the list's first bullet is one the writer rewrites ("*" or "+").
bool rewrites_bullet(const Source& source, const MarkdownBlock& block) {
    const char bullet = first_bullet(source, block);
    return bullet == '*' || bullet == '+';
}

// Whether block `index`, a "*" or "+" list, follows (past blank lines and
// paragraph text right under it) a block written as read that its parser left unread (text a reader
// may take for a list) and that holds a "-" item near the list's column: written "-", the list
// would continue that item's list for a reader.
bool star_list_under_raw_dash_item(const Source& source, const Document& document,
                                   std::size_t index) {
    const std::vector<MarkdownBlock>& blocks = document.blocks;
    if (!rewrites_bullet(source, blocks[index])) {
        return false;
    }
    std::size_t above = index;
    while (above > 0 && is_blank_block(blocks[above - 1])) {
        --above;
    }
    // Paragraph text right under that block may be lazy text of its last
    // item, which the blank lines end.
    while (above > 1 && is_paragraph_block(blocks[above - 1]) &&
           blocks[above - 2].end == blocks[above - 1].start) {
        --above;
    }
    if (above == 0) {
        return false;
    }
    // A heading kept as read may be lazy text of an item or quote above,
    // which no underline follows: its "-" line is an item there.
    const MarkdownBlock& raw = blocks[above - 1];
    const bool heading_as_read = is_markdown_category(raw, MarkdownBlockCategory::SetextHeading) &&
                                 raw.kind.variant == BlockVariant::Verbatim;
    return (is_markdown_category(raw, MarkdownBlockCategory::Verbatim) ||
            is_markdown_category(raw, MarkdownBlockCategory::DisplayMath) || heading_as_read) &&
           holds_dash_item_near(source, raw, leading_blanks(source, blocks[index]));
}

// Whether block `index`, a "*" or "+" list, stands under lines that run on,
// with no blank line between, from a "-" list near its column: blocks this
// parser read apart (lazy text, a numbered list, raw lines) may all be in
// that list's last item to a reader, so the "-" list is still open there
// and the list, written "-", would join it. The walk stops at the first
// bullet list above, so each block is looked at for one list only.
bool star_list_under_open_dash_list(const Source& source, const Document& document,
                                    std::size_t index) {
    const std::vector<MarkdownBlock>& blocks = document.blocks;
    // A numbered list block that ends in "*" or "+" items (read apart from
    // the numbers by a reader) has those rewritten too.
    std::size_t indent = leading_blanks(source, blocks[index]);
    if (!rewrites_bullet(source, blocks[index])) {
        const LastItem last = last_item_of(source, blocks[index]);
        if (first_bullet(source, blocks[index]) != 0 ||
            (last.bullet != '*' && last.bullet != '+')) {
            return false;
        }
        indent = last.indent;
    }
    for (std::size_t above = index; above > 0; --above) {
        const MarkdownBlock& block = blocks[above - 1];
        if (is_blank_block(block) || block.end != blocks[above].start) {
            return false;
        }
        if (is_list_block(block) && first_bullet(source, block) != 0) {
            return above < index && first_bullet(source, block) == '-' &&
                   leading_blanks(source, block) + 3 >= indent;
        }
        // Lines kept as read that a reader takes for text ("$$" over "- x")
        // may hold such a "-" item themselves, with the text between them
        // and the list its lazy lines.
        if (above < index &&
            (is_markdown_category(block, MarkdownBlockCategory::Verbatim) ||
             is_markdown_category(block, MarkdownBlockCategory::DisplayMath)) &&
            holds_dash_item_near(source, block, indent)) {
            return true;
        }
    }
    return false;
}

// Marks the block's plan to be written as read.
void write_as_read(Document& document, std::size_t index) {
    if (const std::uint64_t number = plan_number(document, index)) {
        BlockPlanSlot& slot = document.plans[number - 1];
        slot.verbatim = true;
        slot.rendered.reset();
        slot.written.reset();
    }
}

// Whether the block is written as read and holds, under its first line, a
// line that starts a list item to CommonMark: raw lines that this parser
// takes for an HTML block ("<span>x", whose tag does not stand alone) or
// for display math that never closes are a paragraph to cmark-gfm, which an
// item with text interrupts. Raw HTML opened on the way holds the lines
// after it.
bool raw_block_holds_item(const Source& source, const MarkdownBlock& block) {
    const bool math = is_markdown_category(block, MarkdownBlockCategory::DisplayMath);
    const bool raw = math || (is_markdown_category(block, MarkdownBlockCategory::Verbatim) &&
                              block.kind.variant == BlockVariant::Verbatim);
    const std::string_view first_line = first_line_of(block_text(source, block));
    if (!raw || indent_columns(first_line) >= 4) {
        return false;
    }
    // An HTML block to CommonMark: a block tag or raw HTML that runs to its
    // closer, or a tag alone on its line. A line that merely ends with ">"
    // ("<b>x</i>") is paragraph text, which an item interrupts.
    // An end tag of a raw-text element before text ("</pre>a") opens none.
    const std::string_view rest = trim_spaces_and_tabs(first_line);
    if (!math && !is_raw_text_end_tag_before_text(rest) &&
        (opens_block_past_item(rest) || starts_html_block(rest))) {
        return false;
    }
    const std::size_t first = line_starting_at(source, block.start);
    std::size_t end_line = first + 1;
    while (end_line < source.lines.size() && source.lines[end_line].start < block.end) {
        ++end_line;
    }
    // An empty item cannot interrupt paragraph text, yet it opens a list
    // where no text is open: after a block that ended the text (a heading,
    // a break, raw HTML or a fence closed within the block, a blank line),
    // and under a quote's line, whose text its lazy lines go on without
    // making the item one of them.
    bool text_open = true;
    bool under_quote = false;
    for (std::size_t line = first + 1; line < end_line; ++line) {
        const std::string_view text = line_content_text(source, line);
        const std::string_view after_indent = text.substr(leading_spaces_up_to(text, 3));
        if (is_blank_line(text)) {
            text_open = false;
            under_quote = false;
            continue;
        }
        // Four columns in with no text open (after a blank line, a heading,
        // a break), the line is indented code, which opens no paragraph.
        if (!text_open && !under_quote && indent_columns(text) >= 4) {
            continue;
        }
        if (is_thematic_break(text) && indent_columns(text) < 4) {
            text_open = false;
            under_quote = false;
            continue;
        }
        if (list_marker_after_indent(text) || is_bare_ordered_marker_line(text)) {
            if (!is_empty_item_line(text) || !text_open || under_quote) {
                return true;
            }
            continue;
        }
        if (opens_block_past_item(after_indent)) {
            // Raw HTML or code that runs past the block holds the lines
            // after it; closed within it ("<?>"), the text ends there.
            const std::size_t closed =
                past_raw_html_opened_within(source, line, line + 1, source.lines.size());
            if (closed > end_line) {
                return false;
            }
            line = closed - 1;
            text_open = false;
            under_quote = false;
            continue;
        }
        if (is_blockquote_marker(text)) {
            under_quote = true;
            text_open = false;
            continue;
        }
        if (parse_atx_heading(source, line)) {
            text_open = false;
            under_quote = false;
            continue;
        }
        // A setext underline ends the text it heads; a delimiter row opens
        // a table, whose rows take in an empty item's line.
        text_open =
            !(text_open && heads_line_above(text) && !table_delimiter_cells(text).has_value());
    }
    return false;
}

// Indented blocks after blank lines under such a raw block may stand inside
// the item it ends with, at that item's text column, which their writer
// would move to the margin (a paragraph, a rule): they are written as read.
// So is a list after them, which goes on with that list or stands apart
// from it by its bullet: rewritten, its bullet would change that.
void keep_indented_blocks_under_raw_items(const Source& source, Document& document,
                                          std::size_t begin, std::size_t end) {
    std::vector<MarkdownBlock>& blocks = document.blocks;
    for (std::size_t i = begin; i < end; ++i) {
        if (!raw_block_holds_item(source, blocks[i])) {
            continue;
        }
        std::size_t after = i + 1;
        while (after < end &&
               (is_blank_block(blocks[after]) || leading_blanks(source, blocks[after]) > 0 ||
                is_list_block(blocks[after]))) {
            if (blocks[after].kind.variant == BlockVariant::ThematicBreak) {
                blocks[after].kind.variant = BlockVariant::Verbatim;
            } else if (!is_blank_block(blocks[after])) {
                write_as_read(document, after);
            }
            ++after;
        }
        i = after - 1;
    }
}

// A blank line between two items ends a list block, and so does an
// unindented line that only continues an item's text (a lazy line, read as
// a paragraph block), yet the lists on both sides are one list to a reader
// when both have bullets or both numbers. Rewriting the bullets or the
// looseness of some of them and not of the others would split that list, so
// a group with any list written as read is written as read whole.
//
// A block right under a list or under such a line, with no blank line
// between, may be text that continues an item too (an indented line under a
// lazy line, a line some reader takes for HTML or a heading), and may even
// hold later items of the list: the group reaches past it, and when it
// holds an item line, it and the group are written as read. Only a closed
// code fence surely ends the list for every reader.
void keep_list_groups_whole(const Source& source, Document& document, std::size_t begin,
                            std::size_t end, bool read_by_pandoc) {
    keep_indented_blocks_under_raw_items(source, document, begin, end);
    const std::vector<MarkdownBlock>& blocks = document.blocks;
    const auto kept_as_read = [&](std::size_t index) {
        return written_as_read(document, index) ||
               star_list_under_paragraph(source, document, index, read_by_pandoc) ||
               empty_star_item_under_text(source, document, index, read_by_pandoc) ||
               list_read_as_paragraph_text(source, document, index, read_by_pandoc) ||
               star_list_under_open_dash_list(source, document, index);
    };
    std::size_t i = begin;
    while (i < end) {
        if (!is_list_block(blocks[i])) {
            ++i;
            continue;
        }
        const bool bullets = starts_with_bullet(source, blocks[i]);
        std::vector<std::size_t> members{i};
        bool any_read = kept_as_read(i) || star_list_under_raw_dash_item(source, document, i);
        // A "-" item in a block right under the group, near a "*" or "+"
        // item that ends its last list (nested, say), is that item's sibling
        // in another list to a reader: written "-", the two would join.
        LastItem last = last_item_of(source, blocks[i]);
        const auto joins_last_item = [&](const MarkdownBlock& block) {
            return (last.bullet == '*' || last.bullet == '+') &&
                   holds_dash_item_near(source, block, last.indent, true);
        };
        std::size_t next = i + 1;
        while (true) {
            std::size_t after = next;
            // Blank lines, lazy lines right under a list or a paragraph and
            // indented paragraphs, which continue an item.
            while (after < end) {
                const MarkdownBlock& block = blocks[after];
                const bool right_under =
                    !is_blank_block(blocks[after - 1]) && block.start == blocks[after - 1].end;
                if (is_blank_block(block) || (is_paragraph_block(block) &&
                                              (right_under || leading_blanks(source, block) > 0))) {
                    // A lazy line that starts with a definition marker or a
                    // dash line would, once the item's text is joined onto
                    // one line, make a term or a table head of that line;
                    // escaped, it would join the item on the next run. Both
                    // stay as read.
                    if (right_under && (starts_with_definition_marker(source, block) ||
                                        starts_with_dash_line(source, block) ||
                                        holds_line_ending_lazy_text(source, block))) {
                        any_read = true;
                        write_as_read(document, after);
                    }
                    ++after;
                } else if (written_apart_from_div_above(document, after)) {
                    break;
                } else if (!is_list_block(block) && leading_blanks(source, block) > 0) {
                    // An indented block after blank lines (a heading, code)
                    // may stand inside the last item, which goes on past it.
                    // Right under the list, an item line in it (under a
                    // line this parser took for heading text) may start
                    // another list to a reader. So may one in raw lines
                    // kept as read: an HTML block in the item ends where a
                    // line stands left of the item's text, and an item
                    // there is the list's next.
                    if ((right_under || block.kind.variant == BlockVariant::Verbatim) &&
                        holds_item_line(source, block)) {
                        any_read = true;
                        write_as_read(document, after);
                    }
                    // A rule there stands in the item too: rewritten, it
                    // would move to the margin and out of the list.
                    if (block.kind.variant == BlockVariant::ThematicBreak) {
                        document.blocks[after].kind.variant = BlockVariant::Verbatim;
                    }
                    any_read = any_read || (right_under && joins_last_item(block));
                    ++after;
                } else if (right_under && !is_list_block(block) && !is_code_fence_block(block)) {
                    // A div written as read right under the list may hold
                    // lines of its last item, which stay at its column only
                    // where the list does too.
                    any_read = any_read || starts_with_definition_marker(source, block) ||
                               starts_with_dash_line(source, block) || joins_last_item(block) ||
                               (block.kind.variant == BlockVariant::Verbatim &&
                                is_markdown_category(block, MarkdownBlockCategory::FencedDiv));
                    if (holds_item_line(source, block)) {
                        // Its item lines keep the group as read only while
                        // they are written as read themselves: a table
                        // rewritten here ("- |" as "| --- |") would free the
                        // group on the next run.
                        any_read = true;
                        write_as_read(document, after);
                    }
                    ++after;
                } else {
                    break;
                }
            }
            if (after == end || !is_list_block(blocks[after])) {
                break;
            }
            const bool after_bullets = starts_with_bullet(source, blocks[after]);
            // A list of the other kind than the group's first goes on with
            // the last list of its kind and marker in the block above.
            const bool goes_on_across_kinds =
                after_bullets != bullets &&
                last_shallow_marker_of_kind(source, blocks[members.back()], after_bullets) ==
                    last_shallow_marker_of_kind(source, blocks[after], after_bullets, true);
            if (after_bullets != bullets && !goes_on_across_kinds) {
                // Right under the lines above with no blank line between, a
                // list of the other kind that opens with a marker only
                // pandoc reads ("(x)") is lazy text to CommonMark, and the
                // items it holds may go on with this group's last list.
                if (!is_blank_block(blocks[after - 1]) &&
                    blocks[after].start == blocks[after - 1].end &&
                    starts_with_pandoc_only_marker(trim_unicode_white_space(
                        first_line_of(block_text(source, blocks[after]))))) {
                    any_read = true;
                }
                // A bullet list under a numbered one that holds "-" items
                // near its column would continue those once written "-".
                if (first_bullet(source, blocks[after]) != 0 &&
                    first_bullet(source, blocks[after]) != '-' &&
                    holds_dash_item_near(source, blocks[members.back()],
                                         leading_blanks(source, blocks[after]))) {
                    write_as_read(document, after);
                }
                break;
            }
            members.push_back(after);
            last = last_item_of(source, blocks[after]);
            // A first item indented past the group's first list may be a
            // nested item of the list before, whose other items that list
            // keeps as read. Lists of other bullets are apart, and writing
            // them all "-" would join them into one.
            any_read = any_read || kept_as_read(after) ||
                       leading_blanks(source, blocks[after]) > leading_blanks(source, blocks[i]) ||
                       (!goes_on_across_kinds &&
                        first_bullet(source, blocks[after]) != first_bullet(source, blocks[i]));
            next = after + 1;
        }
        if (any_read) {
            for (const std::size_t member : members) {
                write_as_read(document, member);
            }
        }
        i = next;
    }
}

} // namespace

void plan_markdown_item(const Source& source, Document& document, const FormatOptions& options,
                        std::size_t i, bool write_ahead) {
    const MarkdownBlock& block = document.blocks[i];
    const DirectiveState& state = state_at(document, block.state);
    const std::optional<PlanType> type = plan_type_of(block.kind.variant);
    const bool heading = block.kind.variant == BlockVariant::AtxHeading ||
                         block.kind.variant == BlockVariant::SetextHeading;
    if (state.skip == TriState::Yes || block.kind.variant == BlockVariant::DirectiveComment) {
        return;
    }
    if (block.kind.variant == BlockVariant::ThematicBreak) {
        if (moved_line_after_list(source, document, i, options.horizontal_rule)) {
            document.blocks[i].kind.variant = BlockVariant::Verbatim;
        }
        return;
    }
    if (!type && !heading) {
        return;
    }
    const FormatOptions scope = markdown_options_for_state(options, state);
    if (type) {
        const std::string_view text = block_text(source, block);
        if (const std::uint64_t number = plan_number(document, i)) {
            refresh_planned_block(source, block, *type, document, scope, document.plans[number - 1],
                                  document.plan_work[number - 1], write_ahead);
        } else {
            PlannedBlock planned =
                plan_block(source, block, document.end, state, options, *type, true,
                           opening_cut_of(document, block, *type), write_ahead);
            planned.record.options = plan_options_number(document, scope);
            store_block_plan(document, i, std::move(planned.slot), std::move(planned.record));
        }
        // The line under such a quote is written as read as well: written
        // otherwise ("~ e" filled as "~" and "e") it may no longer be one
        // that keeps the quote as read, and the next run would format it.
        if (quote_over_term_or_table_line(source, document, i) ||
            (i > 0 && quote_over_term_or_table_line(source, document, i - 1))) {
            write_as_read(document, i);
        }
        if (is_table(*type)) {
            const std::uint64_t number = plan_number(document, i);
            if (number == 0) {
                internal_error("planned table");
            }
            BlockPlanSlot& slot = document.plans[number - 1];
            if (!slot.verbatim) {
                std::string formatted = *type == PlanType::PipeTable
                                            ? format_pipe_table(text, scope)
                                            : format_grid_table(text, scope);
                if (redrawn_line_underlines_text_above(source, document, i, formatted) ||
                    moved_line_after_list(source, document, i, first_line_of(formatted))) {
                    formatted = std::string(text);
                }
                slot.rendered = std::make_unique<WrapResult>(single_text_piece(formatted));
                slot.written.reset();
            }
        }
    } else {
        plan_heading(source, document, i, scope);
    }
    if (write_ahead) {
        write_rendered_ahead(source, document, i);
    }
}

bool closes_list_groups(const Source& source, const Document& document, std::size_t index) {
    // Mirrors where keep_list_groups_whole stops reaching forward: a block
    // that is neither blank, nor a paragraph, nor a list, after a blank line
    // or text outside any block, or a code fence, or a div the writer puts
    // apart from the div above.
    const std::vector<MarkdownBlock>& blocks = document.blocks;
    if (index == 0 || index >= blocks.size()) {
        return index == 0;
    }
    const MarkdownBlock& block = blocks[index];
    if (is_list_block(block) || is_blank_block(block) || is_paragraph_block(block)) {
        return false;
    }
    if (written_apart_from_div_above(document, index)) {
        return true;
    }
    if (leading_blanks(source, block) > 0) {
        return false;
    }
    const bool right_under =
        !is_blank_block(blocks[index - 1]) && block.start == blocks[index - 1].end;
    return !right_under || is_code_fence_block(block);
}

void keep_list_groups_between(const Source& source, Document& document, std::size_t begin,
                              std::size_t end, bool read_by_pandoc) {
    keep_list_groups_whole(source, document, begin, end, read_by_pandoc);
}

void plan_markdown_items(const Source& source, Document& document, const FormatOptions& options,
                         bool write_ahead) {
    if (document.skip) {
        return;
    }
    for (std::size_t i = 0; i < document.blocks.size(); ++i) {
        plan_markdown_item(source, document, options, i, write_ahead);
    }
    keep_list_groups_whole(source, document, 0, document.blocks.size(),
                           options.pandoc_abbreviations);
}

const Source& top_level_planning_source(const Source& source, const Document& document,
                                        FormatOptions& options) {
    // A document that owns its text (Markdown taken out of a host-language
    // string) is planned against it; its offsets mean nothing in the caller's.
    const Source& own_source = document.source ? *document.source : source;
    if (document.options != FormatOptions{}) {
        options = document.options;
    }
    if (own_source.newline != NewlineStyle::None) {
        options.newline = std::string(newline_text(own_source.newline));
    }
    return own_source;
}

void plan_block_child(const Source& source, Document& document, const FormatOptions& options,
                      std::size_t index, bool write_ahead) {
    const MarkdownBlock& block = document.blocks[index];
    if (!owns_child(block.kind)) {
        return;
    }
    const DirectiveState& state = state_at(document, block.state);
    if (state.skip == TriState::Yes) {
        return;
    }
    const std::uint64_t child = block.kind.fields().child;
    internal_check(child < document.children.size(), "child document index out of range");
    document.children[child].inside_fenced_div =
        document.inside_fenced_div || block.kind.variant == BlockVariant::FencedDiv;
    plan_child(source, document, child, markdown_options_for_state(options, state), write_ahead);
}

void plan_markdown_document(const Source& source, Document& document, FormatOptions& options,
                            bool top_level, bool write_ahead) {
    // A document written exactly as read needs no plan, nor do its children.
    if (document.skip) {
        return;
    }
    const Source& own_source =
        top_level ? top_level_planning_source(source, document, options) : source;

    plan_markdown_items(own_source, document, FormatOptions(options), write_ahead);

    const bool yaml_holds_markdown = document.yaml.has_value() && document.has_markdown_plans;
    if (yaml_holds_markdown) {
        // Flow scalars that YAML planning chose to format as Markdown, again
        // under this document's options; a scalar whose options did not
        // change keeps its plan.
        for (YamlNode& node : document.yaml->nodes) {
            if (plan_is_rendered(node.plan, RenderStyle::MarkdownScalar)) {
                const DirectiveState& state = state_at(document, node.state);
                plan_markdown_scalar(own_source, node, markdown_scalar_options(options, state),
                                     state.delimiters, &format_embedded_markdown);
            }
        }
    }

    for (std::size_t i = 0; i < document.blocks.size(); ++i) {
        plan_block_child(own_source, document, options, i, write_ahead);
    }
    if (yaml_holds_markdown) {
        // Block scalars holding a nested Markdown document.
        for (std::size_t n = 0; n < document.yaml->nodes.size(); ++n) {
            const YamlNode& node = document.yaml->nodes[n];
            if (node.plan.kind != RenderPlanKind::NestedDocument ||
                !std::holds_alternative<YamlScalar>(node.payload)) {
                continue;
            }
            const DirectiveState& state = state_at(document, node.state);
            plan_child(own_source, document, node.plan.document,
                       markdown_options_for_state(options, state), write_ahead);
        }
    }
}

void reset_document_plans(Document& document) {
    // Iterative, so that a deep tree of nested documents costs no stack.
    std::vector<Document*> pending{&document};
    while (!pending.empty()) {
        Document* current = pending.back();
        pending.pop_back();
        current->plan_work.clear();
        current->plan_work.shrink_to_fit();
        current->plan_options.clear();
        current->plan_options.shrink_to_fit();
        for (Document& child : current->children) {
            pending.push_back(&child);
        }
    }
}

std::optional<WrapResult> take_first_block_plan(Document& document) {
    if (document.blocks.empty()) {
        return std::nullopt;
    }
    if (document.plan_index.empty() || document.plan_index[0] == 0) {
        return std::nullopt;
    }
    const std::uint64_t number = document.plan_index[0];
    internal_check(number <= document.plans.size(), "block plan index out of range");
    BlockPlanSlot& slot = document.plans[number - 1];
    if (slot.verbatim || !slot.rendered) {
        return std::nullopt;
    }
    std::optional<WrapResult> rendered = std::move(*slot.rendered);
    slot.rendered.reset();
    return rendered;
}

} // namespace tovrin

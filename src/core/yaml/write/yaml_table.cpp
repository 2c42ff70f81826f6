// YAML tables (see the header). Each item becomes a row; a run of items with
// no comment or blank line between them is one group, whose cells are
// measured column by column before any row is written, so that the cells of
// one column start at the same position. The comments of a group's rows stand
// in one column after its longest commented row.
#include "core/yaml/write/yaml_table.h"

#include "core/ascii.h"
#include "core/internal_error.h"
#include "core/yaml/plan/widths.h"
#include "core/yaml/write/emit_context.h"
#include "core/yaml/write/emit_region.h"
#include "core/yaml/write/flow_render.h"

#include <algorithm>
#include <optional>
#include <variant>

namespace tovrin {

namespace {

// The rows and cells collected for the group being built.
struct TableGroup {
    // Each row finds its cells by first_cell and cell_count, so the two lists are filled together
    // and must be cleared together.
    std::vector<YamlTableRow> rows;
    std::vector<YamlTableCell> cells;
};

// Keeps only the byte range; render_table_row cuts the comment's text out of the source when it
// writes the row.
void set_row_comment(YamlTableRow& row, Span comment) {
    row.has_comment = true;
    row.comment_start = comment.begin_offset();
    row.comment_end = comment.end_offset();
}

// The cells of a flow mapping row in braces; false when it cannot be a row.
bool collect_flow_cells(const YamlMeasureContext& measure, const YamlFlowMapping& mapping,
                        TableGroup& group) {
    // A row has no place for lines inside the mapping, a tag or an anchor. An empty mapping is
    // refused because render_table_row requires at least one cell in each row.
    if (!mapping.braces || mapping.has_trivia || !mapping.trivia.empty() || mapping.tag.present() ||
        mapping.anchor.present() || mapping.entries.empty()) {
        return false;
    }
    // All entries are checked before the first cell is pushed. An entry whose value is 0 has no
    // value node and cannot fill a cell.
    for (const YamlFlowEntry& entry : mapping.entries) {
        if (flow_entry_keeps_collection_as_written(measure, entry) || entry.value == 0) {
            return false;
        }
    }
    for (const YamlFlowEntry& entry : mapping.entries) {
        // The key span is empty because a flow key is measured from its node. A failure here can
        // leave earlier cells of this mapping in the group, which is harmless: write_table gives
        // up at once and drops the group.
        const std::optional<std::uint64_t> width =
            table_cell_width(measure, Span{}, entry.key, entry.value);
        if (!width) {
            return false;
        }
        group.cells.push_back(YamlTableCell{0, entry.key, 0, 0, *width, entry.value});
    }
    return true;
}

// The cells of a block mapping row (fmt: compact table only).
bool collect_block_cells(const YamlMeasureContext& measure, const YamlBlockMapping& mapping,
                         TableGroup& group) {
    if (mapping.tag.present() || mapping.anchor.present() || mapping.entries.empty()) {
        return false;
    }
    for (const YamlMappingEntry& entry : mapping.entries) {
        if (entry.explicit_key) {
            return false;
        }
    }
    // The entries move onto one line, so a comment or blank line between them would have nowhere
    // to go; such a mapping is refused.
    for (const YamlMappingEntry& entry : mapping.entries) {
        if (!entry.leading_trivia.empty() || entry.trailing_comment.present() || entry.value == 0 ||
            yaml_node_protected(measure, entry.value)) {
            return false;
        }
        const std::optional<std::uint64_t> width =
            table_cell_width(measure, entry.key_span, entry.key, entry.value);
        if (!width) {
            return false;
        }
        // Kind 1 makes write_cell rebuild the key span from these two offsets and render the key
        // from it.
        group.cells.push_back(YamlTableCell{1, entry.key, entry.key_span.begin_offset(),
                                            entry.key_span.end_offset(), *width, entry.value});
    }
    return true;
}

// Adds the item as a row of the group; false when it cannot be one.
bool collect_row(const YamlMeasureContext& measure, const YamlSequenceItem& item,
                 std::uint8_t table_form, TableGroup& group) {
    if (item.value == 0 || yaml_node_protected(measure, item.value)) {
        return false;
    }
    const YamlNode& value = measured_node(measure, item.value);
    YamlTableRow row;
    row.item_line = item.item_line;
    // Taken before the cells are collected, so that the count below is the growth of the list:
    // with 5 cells already there and 3 entries in this item, first_cell is 5 and cell_count 3.
    row.first_cell = static_cast<std::uint32_t>(group.cells.size());
    Span flow_comment;
    if (const auto* flow = yaml_flow_mapping_if(value)) {
        if (!collect_flow_cells(measure, *flow, group)) {
            return false;
        }
        flow_comment = flow->trailing_comment;
    } else if (const auto* block = yaml_block_mapping_if(value)) {
        // A flow mapping can be a row in either form, a block mapping only in the compact one. The
        // form is tested first, so no cells are collected for a block mapping that is refused for
        // it.
        if (table_form != kYamlCompactTableForm || !collect_block_cells(measure, *block, group)) {
            return false;
        }
    } else {
        return false;
    }
    // One cell per entry, and entries are fewer than nodes, whose count fits
    // 32 bits.
    row.cell_count = static_cast<std::uint32_t>(group.cells.size() - row.first_cell);
    // A row holds one comment range; the item's comment takes precedence over the flow mapping's.
    if (item.trailing_comment.present()) {
        set_row_comment(row, item.trailing_comment);
    } else if (flow_comment.present()) {
        set_row_comment(row, flow_comment);
    }
    group.rows.push_back(row);
    return true;
}

// Both lists are emptied even when writing failed, so first_cell counts from 0 again in the next
// group.
bool flush_group(std::string& output, const YamlEmitContext& context, TableGroup& group,
                 std::uint64_t indentation) {
    if (group.rows.empty()) {
        return true;
    }
    const bool written = render_table_row(output, context, group.rows, group.cells, indentation);
    group.rows.clear();
    group.cells.clear();
    return written;
}

// One pass over the items, writing each group as soon as it is complete. A later item can
// therefore fail after earlier groups are already in the output; emit_yaml_table takes them out
// again.
bool write_table(std::string& output, const YamlEmitContext& context, std::uint32_t sequence,
                 std::uint64_t indentation, std::uint8_t table_form) {
    const YamlMeasureContext measure = measure_context_for_emit(*context.source, *context.model);
    const YamlNode& node = measured_node(measure, sequence);
    const auto* block = yaml_block_sequence_if(node);
    if (block == nullptr || block->items.empty()) {
        return false;
    }
    const std::string_view text = context.source->text;
    TableGroup group;
    for (std::size_t i = 0; i < block->items.size(); ++i) {
        const YamlSequenceItem& item = block->items[i];
        if (!item.leading_trivia.empty()) {
            if (i == 0) {
                if (!span_records_equal(yaml_trivia(*context.model, item.leading_trivia),
                                        yaml_trivia(*context.model, node.leading_trivia))) {
                    append_source_spans(output, text,
                                        yaml_trivia(*context.model, item.leading_trivia));
                }
            } else {
                // The rows collected so far come before these lines in the source, so they are
                // written first. Items A and B, a comment, then C give the group A, B, the
                // comment, and the group C, each with its own column widths.
                if (!flush_group(output, context, group, indentation)) {
                    return false;
                }
                append_source_spans(output, text, yaml_trivia(*context.model, item.leading_trivia));
            }
        }
        if (!collect_row(measure, item, table_form, group)) {
            return false;
        }
    }
    // No trivia follows the last item to close its group, so it is written here.
    return flush_group(output, context, group, indentation);
}

// Writes what the cell's width measured: key, colon and space, value. The caller computes its fill
// from that width alone, so text of another length would shift the columns after it.
bool write_cell(std::string& output, const YamlEmitContext& context, const YamlTableCell& cell) {
    if (cell.key_kind == 0) {
        if (!render_node_inline(output, context, cell.key_node, true)) {
            return false;
        }
    } else if (!render_inline_entry(output, context, new_span(cell.key_start, cell.key_end),
                                    cell.key_node)) {
        return false;
    }
    output.append(": ");
    return render_node_inline(output, context, cell.value_node, true);
}

} // namespace

bool emit_yaml_table(std::string& output, const YamlEmitContext& context, std::uint32_t sequence,
                     std::uint64_t indentation, std::uint8_t table_form) {
    // Text the caller had already written lies before this length and survives a failure.
    const std::size_t before = output.size();
    if (write_table(output, context, sequence, indentation, table_form)) {
        return true;
    }
    output.resize(before);
    return false;
}

// Works in three passes: the width of each column, the length of each row if there are comments,
// then the text. The second pass predicts what the third writes, so a change to the fill or
// punctuation in one must be made in the other.
bool render_table_row(std::string& output, const YamlEmitContext& context,
                      const std::vector<YamlTableRow>& rows,
                      const std::vector<YamlTableCell>& cells, std::uint64_t indentation) {
    bool any_comment = false;
    std::size_t most_cells = 0;
    for (const YamlTableRow& row : rows) {
        // The start is compared first, so that the subtraction cannot wrap.
        internal_check(row.cell_count > 0 && row.first_cell <= cells.size() &&
                           row.cell_count <= cells.size() - row.first_cell,
                       "table row cells lie inside the cell list");
        any_comment = any_comment || row.has_comment;
        most_cells = std::max<std::size_t>(most_cells, row.cell_count);
    }
    // The last column needs no fill unless a comment follows some row.
    const std::size_t padded_columns = any_comment ? most_cells : most_cells - 1;
    std::vector<std::uint64_t> column_width(padded_columns, 0);
    for (const YamlTableRow& row : rows) {
        // Rows may differ in length; a short row has no say in the columns it lacks.
        for (std::size_t c = 0; c < row.cell_count && c < padded_columns; ++c) {
            column_width[c] = std::max(column_width[c], cells[row.first_cell + c].width);
        }
    }

    // The length of each row as written, for the comment column.
    std::vector<std::uint64_t> row_length(rows.size(), 0);
    std::uint64_t longest_commented = 0;
    if (any_comment) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const YamlTableRow& row = rows[r];
            // The 3 characters are the dash, the space and the opening brace.
            std::uint64_t length = indentation + 3;
            for (std::size_t c = 0; c < row.cell_count; ++c) {
                const std::uint64_t width = cells[row.first_cell + c].width;
                const bool padded = c < padded_columns && column_width[c] >= width;
                if (c + 1 < row.cell_count) {
                    // Width, comma, fill and one space. In a column 8 wide, a cell of 5 takes 5 +
                    // 1 + 4 = 10 and a cell of 8 takes 8 + 1 + 1 = 10, so the next cell starts at
                    // the same place in both rows.
                    length += width + 1 + (padded ? column_width[c] - width + 1 : 1);
                } else {
                    // With a comment in the group all columns are padded, so the last cell is
                    // filled up to the closing brace, without a comma.
                    length += c < padded_columns ? std::max(width, column_width[c]) : width;
                }
            }
            length += 1;
            row_length[r] = length;
            // A long row without a comment does not push the comment column to the right.
            if (row.has_comment) {
                longest_commented = std::max(longest_commented, length);
            }
        }
    }

    const std::string_view text = context.source->text;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const YamlTableRow& row = rows[r];
        push_spaces(output, indentation);
        output.append("- {");
        for (std::size_t c = 0; c < row.cell_count; ++c) {
            const YamlTableCell& cell = cells[row.first_cell + c];
            if (!write_cell(output, context, cell)) {
                return false;
            }
            const bool padded = c < padded_columns && column_width[c] >= cell.width;
            if (c + 1 < row.cell_count) {
                // The comma stays next to its value; the fill comes after it.
                output.push_back(',');
                push_spaces(output, padded ? column_width[c] - cell.width + 1 : 1);
            } else if (any_comment && c < padded_columns && column_width[c] > cell.width) {
                push_spaces(output, column_width[c] - cell.width);
            }
        }
        output.push_back('}');
        if (row.has_comment) {
            // Commented rows of length 20 and 26 get gaps of 7 and 1, so both comments start after
            // 27 characters. The gap is never below 1, which keeps the comment apart from the
            // brace.
            const std::uint64_t gap =
                longest_commented >= row_length[r] ? longest_commented - row_length[r] + 1 : 1;
            push_spaces(output, gap);
            output.append(trim_ascii_whitespace_end(
                range_text(text, static_cast<std::size_t>(row.comment_start),
                           static_cast<std::size_t>(row.comment_end))));
        }
        // The line ending is taken from the item's own line in the source, not from a fixed
        // newline.
        output.append(span_line_ending(text, row.item_line));
    }
    return true;
}

} // namespace tovrin

// YAML tables: a block sequence of mappings under `fmt: table` or
// `fmt: compact table`, written one flow mapping per item line with the cells
// of each column starting at the same position and the rows' comments aligned
// in one column. Items are collected into groups (runs of items with no
// comment or blank line between them); each group is measured and written on
// its own, and the lines between groups are copied as read.
#pragma once

#include "core/source.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tovrin {

struct YamlEmitContext;

// One sequence item of a group.
struct YamlTableRow {
    bool has_comment = false;
    std::uint64_t comment_start = 0; // zero-based byte offsets; with has_comment only
    std::uint64_t comment_end = 0;
    Span item_line;               // the item's line, terminator included
    std::uint32_t first_cell = 0; // index into the group's cell list
    std::uint32_t cell_count = 0;
};

// One mapping entry of a row.
struct YamlTableCell {
    std::uint8_t key_kind = 0; // 0 flow-mapping entry (key node), 1 block-mapping entry
    std::uint32_t key_node = 0;
    std::uint64_t key_start = 0; // zero-based byte range of the key span; kind 1 only
    std::uint64_t key_end = 0;
    std::uint64_t width = 0; // key width + 2 + value width, in characters
    std::uint32_t value_node = 0;
};

// The table forms of a directive state.
inline constexpr std::uint8_t kYamlTableForm = 0;        // fmt: table
inline constexpr std::uint8_t kYamlCompactTableForm = 1; // fmt: compact table

// Writes the block sequence node as a table at the given indentation. The
// first item's leading trivia are written unless they are the sequence node's
// own (already written by node emission). False when some item cannot be a
// row; the output is then cut back to its length before the call.
bool emit_yaml_table(std::string& output, const YamlEmitContext& context, std::uint32_t sequence,
                     std::uint64_t indentation, std::uint8_t table_form);

// Writes one group of rows. False when a key or value cannot be written
// inline (the output may then hold part of the group).
bool render_table_row(std::string& output, const YamlEmitContext& context,
                      const std::vector<YamlTableRow>& rows,
                      const std::vector<YamlTableCell>& cells, std::uint64_t indentation);

} // namespace tovrin

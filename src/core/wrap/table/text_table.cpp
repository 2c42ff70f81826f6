// Multiline and simple tables: dash lines, cutting lines at display columns,
// and the fit and preserve layouts.
#include "core/wrap/table/text_table.h"

#include "core/ascii.h"
#include "core/directives/comments.h"
#include "core/internal_error.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/wrap/inline/trim.h"

#include <algorithm>

namespace tovrin {

namespace {

// Whether the character ending just before offset, and the one starting at
// offset, are both visible: a word that a cell boundary would cut in two.
bool word_crosses(std::string_view line, std::uint64_t offset) {
    if (offset == 0 || offset >= line.size()) {
        return false;
    }
    char32_t previous =
        decode_utf8_char(line, static_cast<std::size_t>(previous_char_start(line, offset)))
            .code_point;
    char32_t next = decode_utf8_char(line, static_cast<std::size_t>(offset)).code_point;
    return !is_unicode_white_space(previous) && !is_unicode_white_space(next);
}

// The byte offset of every column's start in one line (the line's end when
// the line is shorter), by character display width.
std::vector<std::uint64_t> column_offsets(std::string_view line,
                                          const std::vector<TableColumn>& columns) {
    std::vector<std::uint64_t> offsets;
    offsets.reserve(columns.size());
    std::uint64_t width = 0;
    std::size_t offset = 0;
    for (const TableColumn& column : columns) {
        while (offset < line.size() && width < column.start) {
            DecodedChar decoded = decode_utf8_char(line, offset);
            width += static_cast<std::uint64_t>(char_display_width(decoded.code_point));
            offset += decoded.length;
        }
        offsets.push_back(offset);
    }
    return offsets;
}

std::vector<std::string_view> cells_at(std::string_view line,
                                       const std::vector<std::uint64_t>& offsets) {
    std::vector<std::string_view> cells;
    cells.reserve(offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        std::uint64_t end =
            i + 1 < offsets.size() ? std::max(offsets[i + 1], offsets[i]) : line.size();
        cells.push_back(line.substr(offsets[i], end - offsets[i]));
    }
    return cells;
}

// Text that no cell can hold whole: visible text left of the first column,
// or a word that runs across a column boundary.
bool loses_text(std::string_view line, const std::vector<std::uint64_t>& offsets) {
    if (offsets.empty()) {
        return false;
    }
    if (!is_only_unicode_white_space(line.substr(0, offsets[0]))) {
        return true;
    }
    for (std::size_t i = 1; i < offsets.size(); ++i) {
        if (word_crosses(line, offsets[i])) {
            return true;
        }
    }
    return false;
}

// The raw cell up to its last character that is not White_Space.
std::string_view up_to_last_visible(std::string_view cell) {
    std::string_view trimmed = trim_unicode_white_space(cell);
    if (trimmed.empty()) {
        return {};
    }
    std::size_t end = static_cast<std::size_t>(trimmed.data() - cell.data()) + trimmed.size();
    return cell.substr(0, end);
}

TableAlignment alignment_of_raw_cell(std::string_view cell, std::uint64_t width) {
    std::string_view stretch = up_to_last_visible(cell);
    bool right_gap = string_display_width(stretch) < width;
    bool left_gap = !cell.empty() && cell.front() == ' ';
    if (right_gap && left_gap) {
        return TableAlignment::Centre;
    }
    if (right_gap) {
        return TableAlignment::Left;
    }
    if (left_gap) {
        return TableAlignment::Right;
    }
    return TableAlignment::None;
}

std::uint64_t content_width(std::string_view cell) {
    return std::max<std::uint64_t>(string_display_width(cell), char_display_width_sum(cell));
}

// Whether a header cell placed at its column still reads back with the
// column's alignment.
bool shows_alignment(std::string_view cell, const TableColumn& column) {
    std::uint64_t width = string_display_width(cell);
    switch (column.alignment) {
    case TableAlignment::Left:
    case TableAlignment::Right:
        return width < column.width;
    case TableAlignment::Centre:
        return width + 1 < column.width;
    case TableAlignment::None:
        return width >= column.width;
    }
    return true;
}

// Whether the header lines, placed in a column of the given width, read back
// with the given alignment: the line that decides (fewest characters up to
// its last visible one, the first of equals) must show it.
bool header_shows_alignment(const std::vector<std::optional<std::vector<std::string>>>& rows,
                            std::uint64_t first, std::uint64_t end, std::size_t column,
                            TableAlignment alignment, std::uint64_t width) {
    if (alignment == TableAlignment::None) {
        return true;
    }
    std::optional<TableAlignment> shown;
    std::uint64_t fewest = 0;
    for (std::uint64_t line = first; line < end; ++line) {
        if (!rows[line] || column >= rows[line]->size() || (*rows[line])[column].empty()) {
            continue;
        }
        std::string_view cell = (*rows[line])[column];
        std::uint64_t cell_width = string_display_width(cell);
        std::uint64_t spare = width > cell_width ? width - cell_width : 0;
        std::uint64_t offset = alignment == TableAlignment::Right    ? spare
                               : alignment == TableAlignment::Centre ? spare / 2
                                                                     : 0;
        std::uint64_t characters = offset + count_utf8_chars(cell);
        if (!shown || characters < fewest) {
            fewest = characters;
            bool right_gap = offset + cell_width < width;
            bool left_gap = offset > 0;
            shown = right_gap && left_gap ? TableAlignment::Centre
                    : right_gap           ? TableAlignment::Left
                    : left_gap            ? TableAlignment::Right
                                          : TableAlignment::None;
        }
    }
    return !shown || *shown == alignment;
}

// New columns for the fit layout, left to right from display column 0: the
// dashes reach past the header text on the side that tells the alignment and
// cover the widest cell.
void fit_columns(std::vector<TableColumn>& columns,
                 const std::vector<std::optional<std::vector<std::string>>>& rows,
                 std::uint64_t first, std::uint64_t end) {
    std::uint64_t position = 0;
    for (std::size_t column = 0; column < columns.size(); ++column) {
        std::optional<std::string_view> header;
        std::size_t fewest = 0;
        std::uint64_t widest = 0;
        for (std::uint64_t line = first; line < end; ++line) {
            if (!rows[line] || column >= rows[line]->size() || (*rows[line])[column].empty()) {
                continue;
            }
            std::string_view cell = (*rows[line])[column];
            std::size_t characters = count_utf8_chars(cell);
            if (!header || characters < fewest) {
                header = cell;
                fewest = characters;
            }
            widest = std::max<std::uint64_t>(widest, string_display_width(cell));
        }
        std::uint64_t h = header ? string_display_width(*header) : 0;
        std::uint64_t m = 0;
        for (const std::optional<std::vector<std::string>>& row : rows) {
            if (row && column < row->size()) {
                m = std::max(m, content_width((*row)[column]));
            }
        }
        std::uint64_t dash = h;
        switch (columns[column].alignment) {
        case TableAlignment::Left:
        case TableAlignment::Right:
            dash = std::max(h + 1, m);
            break;
        case TableAlignment::Centre:
            dash = std::max(h + 2, m);
            break;
        case TableAlignment::None:
            break;
        }
        dash = std::max<std::uint64_t>(dash, 3);
        if (!header_shows_alignment(rows, first, end, column, columns[column].alignment, dash)) {
            // Another header line would decide on the next run and read
            // differently: the dashes reach past every header line instead.
            std::uint64_t margin = columns[column].alignment == TableAlignment::Centre ? 2 : 1;
            dash = std::max(dash, widest + margin);
        }
        columns[column].start = position;
        columns[column].width = dash;
        position += std::max(dash, m) + 2;
    }
}

} // namespace

bool is_dash_segment(std::string_view text) {
    if (text.size() < 3) {
        return false;
    }
    bool has_dash = false;
    for (char c : text) {
        if (c == '-' || c == '=') {
            has_dash = true;
        } else if (c != ':') {
            return false;
        }
    }
    return has_dash;
}

bool is_dash_line(std::string_view line) {
    std::size_t words = 0;
    std::size_t offset = 0;
    std::size_t word_start = 0;
    bool in_word = false;
    while (offset <= line.size()) {
        bool white = true;
        std::size_t length = 1;
        if (offset < line.size()) {
            DecodedChar decoded = decode_utf8_char(line, offset);
            white = is_unicode_white_space(decoded.code_point);
            length = decoded.length;
        }
        // Every word must be made of "-", "=" and ":": a word holding any
        // other character fails here, without the rest of the line decoded.
        if (!white &&
            (length != 1 || (line[offset] != '-' && line[offset] != '=' && line[offset] != ':'))) {
            return false;
        }
        if (white && in_word) {
            if (!is_dash_segment(line.substr(word_start, offset - word_start))) {
                return false;
            }
            ++words;
            in_word = false;
        } else if (!white && !in_word) {
            word_start = offset;
            in_word = true;
        }
        offset += length;
    }
    return words >= 2;
}

bool is_table_rule_line(std::string_view line) {
    std::string_view trimmed = trim_unicode_white_space(line);
    if (trimmed.size() < 3) {
        return false;
    }
    return std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c == '-' || c == '='; });
}

std::optional<std::vector<TableColumn>> split_dash_line(std::string_view line) {
    std::vector<TableColumn> columns;
    std::size_t offset = 0;
    while (offset < line.size()) {
        if (is_ascii_whitespace(line[offset])) {
            ++offset;
            continue;
        }
        std::size_t start = offset;
        while (offset < line.size() && !is_ascii_whitespace(line[offset])) {
            ++offset;
        }
        if (!is_dash_segment(line.substr(start, offset - start))) {
            return std::nullopt;
        }
        columns.push_back(TableColumn{start, offset - start, TableAlignment::None});
    }
    if (columns.size() < 2) {
        return std::nullopt;
    }
    return columns;
}

std::vector<std::string_view> split_at_display_columns(std::string_view line,
                                                       const std::vector<TableColumn>& columns) {
    return cells_at(line, column_offsets(line, columns));
}

void place_grid_cells(std::string& out, const std::vector<std::string>& cells,
                      const std::vector<TableColumn>& columns) {
    std::uint64_t position = 0;
    bool touching = false; // the output ends with a cell's text
    std::size_t count = std::min(cells.size(), columns.size());
    // Empty cells at the end of the line get no spaces: trailing blanks mean
    // nothing to a table and may change what the line is ("e.   " starts a
    // list item, "e." does not).
    while (count > 0 && cells[count - 1].empty()) {
        --count;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const TableColumn& column = columns[i];
        std::uint64_t width = string_display_width(cells[i]);
        std::uint64_t spare = column.width > width ? column.width - width : 0;
        std::uint64_t offset = 0;
        if (column.alignment == TableAlignment::Right) {
            offset = spare;
        } else if (column.alignment == TableAlignment::Centre) {
            offset = spare / 2;
        }
        std::uint64_t target = column.start + offset;
        if (target > position) {
            append_spaces(out, target - position);
            position = target;
            touching = false;
        } else if (touching && !cells[i].empty()) {
            // An over-long cell pushes this one right, but a space stays
            // between them so that the two never read back as one word.
            out += ' ';
            ++position;
        }
        out += cells[i];
        position += char_display_width_sum(cells[i]);
        touching = touching || !cells[i].empty();
    }
}

std::optional<std::string> render_grid_rows(std::string_view text,
                                            const std::vector<std::string_view>& lines,
                                            std::vector<TableColumn> columns, std::uint64_t first,
                                            std::uint64_t end, const FormatOptions& options) {
    internal_check(first <= end && end <= lines.size(), "table alignment lines");
    internal_check(!columns.empty(), "table has columns");
    bool preserve = options.table_widths == TableWidths::Preserve;

    // Alignments: per column, the raw cell of the alignment lines with the
    // fewest characters up to its last visible one decides. A dash or rule
    // line among them holds no text: the fit layout redraws it to the new
    // widths, so its dashes would decide differently on the next run.
    std::vector<std::vector<std::string_view>> header_cells;
    for (std::uint64_t line = first; line < end; ++line) {
        if (is_dash_line(lines[line]) || is_table_rule_line(lines[line])) {
            continue;
        }
        header_cells.push_back(split_at_display_columns(lines[line], columns));
    }
    for (std::size_t column = 0; column < columns.size(); ++column) {
        std::optional<std::string_view> chosen;
        std::size_t fewest = 0;
        for (const std::vector<std::string_view>& cells : header_cells) {
            std::string_view cell = cells[column];
            std::string_view stretch = up_to_last_visible(cell);
            if (stretch.empty()) {
                continue;
            }
            std::size_t characters = count_utf8_chars(stretch);
            if (!chosen || characters < fewest) {
                chosen = cell;
                fewest = characters;
            }
        }
        columns[column].alignment =
            chosen ? alignment_of_raw_cell(*chosen, columns[column].width) : TableAlignment::None;
    }

    // Rows: every line that is not blank, a dash line or a rule line.
    std::vector<std::optional<std::vector<std::string>>> rows(lines.size());
    for (std::size_t line = 0; line < lines.size(); ++line) {
        std::string_view content = lines[line];
        if (is_only_unicode_white_space(content) || is_dash_line(content) ||
            is_table_rule_line(content)) {
            continue;
        }
        std::vector<std::uint64_t> offsets = column_offsets(content, columns);
        if (loses_text(content, offsets)) {
            return std::nullopt;
        }
        std::vector<std::string_view> raw = cells_at(content, offsets);
        std::vector<std::string> row;
        row.reserve(raw.size());
        for (std::size_t column = 0; column < raw.size(); ++column) {
            std::string cell =
                canonical_table_cell(normalize_table_cell(raw[column]), options.canonical);
            if (preserve && line >= first && line < end &&
                !shows_alignment(cell, columns[column])) {
                // The collapsed header text would no longer show the column's
                // alignment at the unchanged column; keep its own spacing.
                cell = canonical_table_cell(std::string(trim_unicode_white_space(raw[column])),
                                            options.canonical);
                // A cell that shows it only by the blanks before it (right
                // aligned, and wider than its column) would start at the
                // column and read back otherwise: the table stays as read.
                if (!shows_alignment(cell, columns[column])) {
                    return std::nullopt;
                }
            }
            row.push_back(std::move(cell));
        }
        rows[line] = std::move(row);
    }

    if (!preserve) {
        fit_columns(columns, rows, first, end);
    }

    TableLineEnding ending = table_line_ending(text, options);
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (std::size_t line = 0; line < lines.size(); ++line) {
        std::string_view content = lines[line];
        if (rows[line]) {
            place_grid_cells(out, *rows[line], columns);
        } else if (preserve || is_only_unicode_white_space(content)) {
            out += content;
        } else {
            char fill = content.find('=') != std::string_view::npos ? '=' : '-';
            if (is_dash_line(content)) {
                std::vector<std::string> runs;
                runs.reserve(columns.size());
                for (const TableColumn& column : columns) {
                    runs.emplace_back(static_cast<std::size_t>(column.width), fill);
                }
                place_grid_cells(out, runs, columns);
            } else {
                const TableColumn& last = columns.back();
                out.append(static_cast<std::size_t>(last.start + last.width), fill);
            }
        }
        out += ending.text;
    }
    if (!ending.final) {
        trim_line_ending(out);
    }
    return out;
}

} // namespace tovrin

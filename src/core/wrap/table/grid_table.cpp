// Grid tables: border parsing and drawing, content-line cells, and the grid
// layout itself.
#include "core/wrap/table/grid_table.h"

#include "core/directives/comments.h"
#include "core/unicode.h"
#include "core/wrap/block_start.h"

#include <algorithm>

namespace tovrin {

namespace {

// The pieces of text between separators: "a+b" gives "a" and "b".
std::vector<std::string_view> split_at_byte(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t found = text.find(separator, start);
        if (found == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, found - start));
        start = found + 1;
    }
}

bool is_content_line(std::string_view line) {
    std::string_view trimmed = trim_unicode_white_space(line);
    return trimmed.size() >= 2 && trimmed.front() == '|' && trimmed.back() == '|';
}

// The text between the outer pipes of a content line, split at every "|",
// each piece as it stands.
std::vector<std::string_view> raw_cells(std::string_view line) {
    std::string_view trimmed = trim_unicode_white_space(line);
    if (trimmed.size() < 2) {
        return {};
    }
    return split_at_byte(trimmed.substr(1, trimmed.size() - 2), '|');
}

std::size_t leading_spaces(std::string_view text) {
    return std::min(text.find_first_not_of(' '), text.size());
}

// Whether the lines of one cell of a row (the raw pieces of that column)
// carry block structure that trimming each line would change. Pandoc reads a
// cell's lines as Markdown blocks of their own after one padding space: a
// fence keeps its code's indentation, four spaces make code, a list item
// holds the indented lines after it. Lines that all read as paragraph text,
// each short of code's indentation, read the same trimmed and collapsed.
bool cell_holds_blocks(const std::vector<std::vector<std::string_view>>& lines,
                       std::size_t column) {
    for (const std::vector<std::string_view>& pieces : lines) {
        const std::string_view piece = pieces[column];
        const std::string_view content = trim_unicode_white_space(piece);
        if (content.empty()) {
            continue;
        }
        if (leading_spaces(piece) > 4 || continuation_starts_block(content)) {
            return true;
        }
    }
    return false;
}

// One line of a cell that keeps its block structure: the piece without the
// one padding space pandoc drops and without its trailing blanks, so that
// written after "| " it reads as it did.
std::string kept_cell_line(std::string_view piece) {
    if (piece.starts_with(' ')) {
        piece.remove_prefix(1);
    }
    return std::string(trim_unicode_white_space_end(piece));
}

void append_content_line(std::string& out, const std::vector<std::string>& cells,
                         const std::vector<std::uint64_t>& widths, std::string_view newline) {
    out += '|';
    for (std::size_t column = 0; column < widths.size(); ++column) {
        std::uint64_t width = string_display_width(cells[column]);
        std::uint64_t used = width;
        if (width != widths[column]) {
            out += ' ';
            ++used;
        }
        out += cells[column];
        if (widths[column] > used) {
            append_spaces(out, widths[column] - used);
        }
        out += '|';
    }
    out += newline;
}

} // namespace

std::optional<std::vector<std::uint64_t>> parse_grid_border(std::string_view line) {
    std::string_view trimmed = trim_unicode_white_space(line);
    if (trimmed.size() < 2 || trimmed.front() != '+' || trimmed.back() != '+') {
        return std::nullopt;
    }
    std::vector<std::uint64_t> widths;
    for (std::string_view segment : split_at_byte(trimmed.substr(1, trimmed.size() - 2), '+')) {
        std::string_view inner = segment;
        while (!inner.empty() && inner.front() == ':') {
            inner.remove_prefix(1);
        }
        while (!inner.empty() && inner.back() == ':') {
            inner.remove_suffix(1);
        }
        if (inner.empty() ||
            !std::all_of(inner.begin(), inner.end(), [](char c) { return c == '-' || c == '='; })) {
            return std::nullopt;
        }
        widths.push_back(segment.size());
    }
    return widths;
}

std::vector<TableAlignment> parse_pipe_alignments(std::string_view line) {
    std::string_view trimmed = trim_unicode_white_space(line);
    while (!trimmed.empty() && trimmed.front() == '+') {
        trimmed.remove_prefix(1);
    }
    while (!trimmed.empty() && trimmed.back() == '+') {
        trimmed.remove_suffix(1);
    }
    std::vector<TableAlignment> alignments;
    for (std::string_view segment : split_at_byte(trimmed, '+')) {
        alignments.push_back(alignment_from_colons(segment));
    }
    return alignments;
}

void render_grid_border(std::string& out, const std::vector<std::uint64_t>& widths, bool separator,
                        const std::vector<TableAlignment>& alignments, std::string_view newline) {
    char fill = separator ? '=' : '-';
    out += '+';
    std::size_t count = std::min(widths.size(), alignments.size());
    for (std::size_t column = 0; column < count; ++column) {
        auto bits = static_cast<unsigned>(alignments[column]);
        bool left = (bits & 1U) != 0;
        bool right = (bits & 2U) != 0;
        std::uint64_t colons = (left ? 1U : 0U) + (right ? 1U : 0U);
        std::uint64_t width = widths[column];
        if (left && width > 0) {
            out += ':';
        }
        out.append(static_cast<std::size_t>(width > colons ? width - colons : 0), fill);
        if (right && width > (left ? 1U : 0U)) {
            out += ':';
        }
        out += '+';
    }
    out += newline;
}

std::vector<std::string> table_cells_next(std::string_view line) {
    std::vector<std::string> cells;
    for (std::string_view piece : raw_cells(line)) {
        cells.push_back(normalize_table_cell(piece));
    }
    return cells;
}

std::optional<std::string> layout_grid_table(const std::vector<std::string_view>& lines,
                                             std::string_view text, const FormatOptions& options) {
    if (lines.empty()) {
        return std::nullopt;
    }
    std::optional<std::vector<std::uint64_t>> border = parse_grid_border(lines[0]);
    if (!border) {
        return std::nullopt;
    }
    const std::vector<std::uint64_t>& border_widths = *border;
    std::vector<TableAlignment> top_alignments = parse_pipe_alignments(lines[0]);

    std::vector<GridRow> rows;
    // The raw pieces of the open row's content lines: a cell is judged on
    // all its lines before any of them is normalised.
    std::vector<std::vector<std::string_view>> row_lines;
    for (std::size_t line = 1; line < lines.size(); ++line) {
        std::string_view content = lines[line];
        std::optional<std::vector<std::uint64_t>> closing = parse_grid_border(content);
        if (closing && *closing == border_widths) {
            if (row_lines.empty()) {
                return std::nullopt;
            }
            GridRow row;
            row.lines.resize(row_lines.size());
            for (std::size_t column = 0; column < border_widths.size(); ++column) {
                const bool keep = cell_holds_blocks(row_lines, column);
                for (std::size_t index = 0; index < row_lines.size(); ++index) {
                    const std::string_view piece = row_lines[index][column];
                    std::string cell = keep ? kept_cell_line(piece) : normalize_table_cell(piece);
                    const std::uint64_t width = string_display_width(cell);
                    // Written flush against its "|", a kept line that starts
                    // with a blank would lose a column of indentation.
                    if (width > border_widths[column] ||
                        (keep && cell.starts_with(' ') && width == border_widths[column] &&
                         options.table_widths == TableWidths::Preserve)) {
                        return std::nullopt;
                    }
                    row.lines[index].push_back(
                        keep ? std::move(cell)
                             : canonical_table_cell(std::move(cell), options.canonical));
                }
            }
            row.alignments = parse_pipe_alignments(content);
            row.header_separator = content.find('=') != std::string_view::npos;
            rows.push_back(std::move(row));
            row_lines.clear();
            continue;
        }
        if (!is_content_line(content)) {
            return std::nullopt;
        }
        std::vector<std::string_view> pieces = raw_cells(content);
        if (pieces.size() != border_widths.size()) {
            return std::nullopt;
        }
        row_lines.push_back(std::move(pieces));
    }
    if (!row_lines.empty() || rows.empty()) {
        return std::nullopt;
    }

    std::vector<std::uint64_t> widths = border_widths;
    if (options.table_widths != TableWidths::Preserve) {
        for (std::size_t column = 0; column < widths.size(); ++column) {
            std::uint64_t widest = 0;
            for (const GridRow& grid_row : rows) {
                for (const std::vector<std::string>& cells : grid_row.lines) {
                    widest = std::max<std::uint64_t>(widest, string_display_width(cells[column]));
                }
            }
            widths[column] = std::max<std::uint64_t>(widest + 2, 3);
        }
    }

    TableLineEnding ending = table_line_ending(text, options);
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    render_grid_border(out, widths, false, top_alignments, ending.text);
    for (const GridRow& grid_row : rows) {
        for (const std::vector<std::string>& cells : grid_row.lines) {
            append_content_line(out, cells, widths, ending.text);
        }
        render_grid_border(out, widths, grid_row.header_separator, grid_row.alignments,
                           ending.text);
    }
    if (!ending.final) {
        trim_line_ending(out);
    }
    return out;
}

} // namespace tovrin

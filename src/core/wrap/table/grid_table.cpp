// Grid tables: border parsing and drawing, content-line cells, and the grid
// layout itself.
#include "core/wrap/table/grid_table.h"

#include "core/directives/comments.h"
#include "core/unicode.h"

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
    std::string_view trimmed = trim_unicode_white_space(line);
    std::vector<std::string> cells;
    if (trimmed.size() < 2) {
        return cells;
    }
    for (std::string_view piece : split_at_byte(trimmed.substr(1, trimmed.size() - 2), '|')) {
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
    GridRow row;
    for (std::size_t line = 1; line < lines.size(); ++line) {
        std::string_view content = lines[line];
        std::optional<std::vector<std::uint64_t>> closing = parse_grid_border(content);
        if (closing && *closing == border_widths) {
            if (row.lines.empty()) {
                return std::nullopt;
            }
            row.alignments = parse_pipe_alignments(content);
            row.header_separator = content.find('=') != std::string_view::npos;
            rows.push_back(std::move(row));
            row = GridRow{};
            continue;
        }
        if (!is_content_line(content)) {
            return std::nullopt;
        }
        std::vector<std::string> cells = table_cells_next(content);
        if (cells.size() != border_widths.size()) {
            return std::nullopt;
        }
        for (std::size_t column = 0; column < cells.size(); ++column) {
            if (string_display_width(cells[column]) > border_widths[column]) {
                return std::nullopt;
            }
            cells[column] = canonical_table_cell(std::move(cells[column]), options.canonical);
        }
        row.lines.push_back(std::move(cells));
    }
    if (!row.lines.empty() || rows.empty()) {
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

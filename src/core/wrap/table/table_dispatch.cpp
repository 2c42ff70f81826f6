// Which kind a grid-planned table is, tried in the order multiline, grid,
// simple, with TABs expanded first.
#include "core/wrap/table/table_dispatch.h"

#include "core/lines.h"
#include "core/unicode.h"
#include "core/wrap/table/grid_table.h"
#include "core/wrap/table/text_table.h"

#include <vector>

namespace tovrin {

namespace {

// The columns and alignment lines of a multiline table, when the lines have
// that shape.
struct MultilineShape {
    std::vector<TableColumn> columns;
    std::uint64_t first = 1;
    std::uint64_t end = 1;
    std::size_t column_line = 0; // the dash line the columns come from
    // Whether pandoc reads the lines as a multiline table, which sizes its
    // columns; a headerless one without a blank line is a simple table to it.
    bool sized = true;
};

std::optional<MultilineShape> multiline_shape(const std::vector<std::string_view>& lines) {
    std::size_t column_line = 0;
    std::uint64_t end = 0;
    bool sized = true;
    if (is_dash_line(lines.front())) {
        std::vector<std::size_t> dash_lines;
        for (std::size_t line = 0; line < lines.size(); ++line) {
            if (is_dash_line(lines[line])) {
                dash_lines.push_back(line);
            }
        }
        if (dash_lines.size() == 3) {
            column_line = dash_lines[1];
            end = column_line;
        } else if (dash_lines.size() == 2) {
            // A headerless table: the first body line tells the alignments.
            column_line = 0;
            end = 2;
            sized = false;
            for (std::size_t line = 1; line < dash_lines[1]; ++line) {
                if (trim_unicode_white_space(lines[line]).empty()) {
                    sized = true;
                }
            }
        } else {
            return std::nullopt;
        }
    } else if (is_table_rule_line(lines.front()) && is_table_rule_line(lines.back())) {
        std::optional<std::size_t> found;
        for (std::size_t line = 1; line + 1 < lines.size(); ++line) {
            if (is_dash_line(lines[line])) {
                found = line;
                break;
            }
        }
        if (!found) {
            return std::nullopt;
        }
        column_line = *found;
        end = *found;
    } else {
        return std::nullopt;
    }
    std::optional<std::vector<TableColumn>> columns = split_dash_line(lines[column_line]);
    if (!columns) {
        return std::nullopt;
    }
    return MultilineShape{std::move(*columns), 1, end, column_line, sized};
}

// The line at index of a laid-out text, without its terminator.
std::string_view line_at(std::string_view text, std::size_t index) {
    LineIterator iterator{text, 0};
    std::size_t current = 0;
    while (std::optional<SourceLine> line = next_source_line(iterator)) {
        if (current++ == index) {
            return line->content;
        }
    }
    return {};
}

// Whether the dash line at index of a laid-out table has its runs where the
// source's columns start, and a last run as long as the source's.
bool same_column_line(std::string_view out, std::size_t index,
                      const std::vector<TableColumn>& source) {
    std::optional<std::vector<TableColumn>> columns = split_dash_line(line_at(out, index));
    if (!columns || columns->size() != source.size()) {
        return false;
    }
    for (std::size_t column = 0; column < source.size(); ++column) {
        if ((*columns)[column].start != source[column].start) {
            return false;
        }
    }
    return columns->back().width == source.back().width;
}

std::optional<std::vector<std::uint64_t>> first_border(std::string_view out) {
    return parse_grid_border(line_at(out, 0));
}

} // namespace

std::string expand_table_tabs(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::uint64_t column = 0;
    for (char c : text) {
        if (c == '\t') {
            std::uint64_t spaces = 4 - column % 4;
            out.append(static_cast<std::size_t>(spaces), ' ');
            column += spaces;
            continue;
        }
        out += c;
        if (c == '\n' || c == '\r') {
            column = 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) {
            ++column; // count characters, not bytes
        }
    }
    return out;
}

std::string format_grid_table(std::string_view text, const FormatOptions& options) {
    std::string expanded;
    std::string_view table = text;
    if (text.find('\t') != std::string_view::npos) {
        expanded = expand_table_tabs(text);
        table = expanded;
    }
    std::vector<std::string_view> lines;
    LineIterator iterator{table, 0};
    while (std::optional<SourceLine> line = next_source_line(iterator)) {
        lines.push_back(line->content);
    }

    // A layout that would lose text it cannot place leaves the table as read,
    // without trying the other kinds.
    auto laid_out = [&](std::optional<std::string> out) {
        return out ? std::move(*out) : std::string(text);
    };

    if (lines.size() > 2) {
        if (std::optional<MultilineShape> shape = multiline_shape(lines)) {
            std::vector<TableColumn> source_columns = shape->columns;
            std::optional<std::string> out = render_grid_rows(
                table, lines, std::move(shape->columns), shape->first, shape->end, options);
            // pandoc sizes a multiline table's columns by where the dash runs
            // of this line start and how long the last one is.
            if (out && shape->sized &&
                !same_column_line(*out, shape->column_line, source_columns)) {
                return std::string(text);
            }
            return laid_out(std::move(out));
        }
        if (std::optional<std::string> grid = layout_grid_table(lines, table, options)) {
            // pandoc sizes a grid table's columns by the lengths of its
            // border segments.
            if (first_border(*grid) != parse_grid_border(lines.front())) {
                return std::string(text);
            }
            return std::move(*grid);
        }
    }
    if (lines.size() >= 2) {
        if (std::optional<std::vector<TableColumn>> columns = split_dash_line(lines[1])) {
            return laid_out(render_grid_rows(table, lines, std::move(*columns), 0, 1, options));
        }
    }
    return std::string(text);
}

} // namespace tovrin

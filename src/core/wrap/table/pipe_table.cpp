// Pipe tables: splitting row lines into cells, the fit layout with padded
// columns and a canonical delimiter row, and the preserve layout that keeps
// every separator in its source column.
#include "core/wrap/table/pipe_table.h"

#include "core/directives/comments.h"
#include "core/internal_error.h"
#include "core/unicode.h"
#include "core/wrap/inline/composite.h"
#include "core/wrap/inline/scanner.h"
#include "core/wrap/protected_spans.h"

#include <algorithm>

namespace tovrin {

namespace {

bool ends_with_unescaped_pipe(std::string_view text) {
    if (text.empty() || text.back() != '|') {
        return false;
    }
    return !is_escaped(text, text.size() - 1);
}

std::uint64_t minimum_width(TableAlignment alignment) {
    switch (alignment) {
    case TableAlignment::None:
        return 3;
    case TableAlignment::Left:
    case TableAlignment::Right:
        return 4;
    case TableAlignment::Centre:
        return 5;
    }
    return 3;
}

std::uint64_t colon_count(TableAlignment alignment) {
    auto bits = static_cast<unsigned>(alignment);
    return (bits & 1U) + ((bits >> 1U) & 1U);
}

void render_delimiter_row(std::string& out, const std::vector<TableAlignment>& alignments,
                          const std::vector<std::uint64_t>& widths, bool git_form,
                          std::string_view newline) {
    out += '|';
    for (std::size_t column = 0; column < alignments.size(); ++column) {
        TableAlignment alignment = alignments[column];
        bool left_colon = alignment == TableAlignment::Left || alignment == TableAlignment::Centre;
        bool right_colon =
            alignment == TableAlignment::Right || alignment == TableAlignment::Centre;
        std::uint64_t dashes = 3;
        if (!git_form) {
            std::uint64_t colons = colon_count(alignment);
            dashes =
                widths[column] > colons ? std::max<std::uint64_t>(widths[column] - colons, 3) : 3;
        }
        out += ' ';
        if (left_colon) {
            out += ':';
        }
        out.append(static_cast<std::size_t>(dashes), '-');
        if (right_colon) {
            out += ':';
        }
        out += " |";
    }
    out += newline;
}

// Whether a "|" written right after text would be escaped by it.
bool ends_with_escaping_backslash(std::string_view text) {
    std::size_t run = 0;
    while (run < text.size() && text[text.size() - 1 - run] == '\\') {
        ++run;
    }
    return run % 2 == 1;
}

// Writes one cell of the preserve layout into its source width; false when
// the normalised cell no longer fits there. The separator flags tell whether
// a "|" stands before and after the cell.
bool place_preserved_cell(std::string& out, std::string_view cell, TableAlignment alignment,
                          std::uint64_t available, bool after_separator, bool before_separator) {
    std::uint64_t needed = string_display_width(cell);
    if (needed > available) {
        return false;
    }
    std::uint64_t spare = available - needed;
    std::uint64_t leading = 0;
    // A first cell with no pipe before it starts at the line start whatever
    // its alignment: spaces in front would be indentation, and four of them
    // would turn the row into indented code. A last cell with no pipe after
    // it ends the line: the spaces after it would be trailing white space,
    // trimmed from the file, so spaces put in front of it for its alignment
    // would narrow it on the next run. It is written left-aligned, with
    // nothing after it.
    switch (after_separator && before_separator ? alignment : TableAlignment::Left) {
    case TableAlignment::None:
    case TableAlignment::Left:
        leading = spare != 0 && after_separator ? 1 : 0;
        break;
    case TableAlignment::Right:
        leading = spare != 0 ? spare - 1 : 0;
        break;
    case TableAlignment::Centre:
        leading = spare / 2;
        break;
    }
    if (leading == spare && leading > 0 && before_separator && ends_with_escaping_backslash(cell)) {
        // The separator must not become an escaped pipe.
        --leading;
    }
    append_spaces(out, leading);
    out += cell;
    if (before_separator) {
        append_spaces(out, spare - leading);
    }
    return true;
}

std::optional<std::string> preserve_layout(std::string_view text,
                                           const std::vector<std::vector<std::string>>& rows,
                                           const std::vector<TableAlignment>& alignments,
                                           const TableLineEnding& ending) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    LineIterator lines{text, 0};
    std::size_t line_index = 0;
    std::size_t row_index = 0;
    while (auto line = next_source_line(lines)) {
        std::string_view content = line->content;
        if (line_index++ == 1) {
            out += content;
            out += ending.text;
            continue;
        }
        internal_check(row_index < rows.size(), "table row");
        const std::vector<std::string>& row = rows[row_index++];
        std::vector<CellRange> ranges = split_pipe_row(content);
        // Without an edge pipe, the padding written at that edge would read
        // back as indentation or trailing space and narrow the cell on the
        // next run: there the cell's width reaches to the line's start or
        // end, and the first cell starts at the line start.
        std::string_view body = trim_unicode_white_space(content);
        bool leading_pipe = !body.empty() && body.front() == '|';
        if (leading_pipe) {
            body.remove_prefix(1);
        }
        if (!leading_pipe) {
            ranges.front().start = 0;
        }
        bool trailing_pipe = ends_with_unescaped_pipe(body);
        if (!trailing_pipe) {
            ranges.back().end = content.size();
        }
        std::uint64_t previous_end = 0;
        std::size_t columns = std::min(ranges.size(), row.size());
        for (std::size_t column = 0; column < columns; ++column) {
            const CellRange& range = ranges[column];
            out += content.substr(previous_end, range.start - previous_end);
            std::uint64_t available =
                string_display_width(content.substr(range.start, range.end - range.start));
            TableAlignment alignment =
                column < alignments.size() ? alignments[column] : TableAlignment::None;
            if (!place_preserved_cell(out, row[column], alignment, available,
                                      leading_pipe || column != 0,
                                      trailing_pipe || column + 1 != ranges.size())) {
                return std::nullopt;
            }
            previous_end = range.end;
        }
        out += content.substr(previous_end);
        out += ending.text;
    }
    return out;
}

} // namespace

std::vector<CellRange> split_pipe_row(std::string_view line) {
    std::string_view body = trim_unicode_white_space(without_line_ending(line));
    std::uint64_t base = body.empty() ? 0 : static_cast<std::uint64_t>(body.data() - line.data());
    if (!body.empty() && body.front() == '|') {
        body.remove_prefix(1);
        ++base;
    }
    // An escaped final pipe is cell text, not an edge pipe.
    if (ends_with_unescaped_pipe(body)) {
        body.remove_suffix(1);
    }

    std::vector<CellRange> ranges;
    InlineScanner scanner(body);
    std::uint64_t cell_start = 0;
    std::uint64_t position = 0;
    while (position < body.size()) {
        char c = body[position];
        if (c == '|' && !is_escaped(scanner, position)) {
            ranges.push_back(CellRange{base + cell_start, base + position});
            ++position;
            cell_start = position;
            continue;
        }
        if (may_start_inline_markup(c) && !is_escaped(scanner, position)) {
            if (std::optional<std::uint64_t> end = inline_construct_at(scanner, position)) {
                if (*end > position) {
                    position = *end;
                    continue;
                }
            }
        }
        ++position;
    }
    ranges.push_back(CellRange{base + cell_start, base + body.size()});
    return ranges;
}

std::optional<std::vector<std::string>> split_table_row_cells(LineIterator& lines) {
    std::optional<SourceLine> line = next_source_line(lines);
    if (!line) {
        return std::nullopt;
    }
    std::vector<std::string> cells;
    for (const CellRange& range : split_pipe_row(line->content)) {
        cells.push_back(
            normalize_table_cell(line->content.substr(range.start, range.end - range.start)));
    }
    return cells;
}

void render_pipe_row(std::string& out, const std::vector<std::string>& cells,
                     const std::vector<TableAlignment>& alignments,
                     const std::vector<std::uint64_t>& widths, bool unpadded,
                     std::string_view newline) {
    internal_check(widths.size() >= cells.size(), "table row");
    out += '|';
    for (std::size_t column = 0; column < cells.size(); ++column) {
        const std::string& cell = cells[column];
        out += ' ';
        if (unpadded) {
            out += cell;
        } else {
            std::uint64_t width = string_display_width(cell);
            std::uint64_t spare = widths[column] > width ? widths[column] - width : 0;
            TableAlignment alignment =
                column < alignments.size() ? alignments[column] : TableAlignment::None;
            std::uint64_t leading = 0;
            if (alignment == TableAlignment::Right) {
                leading = spare;
            } else if (alignment == TableAlignment::Centre) {
                leading = spare / 2;
            }
            append_spaces(out, leading);
            out += cell;
            append_spaces(out, spare - leading);
        }
        out += " |";
    }
    out += newline;
}

namespace {

std::string lay_out_pipe_table(std::string_view text, const FormatOptions& options) {
    TableLineEnding ending = table_line_ending(text, options);

    std::vector<std::vector<std::string>> rows;
    LineIterator lines{text, 0};
    while (std::optional<std::vector<std::string>> row = split_table_row_cells(lines)) {
        rows.push_back(std::move(*row));
    }
    if (rows.size() < 2) {
        return std::string(text);
    }

    std::vector<TableAlignment> alignments;
    for (const std::string& mark : rows[1]) {
        alignments.push_back(alignment_from_colons(mark));
    }
    rows.erase(rows.begin() + 1);
    for (const std::vector<std::string>& row : rows) {
        if (row.size() != alignments.size()) {
            return std::string(text);
        }
    }
    if (options.canonical) {
        for (std::vector<std::string>& row : rows) {
            for (std::string& cell : row) {
                cell = canonical_table_cell(std::move(cell), true);
            }
        }
    }

    if (options.table_widths == TableWidths::Preserve) {
        std::optional<std::string> out = preserve_layout(text, rows, alignments, ending);
        if (!out) {
            return std::string(text);
        }
        if (!ending.final) {
            trim_line_ending(*out);
        }
        return std::move(*out);
    }

    bool git_form = options.git_filter_tables;
    std::vector<std::uint64_t> widths(alignments.size(), 0);
    for (const std::vector<std::string>& row : rows) {
        for (std::size_t column = 0; column < row.size(); ++column) {
            widths[column] =
                std::max<std::uint64_t>(widths[column], string_display_width(row[column]));
        }
    }
    if (!git_form) {
        for (std::size_t column = 0; column < widths.size(); ++column) {
            widths[column] = std::max(widths[column], minimum_width(alignments[column]));
        }
    }

    std::string out;
    out.reserve(text.size() + text.size() / 4);
    render_pipe_row(out, rows[0], alignments, widths, git_form, ending.text);
    render_delimiter_row(out, alignments, widths, git_form, ending.text);
    for (std::size_t row = 1; row < rows.size(); ++row) {
        render_pipe_row(out, rows[row], alignments, widths, git_form, ending.text);
    }
    if (!ending.final) {
        trim_line_ending(out);
    }
    return out;
}

// The length of each alignment mark of the delimiter row (the second line),
// colons included: pandoc's relative column widths are these lengths over
// their sum.
std::vector<std::uint64_t> delimiter_mark_lengths(std::string_view text) {
    LineIterator lines{text, 0};
    std::optional<SourceLine> line = next_source_line(lines);
    if (line) {
        line = next_source_line(lines);
    }
    std::vector<std::uint64_t> lengths;
    if (!line) {
        return lengths;
    }
    for (const CellRange& range : split_pipe_row(line->content)) {
        lengths.push_back(
            trim_unicode_white_space(line->content.substr(range.start, range.end - range.start))
                .size());
    }
    return lengths;
}

// Whether two sets of mark lengths give every column the same share.
bool same_relative_widths(const std::vector<std::uint64_t>& a,
                          const std::vector<std::uint64_t>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    std::uint64_t total_a = 0;
    std::uint64_t total_b = 0;
    for (std::size_t column = 0; column < a.size(); ++column) {
        total_a += a[column];
        total_b += b[column];
    }
    if (total_a == 0 || total_b == 0) {
        return false;
    }
    for (std::size_t column = 0; column < a.size(); ++column) {
        if (a[column] * total_b != b[column] * total_a) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string format_pipe_table(std::string_view text, const FormatOptions& options) {
    std::string out = lay_out_pipe_table(text, options);
    if (out == text) {
        return out;
    }
    // pandoc sizes the columns of a table with a line wider than its column
    // width by the lengths of the alignment marks, and leaves the widths
    // unset otherwise. The new layout must read the same way, or the table
    // stays as read.
    TableLineReach source_reach = table_line_reach(text);
    TableLineReach out_reach = table_line_reach(out);
    if (source_reach == TableLineReach::Narrow && out_reach == TableLineReach::Narrow) {
        return out;
    }
    if (source_reach == TableLineReach::Wide && out_reach == TableLineReach::Wide &&
        same_relative_widths(delimiter_mark_lengths(text), delimiter_mark_lengths(out))) {
        return out;
    }
    return std::string(text);
}

} // namespace tovrin

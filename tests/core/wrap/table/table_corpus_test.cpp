// Every table found in the real-world corpus (when present) is laid out in
// each policy: the layout must be stable, and the cells read back from the
// output must hold the same text as the cells of the input; only padding and
// the separator rows may change.
#include "core/lines.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/wrap/table/grid_table.h"
#include "core/wrap/table/pipe_table.h"
#include "core/wrap/table/table_dispatch.h"
#include "core/wrap/table/text_table.h"
#include "support/corpus_files.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_wrap_table_table_corpus_test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The lines are used as views into text, which must outlive them: grid_rows keeps the contents
// after this vector is gone.
std::vector<SourceLine> lines_of(std::string_view text) {
    std::vector<SourceLine> lines;
    LineIterator iterator{text, 0};
    while (std::optional<SourceLine> line = next_source_line(iterator)) {
        lines.push_back(*line);
    }
    return lines;
}

// Expects a line without its terminator, since a "\r" or "\n" would count as text. An empty line
// is blank.
bool is_blank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// A loose test by characters alone: at least one dash, and nothing but pipes, colons, dashes,
// spaces and TABs. "|:-|-|" passes, "||" fails for want of a dash.
bool is_pipe_delimiter_row(std::string_view line) {
    if (line.find('-') == std::string_view::npos || is_blank(line)) {
        return false;
    }
    return line.find_first_not_of(" \t|:-") == std::string_view::npos;
}

// The blocks of a Markdown file that look like tables of one kind, whole
// lines with their terminators.
struct FoundTables {
    std::vector<std::string> pipe;
    std::vector<std::string> grid; // grid, multiline and simple
};

// Walks the lines once and tries a pipe table first, then a grid border, then a dash line. The
// order matters because a header with pipes above a row of dashes could suit more than one test.
FoundTables find_tables(std::string_view text) {
    FoundTables found;
    const std::vector<SourceLine> lines = lines_of(text);
    // Joins the lines from first up to but not including end, with their terminators, so the
    // formatters get the bytes of the file.
    auto block = [&](std::size_t first, std::size_t end) {
        std::string out;
        for (std::size_t i = first; i < end; ++i) {
            out += lines[i].line;
        }
        return out;
    };
    // Written as i + 1 < size because size - 1 would wrap round for an empty text. A table start
    // needs a line below it, so the last line can't be one.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        std::string_view content = lines[i].content;
        std::string_view next = lines[i + 1].content;
        if (content.find('|') != std::string_view::npos && is_pipe_delimiter_row(next) &&
            (next.find('|') != std::string_view::npos ||
             content.find('|') != std::string_view::npos)) {
            // The header and the delimiter row are already known, so the body starts two lines on.
            // It may be empty, and it ends at a blank line or one without a pipe.
            std::size_t end = i + 2;
            while (end < lines.size() && !is_blank(lines[end].content) &&
                   lines[end].content.find('|') != std::string_view::npos) {
                ++end;
            }
            found.pipe.push_back(block(i, end));
            i = end - 1;
        } else if (parse_grid_border(content)) {
            std::size_t end = i + 1;
            while (end < lines.size()) {
                std::string_view line = lines[end].content;
                std::size_t first = line.find_first_not_of(" \t");
                // The npos test must come first, as a blank line has no character at first to look
                // at.
                if (first == std::string_view::npos || (line[first] != '+' && line[first] != '|')) {
                    break;
                }
                ++end;
            }
            found.grid.push_back(block(i, end));
            i = end - 1;
        } else if (split_dash_line(next) && !is_blank(content)) {
            // The dash line is at i + 1, and the header above it may take several lines, so the
            // start moves back to just after the last blank line. The test first > 0 keeps the
            // unsigned index from wrapping at the top of the text.
            std::size_t first = i;
            while (first > 0 && !is_blank(lines[first - 1].content)) {
                --first;
            }
            std::size_t end = i + 2;
            while (end < lines.size() && !is_blank(lines[end].content)) {
                ++end;
            }
            found.grid.push_back(block(first, end));
            i = end - 1;
        }
    }
    return found;
}

// The cells of a pipe table, delimiter row left out.
Rows pipe_rows(std::string_view text) {
    Rows rows;
    LineIterator lines{text, 0};
    // The call gives nullopt only at the end of the text, so blank lines are kept as rows too.
    while (std::optional<std::vector<std::string>> row = split_table_row_cells(lines)) {
        rows.push_back(std::move(*row));
    }
    // The delimiter row is taken out by its position, not its content; its dashes may change with
    // the layout and must not count as cell text. With a single row, begin() + 1 would be end(),
    // which erase doesn't allow.
    if (rows.size() > 1) {
        rows.erase(rows.begin() + 1);
    }
    return rows;
}

// The cells of a grid, multiline or simple table as a reader finds them:
// grid content lines split at their pipes, or every row line cut at the
// columns of the table's dash line.
Rows grid_rows(std::string_view raw) {
    // TABs are expanded before anything is cut, because the columns are counted in display
    // columns. This string must stay alive to the end of the function, as lines holds views into
    // it.
    const std::string text = expand_table_tabs(raw);
    std::vector<std::string_view> lines;
    for (const SourceLine& line : lines_of(text)) {
        lines.push_back(line.content);
    }
    Rows rows;
    if (lines.empty()) {
        return rows;
    }
    if (parse_grid_border(lines[0])) {
        for (std::string_view line : lines) {
            if (!parse_grid_border(line)) {
                // Each content line becomes a row of its own, so a cell written over two lines is
                // compared line by line.
                rows.push_back(table_cells_next(line));
            }
        }
        return rows;
    }
    std::vector<std::size_t> dash_lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (split_dash_line(lines[i])) {
            dash_lines.push_back(i);
        }
    }
    if (dash_lines.empty()) {
        return rows;
    }
    std::size_t column_line =
        dash_lines.size() == 3 && dash_lines[0] == 0 ? dash_lines[1] : dash_lines[0];
    // The dereference relies on column_line coming from dash_lines, which holds only lines that
    // split_dash_line accepted.
    const std::vector<TableColumn> columns = *split_dash_line(lines[column_line]);
    for (std::string_view line : lines) {
        // Blank lines and rules hold no cell text, and their number and length may differ between
        // layouts.
        if (is_blank(line) || is_dash_line(line) || is_table_rule_line(line)) {
            continue;
        }
        std::vector<std::string> row;
        for (std::string_view cell : split_at_display_columns(line, columns)) {
            // Normalising removes the padding, so a cell moved from the left to the right of its
            // column still compares equal.
            row.push_back(normalize_table_cell(cell));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

struct Policy {
    const char* name;
    FormatOptions options;
    bool cells_unchanged; // false when the policy rewrites cell text (canonical)
};

// Each policy starts from the default FormatOptions. The first keeps them, so "fit" relies on the
// default width policy, and the others change one field each.
std::vector<Policy> policies() {
    std::vector<Policy> list;
    FormatOptions fit;
    list.push_back({"fit", fit, true});
    FormatOptions preserve;
    preserve.table_widths = TableWidths::Preserve;
    list.push_back({"preserve", preserve, true});
    FormatOptions git;
    git.git_filter_tables = true;
    list.push_back({"git form", git, true});
    FormatOptions canonical;
    canonical.canonical = true;
    list.push_back({"canonical", canonical, false});
    return list;
}

// tables goes up once for each check_table call, but changed once for each policy that altered the
// table, so one table can add up to four.
struct Tally {
    std::size_t tables = 0;
    std::size_t changed = 0;
};

// format takes a table and options, read turns a table into rows. They must belong to the same
// kind of table, since read is applied to both the input and the output.
template <typename Format, typename Read>
void check_table(const std::string& table, const std::string& where, Format format, Read read,
                 Tally& tally) {
    ++tally.tables;
    for (const Policy& policy : policies()) {
        const std::string once = format(table, policy.options);
        const std::string twice = format(once, policy.options);
        EXPECT_EQ(twice, once) << "unstable under " << policy.name << " in " << where << ":\n"
                               << table;
        // An unchanged table has nothing to compare and is left out of changed, so that count
        // shows how often the cell comparison had real work.
        if (once == table) {
            continue;
        }
        ++tally.changed;
        // Canonical rewrites "_a_" as "*a*", so its cells differ by intent and only its stability
        // is checked.
        if (policy.cells_unchanged) {
            EXPECT_EQ(read(once), read(table))
                << "cells changed under " << policy.name << " in " << where << ":\n"
                << table << "\nbecame\n"
                << once;
        }
    }
}

// Small random tables built from words that stress the layouts: wide
// characters, combining marks, escapes, code spans, emphasis and pipes.
class TableGenerator {
public:
    // The seed fixes the generator's sequence, so a failing seed can be run again. The standard
    // leaves the distribution's algorithm open, so another standard library may build other tables
    // from it.
    explicit TableGenerator(std::uint32_t seed) : random_(seed) {}

    // Adding, removing or moving a word changes the tables built from the same seeds. A bare "|"
    // makes extra cells, so rows of one table may differ in length, while the pipe in "`x|y`"
    // stays in its cell.
    std::string word() {
        static const char* const kWords[] = {"a",
                                             "bb",
                                             "ccc",
                                             "Delta",
                                             "12.5",
                                             "\xE5\x90\x8D\xE5\x89\x8D",
                                             "e\xCC\x81t\xC3\xA9",
                                             "`x|y`",
                                             "a\\|b",
                                             "_em_",
                                             "**strong**",
                                             "$m|n$",
                                             "[ref|x][r]",
                                             "<b>",
                                             "~~s~~",
                                             "{.c}",
                                             "\\",
                                             "--",
                                             ":",
                                             "+",
                                             "|",
                                             "\t"};
        return kWords[pick(std::size(kWords))];
    }

    // Holds no, one or two words. The gap is one or two spaces, so some cells have white space
    // that must be collapsed.
    std::string cell() {
        std::string text;
        std::size_t words = pick(3);
        for (std::size_t i = 0; i < words; ++i) {
            if (i > 0) {
                text.append(1 + pick(2), ' ');
            }
            text += word();
        }
        return text;
    }

    std::string pipe_table() {
        static const char* const kMarks[] = {"---", ":--", "--:", ":-:", "-"};
        std::size_t columns = 1 + pick(3);
        std::size_t rows = 1 + pick(3);
        bool edges = pick(2) == 0;
        std::string text;
        for (std::size_t row = 0; row < rows + 1; ++row) {
            if (edges) {
                text += "|";
            }
            for (std::size_t column = 0; column < columns; ++column) {
                if (column > 0) {
                    text += "|";
                }
                text.append(pick(3), ' ');
                text += row == 1 ? std::string(kMarks[pick(std::size(kMarks))]) : cell();
                text.append(pick(3), ' ');
            }
            if (edges) {
                text += "|";
            }
            // About one line in five ends in "\r\n", chosen line by line, so one table can mix
            // both terminators.
            text += pick(5) == 0 ? "\r\n" : "\n";
        }
        return text;
    }

    // A simple table whose cells sit inside their columns by construction.
    std::string simple_table() {
        std::size_t columns = 2 + pick(2);
        std::vector<std::vector<std::string>> cells(3, std::vector<std::string>(columns));
        std::vector<std::size_t> widths(columns, 3);
        for (std::vector<std::string>& row : cells) {
            for (std::size_t column = 0; column < columns; ++column) {
                row[column] = pick(4) == 0 ? std::string() : word();
                // These words would upset the columns: a TAB has no fixed width, and a lone "|" or
                // "--" could be read as table syntax.
                if (row[column] == "\t" || row[column] == "|" || row[column] == "--") {
                    row[column] = "x";
                }
                // Widths are settled over all three rows before any line is written. The slack of
                // up to two columns leaves room for padding to be changed.
                widths[column] =
                    std::max(widths[column], string_display_width(row[column]) + pick(3));
            }
        }
        std::string text;
        auto line = [&](const std::vector<std::string>& row) {
            std::string out;
            for (std::size_t column = 0; column < columns; ++column) {
                std::size_t width = string_display_width(row[column]);
                // The cell sits flush left or flush right: "bb" in a column of 5 gets a lead of 0
                // or 3. The subtraction can't wrap, because widths[column] is at least the display
                // width of each cell in that column.
                std::size_t lead = pick(2) == 0 ? 0 : widths[column] - width;
                if (column > 0) {
                    out += "  ";
                }
                out.append(lead, ' ');
                out += row[column];
                out.append(widths[column] - width - lead, ' ');
            }
            return out + "\n";
        };
        text += line(cells[0]);
        for (std::size_t column = 0; column < columns; ++column) {
            text += column > 0 ? "  " : "";
            // The dashes span exactly the column width, with the same two-space gap as the rows,
            // so each cell lies under or over its own dashes.
            text.append(widths[column], '-');
        }
        text += "\n";
        text += line(cells[1]);
        text += line(cells[2]);
        return text;
    }

private:
    // Gives 0 to count - 1, both included, so count must be at least 1: for 0 the upper bound
    // would wrap to the largest value.
    std::size_t pick(std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
    }

    // Shared by all methods and moved on by each pick, so the order of calls shapes the tables:
    // simple_table gives another table if pipe_table has not run before it.
    std::mt19937 random_;
};

TEST(TableProperty, GeneratedTablesKeepTheirCellsAndAreStable) {
    Tally pipe;
    Tally grid;
    for (std::uint32_t seed = 1; seed <= 500; ++seed) {
        // A new generator for each seed keeps the seeds independent, so the one named in a failure
        // can be repeated alone.
        TableGenerator generator(seed);
        const std::string where = "seed " + std::to_string(seed);
        check_table(generator.pipe_table(), where, format_pipe_table, pipe_rows, pipe);
        check_table(generator.simple_table(), where, format_grid_table, grid_rows, grid);
    }
    // With 500 seeds and four policies, up to 2000 layouts can differ from their input. Without
    // this floor, a formatter that gave back its input would pass both checks.
    EXPECT_GT(pipe.changed, 500U);
    EXPECT_GT(grid.changed, 500U);
}

TEST(TableCorpus, EveryTableKeepsItsCellsAndIsStable) {
    const std::vector<std::filesystem::path> files = testing::markdown_corpus_files();
    if (files.empty()) {
        // GTEST_SKIP leaves the test here, so a checkout without the corpus is reported as
        // skipped, not failed.
        GTEST_SKIP() << "no Markdown corpus";
    }
    Tally pipe;
    Tally grid;
    for (const std::filesystem::path& file : files) {
        const std::string text = testing::read_corpus_file(file);
        // Display widths are worked out from decoded characters, so a file that isn't valid UTF-8
        // is passed over.
        if (!is_valid_utf8(text)) {
            continue;
        }
        const FoundTables found = find_tables(text);
        for (const std::string& table : found.pipe) {
            check_table(table, file.string(), format_pipe_table, pipe_rows, pipe);
            // The other entry must never lose text either.
            check_table(table, file.string(), format_grid_table, grid_rows, grid);
        }
        for (const std::string& table : found.grid) {
            check_table(table, file.string(), format_grid_table, grid_rows, grid);
        }
    }
    RecordProperty("pipe_tables", static_cast<int>(pipe.tables));
    // This number also includes the pipe tables, as each of them is run through format_grid_table
    // as well and counted in grid.
    RecordProperty("grid_tables", static_cast<int>(grid.tables));
    // At least one pipe table must have changed, or the comparisons above proved nothing about the
    // layout.
    EXPECT_GT(pipe.changed, 0U) << "no pipe table of the corpus was laid out";
}

} // namespace
} // namespace core_wrap_table_table_corpus_test
} // namespace tovrin

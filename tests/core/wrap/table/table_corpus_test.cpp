// Every table found in the real-world corpus (when present) is laid out in
// each policy: the layout must be stable, and the cells read back from the
// output must hold the same text as the cells of the input; only padding and
// the separator rows may change.
#include "core/lines.h"
#include "core/utf8.h"
#include "core/wrap/table/grid_table.h"
#include "core/wrap/table/pipe_table.h"
#include "core/wrap/table/table_dispatch.h"
#include "core/wrap/table/text_table.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace {

using Rows = std::vector<std::vector<std::string>>;

std::vector<SourceLine> lines_of(std::string_view text) {
    std::vector<SourceLine> lines;
    LineIterator iterator{text, 0};
    while (std::optional<SourceLine> line = next_source_line(iterator)) {
        lines.push_back(*line);
    }
    return lines;
}

bool is_blank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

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

FoundTables find_tables(std::string_view text) {
    FoundTables found;
    const std::vector<SourceLine> lines = lines_of(text);
    auto block = [&](std::size_t first, std::size_t end) {
        std::string out;
        for (std::size_t i = first; i < end; ++i) {
            out += lines[i].line;
        }
        return out;
    };
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        std::string_view content = lines[i].content;
        std::string_view next = lines[i + 1].content;
        if (content.find('|') != std::string_view::npos && is_pipe_delimiter_row(next) &&
            (next.find('|') != std::string_view::npos || content.find('|') != std::string_view::npos)) {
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
                if (first == std::string_view::npos || (line[first] != '+' && line[first] != '|')) {
                    break;
                }
                ++end;
            }
            found.grid.push_back(block(i, end));
            i = end - 1;
        } else if (split_dash_line(next) && !is_blank(content)) {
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
    while (std::optional<std::vector<std::string>> row = split_table_row_cells(lines)) {
        rows.push_back(std::move(*row));
    }
    if (rows.size() > 1) {
        rows.erase(rows.begin() + 1);
    }
    return rows;
}

// The cells of a grid, multiline or simple table as a reader finds them:
// grid content lines split at their pipes, or every row line cut at the
// columns of the table's dash line.
Rows grid_rows(std::string_view raw) {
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
    std::size_t column_line = dash_lines.size() == 3 && dash_lines[0] == 0 ? dash_lines[1] : dash_lines[0];
    const std::vector<TableColumn> columns = *split_dash_line(lines[column_line]);
    for (std::string_view line : lines) {
        if (is_blank(line) || is_dash_line(line) || is_rule_line(line)) {
            continue;
        }
        std::vector<std::string> row;
        for (std::string_view cell : split_at_display_columns(line, columns)) {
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

struct Tally {
    std::size_t tables = 0;
    std::size_t changed = 0;
};

template <typename Format, typename Read>
void check_table(const std::string& table, const std::string& where, Format format, Read read,
                 Tally& tally) {
    ++tally.tables;
    for (const Policy& policy : policies()) {
        const std::string once = format(table, policy.options);
        const std::string twice = format(once, policy.options);
        EXPECT_EQ(twice, once) << "unstable under " << policy.name << " in " << where << ":\n" << table;
        if (once == table) {
            continue;
        }
        ++tally.changed;
        if (policy.cells_unchanged) {
            EXPECT_EQ(read(once), read(table))
                << "cells changed under " << policy.name << " in " << where << ":\n"
                << table << "\nbecame\n"
                << once;
        }
    }
}

std::vector<std::filesystem::path> corpus_files(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (entry.is_regular_file() && (extension == ".md" || extension == ".rmd" ||
                                        extension == ".qmd" || extension == ".markdown")) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(TableCorpus, EveryTableKeepsItsCellsAndIsStable) {
    const char* configured = std::getenv("TOVRIN_CORPUS");
    std::filesystem::path root = configured ? configured : "/tmp/tovrin-corpus";
    if (std::filesystem::is_directory(root / "md")) {
        root /= "md";
    }
    std::error_code error;
    if (!std::filesystem::is_directory(root, error)) {
        GTEST_SKIP() << "no Markdown corpus at " << root;
    }
    Tally pipe;
    Tally grid;
    for (const std::filesystem::path& file : corpus_files(root)) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string text = bytes.str();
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
    RecordProperty("grid_tables", static_cast<int>(grid.tables));
    EXPECT_GT(pipe.changed, 0U) << "no pipe table of the corpus was laid out";
}

} // namespace
} // namespace tovrin

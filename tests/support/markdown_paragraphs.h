// Cuts Markdown files into the runs of lines that read as plain paragraphs,
// and finds the Markdown files of the corpus (outside the repository, at
// $TOVRIN_CORPUS or /tmp/tovrin-corpus), for the corpus tests and benchmarks
// of paragraph wrapping.
#pragma once

#include "core/lines.h"
#include "core/wrap/block_start.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin::testing {

inline bool is_blank_line(std::string_view content) {
    return content.find_first_not_of(" \t\f") == std::string_view::npos;
}

// The runs of lines between blank lines that read as plain paragraphs: fenced
// code, indented code, HTML, tables, lists, headings, quotes and every other
// run whose first line opens a block (or a later line would end it) are left
// out. Each paragraph keeps its line breaks, without the final one.
inline std::vector<std::string> markdown_paragraphs(std::string_view text) {
    std::vector<std::string> paragraphs;
    std::string current;
    bool plain = true;
    std::string fence;
    auto close = [&] {
        while (!current.empty() && (current.back() == '\n' || current.back() == '\r')) {
            current.pop_back();
        }
        if (!current.empty() && plain) {
            paragraphs.push_back(current);
        }
        current.clear();
        plain = true;
    };
    LineIterator lines{text, 0};
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        const std::string_view content = line->content;
        const std::size_t indent = content.find_first_not_of(' ');
        const std::string_view rest =
            indent == std::string_view::npos ? std::string_view() : content.substr(indent);
        if (!fence.empty()) {
            if (indent < 4 && rest.starts_with(fence)) {
                fence.clear();
            }
            continue;
        }
        if (indent < 4 && (rest.starts_with("```") || rest.starts_with("~~~"))) {
            close();
            fence = rest.substr(0, 3);
            continue;
        }
        if (is_blank_line(content)) {
            close();
            continue;
        }
        if (current.empty()) {
            if (starts_block_marker(content) || content.starts_with("    ") ||
                content.starts_with('\t') || rest.starts_with('<') || rest.starts_with("{{") ||
                rest.starts_with(":::")) {
                plain = false;
            }
        } else if (continuation_starts_block(content) || rest.starts_with('<')) {
            plain = false;
        }
        current += line->line;
    }
    close();
    return paragraphs;
}

// The corpus's Markdown directory; it may not exist.
inline std::filesystem::path corpus_markdown_root() {
    const char* configured = std::getenv("TOVRIN_CORPUS");
    return std::filesystem::path(configured ? configured : "/tmp/tovrin-corpus") / "md";
}

// The corpus's Markdown files in path order, each with its text; empty when
// there is no corpus.
inline std::vector<std::pair<std::filesystem::path, std::string>> corpus_markdown_files() {
    std::vector<std::pair<std::filesystem::path, std::string>> files;
    const std::filesystem::path root = corpus_markdown_root();
    if (!std::filesystem::is_directory(root)) {
        return files;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files.emplace_back(entry.path(), std::string());
        }
    }
    std::sort(files.begin(), files.end());
    for (auto& [path, text] : files) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        text = buffer.str();
    }
    return files;
}

} // namespace tovrin::testing

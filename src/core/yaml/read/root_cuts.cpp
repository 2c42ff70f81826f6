#include "core/yaml/read/root_cuts.h"

#include "core/ascii.h"
#include "core/yaml/read/lex.h"

namespace tovrin {
namespace {

bool is_plain_key_byte(char c) {
    return is_ascii_alphanumeric(c) || c == '_' || c == '-' || c == '.';
}

// A "---" or "..." line, or a %-directive, at column 0: the file holds more
// than one document or directives that reach over all of it.
bool is_document_level_line(std::string_view content) {
    if (content.starts_with('%')) {
        return true;
    }
    if (!content.starts_with("---") && !content.starts_with("...")) {
        return false;
    }
    return content.size() == 3 || is_ascii_whitespace(content[3]);
}

// A line between entries that the whole-file parse and the parse of a
// stretch both copy as it stands: an empty line or a comment at column 0.
// A blank line holding spaces, or an indented comment, may belong to the
// nested collection before it, which could move it.
bool is_plain_gap_line(std::string_view content) {
    return content.empty() || content.starts_with('#');
}

} // namespace

bool is_plain_root_key_line(std::string_view content) {
    if (content.empty() || !is_ascii_alphanumeric(content[0])) {
        return false;
    }
    std::size_t at = 1;
    while (at < content.size() && is_plain_key_byte(content[at])) {
        ++at;
    }
    return at < content.size() && content[at] == ':' &&
           (at + 1 == content.size() || is_ascii_whitespace(content[at + 1]));
}

bool line_closes_what_it_opens(std::string_view content) {
    // The parser's own quote and bracket rules, so that a quote is open here
    // exactly where the block parser would go on reading it on later lines.
    const std::size_t from = skip_bom_and_indent(content).content_column;
    QuoteScan scan;
    for (std::size_t i = from; i < content.size(); ++i) {
        if (scan.quote != 0) {
            i = scan.step_in_quote(content, i);
            continue;
        }
        const char c = content[i];
        if (c == '#' && (i == from || is_ascii_whitespace(content[i - 1]))) {
            break;
        }
        if (is_closing_bracket(c) && scan.depth == 0) {
            return false; // a bracket closing something of an earlier line
        }
        scan.step_outside(content, i, from);
    }
    return scan.quote == 0 && scan.depth == 0;
}

std::vector<std::uint64_t> find_root_entry_cuts(const Source& source, std::uint64_t stretch_bytes) {
    std::vector<std::uint64_t> cuts;
    // A fmt: comment anywhere may set what every later entry is formatted
    // with; a byte-order mark is written back by the first stretch only.
    if (source.bom || source.text.find("fmt:") != std::string::npos) {
        return cuts;
    }
    const std::size_t count = source.lines.size();
    std::uint64_t stretch_start = 0;
    bool seen_content = false;
    bool gap_plain = true; // the lines since the last content line are plain gap lines
    std::uint64_t body_end = 0;
    for (std::size_t line = 0; line < count; ++line) {
        const std::uint64_t start = source.lines[line].start;
        if (start < body_end) {
            continue; // inside a block scalar's body
        }
        const std::string_view content = line_content(source, line);
        const std::size_t column = skip_bom_and_indent(content).content_column;
        if (column == content.size() || content[column] == '#') {
            gap_plain = gap_plain && is_plain_gap_line(content);
            continue;
        }
        if (column == 0 && is_document_level_line(content)) {
            cuts.clear();
            return cuts;
        }
        const bool key = column == 0 && is_plain_root_key_line(content);
        if (!seen_content && !key) {
            return cuts; // the root is no block mapping at column 0
        }
        if (seen_content && key && gap_plain && start - stretch_start >= stretch_bytes) {
            cuts.push_back(start);
            stretch_start = start;
        }
        seen_content = true;
        gap_plain = true;
        if (!line_closes_what_it_opens(content)) {
            // What this line opens may run on over a later key line: no cut
            // after it can be trusted.
            return cuts;
        }
        if (const auto header = classify_block_scalar_line(source, line, count)) {
            body_end = header->node_end;
        }
    }
    return cuts;
}

} // namespace tovrin

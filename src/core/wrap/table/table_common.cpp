// Shared pieces of the table layouts.
#include "core/wrap/table/table_common.h"

#include "core/directives/comments.h"
#include "core/lines.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/wrap/heading_text.h"
#include "core/wrap/inline/composite.h"

namespace tovrin {

TableAlignment alignment_from_colons(std::string_view mark) {
    if (mark.empty()) {
        return TableAlignment::None;
    }
    unsigned bits = 0;
    if (mark.front() == ':') {
        bits |= 1U;
    }
    if (mark.back() == ':') {
        bits |= 2U;
    }
    return static_cast<TableAlignment>(bits);
}

std::string_view without_line_ending(std::string_view text) {
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") {
        return text.substr(0, text.size() - 2);
    }
    if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        return text.substr(0, text.size() - 1);
    }
    return text;
}

void trim_line_ending(std::string& text) {
    text.resize(without_line_ending(text).size());
}

TableLineEnding table_line_ending(std::string_view text, const FormatOptions& options) {
    LineIterator lines{text, 0};
    std::string_view last;
    while (auto line = next_source_line(lines)) {
        last = line->terminator;
    }
    if (last.empty()) {
        return TableLineEnding{options.newline, false};
    }
    return TableLineEnding{std::string(last), true};
}

std::string normalize_table_cell(std::string_view raw) {
    std::string_view trimmed = trim_unicode_white_space(raw);
    if (!needs_inline_whitespace_collapse(trimmed)) {
        return std::string(trimmed);
    }
    return collapse_inline_whitespace(trimmed);
}

std::string canonical_table_cell(std::string cell, bool canonical) {
    if (!canonical || cell.find('_') == std::string::npos) {
        return cell;
    }
    return canonicalize_emphasis(cell, {}, 0);
}

std::uint64_t char_display_width_sum(std::string_view text) {
    std::uint64_t width = 0;
    std::size_t offset = 0;
    while (offset < text.size()) {
        DecodedChar decoded = decode_utf8_char(text, offset);
        width += static_cast<std::uint64_t>(char_display_width(decoded.code_point));
        offset += decoded.length;
    }
    return width;
}

void append_spaces(std::string& out, std::uint64_t count) {
    out.append(static_cast<std::size_t>(count), ' ');
}

} // namespace tovrin

/*
 * Splits a chunk's text where its run of leading option lines ends. The walk stops at the first
 * other line, a blank one included, and the two views returned together cover the whole input.
 */
#include "core/hashpipe.h"

#include "core/lines.h"
#include "core/unicode.h"

namespace tovrin {
namespace {

bool is_hashpipe_line(std::string_view content) {
    const std::string_view text = trim_unicode_white_space_start(content);
    return text.starts_with("#|") || text.starts_with("#@");
}

} // namespace

HashpipeSplit split_hashpipe_header(std::string_view text) {
    LineIterator lines{text, 0};
    std::size_t header_end = 0;
    while (const auto line = next_source_line(lines)) {
        if (!is_hashpipe_line(line->content)) {
            break;
        }
        header_end = line->start + line->line.size();
    }
    return HashpipeSplit{text.substr(0, header_end), text.substr(header_end)};
}

} // namespace tovrin

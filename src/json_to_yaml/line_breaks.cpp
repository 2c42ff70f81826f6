// Line breaks on UTF-8 bytes.
#include "json_to_yaml/line_breaks.h"

namespace tovrin {

bool starts_line_separator(std::string_view text, std::size_t at) {
    // A sequence cut off by the end of the text gives false, and no byte past it is read.
    return at + 2 < text.size() && text[at] == '\xE2' && text[at + 1] == '\x80' &&
           (text[at + 2] == '\xA8' || text[at + 2] == '\xA9');
}

std::size_t line_break_length(std::string_view text, std::size_t at) {
    // This read is unchecked, so `at` must lie inside the text.
    const char c = text[at];
    if (c == '\n') {
        return 1;
    }
    if (c == '\r') {
        // CR LF is one break of 2 bytes; a CR ending the text gives 1.
        return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    }
    if (c == '\xC2' && at + 1 < text.size() && text[at + 1] == '\x85') {
        return 2;
    }
    return starts_line_separator(text, at) ? 3 : 0;
}

} // namespace tovrin

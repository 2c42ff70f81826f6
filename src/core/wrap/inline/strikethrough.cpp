// Strikethrough spans. The closer is the first "~~" after the opener, so a
// question scans only up to the next "~~" and a text of many openers is
// still read about once.
#include "core/wrap/inline/strikethrough.h"

#include "core/wrap/inline/scanner.h"

namespace tovrin {

std::optional<std::uint64_t> strikethrough_span_at(std::string_view text, std::uint64_t position) {
    check_inline_position(text, position);
    if (position + 1 >= text.size() || text[position] != '~' || text[position + 1] != '~' ||
        is_escaped(text, position)) {
        return std::nullopt;
    }
    const std::uint64_t content_start = position + 2;
    const std::uint64_t closer = text.find("~~", content_start);
    if (closer == std::string_view::npos) {
        return std::nullopt;
    }
    bool blank = true;
    for (std::uint64_t i = content_start; i < closer; i += char_length_at(text, i)) {
        if (text[i] == '\n' || text[i] == '\r') {
            return std::nullopt;
        }
        if (!white_space_at(text, i)) {
            blank = false;
        }
    }
    if (blank) {
        return std::nullopt; // empty content included
    }
    return trailing_punctuation_end(text, closer + 2);
}

} // namespace tovrin

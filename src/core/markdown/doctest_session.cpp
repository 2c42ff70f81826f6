// Where interactive Python sessions lie in a text's lines.
#include "core/markdown/doctest_session.h"

#include "core/lines.h"
#include "core/wrap/multiline_start.h"

namespace tovrin {

bool opens_doctest_session(std::string_view line) {
    const std::size_t at = line.find_first_not_of(" \t");
    // For an empty or blank line the search gives npos, which has to be ruled out first because
    // substr would throw on it.
    return at != std::string_view::npos && line.substr(at).starts_with(">>>");
}

std::size_t doctest_session_end(const Source& source, std::size_t line, std::size_t limit) {
    // The first line is not tested and belongs to the session whatever it holds; the blank line
    // that ends the session stays outside it.
    for (std::size_t next = line + 1; next < limit; ++next) {
        if (is_blank_line(block_line_text(source, next))) {
            return next;
        }
    }
    return limit;
}

bool holds_doctest_session(const Source& source, std::size_t from, std::size_t to) {
    for (std::size_t line = from; line < to; ++line) {
        if (opens_doctest_session(block_line_text(source, line))) {
            return true;
        }
    }
    return false;
}

} // namespace tovrin

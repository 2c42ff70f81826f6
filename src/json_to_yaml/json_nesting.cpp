// The bracket-depth pre-scan of JSON and JSONC texts: one pass over the
// bytes, no allocation. It knows just enough of the syntax (double-quoted
// strings and both comment forms) to leave brackets that are not structure
// out of the count; balance and everything else is the reader's business.
#include "json_to_yaml/json_nesting.h"

#include "json_to_yaml/line_breaks.h"

#include <string>

namespace tovrin {

namespace {

enum class NestingScanState { Normal, String, LineComment, BlockComment };

// The one-based line and column of offset, where a line ends at LF, CR,
// CR LF (once), U+2028 or U+2029 and a column counts characters.
void position_of(std::string_view text, std::size_t offset, std::size_t& line,
                 std::size_t& column) {
    const std::string_view before = text.substr(0, offset);
    line = 1;
    std::size_t line_start = 0;
    std::size_t i = 0;
    while (i < offset) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        if (c == '\n') {
            length = 1;
        } else if (c == '\r') {
            length = (i + 1 < offset && text[i + 1] == '\n') ? 2 : 1;
        } else if (starts_line_separator(before, i)) {
            length = 3;
        }
        if (length == 0) {
            ++i;
            continue;
        }
        i += length;
        ++line;
        line_start = i;
    }
    column = 1;
    for (std::size_t k = line_start; k < offset; ++k) {
        if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) {
            ++column;
        }
    }
}

} // namespace

std::optional<Diagnostic> prescan_json_nesting(std::string_view text, std::string_view label,
                                               std::size_t line_offset) {
    NestingScanState state = NestingScanState::Normal;
    std::size_t depth = 0;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        switch (state) {
        case NestingScanState::Normal:
            if (c == '"') {
                state = NestingScanState::String;
            } else if (c == '/' && i + 1 < n && (text[i + 1] == '*' || text[i + 1] == '/')) {
                state = text[i + 1] == '*' ? NestingScanState::BlockComment
                                           : NestingScanState::LineComment;
                ++i;
            } else if (c == '[' || c == '{') {
                if (++depth > kJsonMaxNesting) {
                    std::size_t line = 1;
                    std::size_t column = 1;
                    position_of(text, i, line, column);
                    Diagnostic diagnostic;
                    diagnostic.message = "invalid " + std::string(label) + ": nesting exceeds " +
                                         std::to_string(kJsonMaxNesting) + " levels";
                    diagnostic.line = line_offset + line;
                    diagnostic.column = column;
                    return diagnostic;
                }
            } else if ((c == ']' || c == '}') && depth > 0) {
                --depth;
            }
            break;
        case NestingScanState::String:
            if (c == '"') {
                state = NestingScanState::Normal;
            } else if (c == '\\' && i + 1 < n) {
                ++i;
            }
            break;
        case NestingScanState::LineComment:
            if (c == '\r' || c == '\n') {
                state = NestingScanState::Normal;
            }
            break;
        case NestingScanState::BlockComment:
            if (c == '*' && i + 1 < n && text[i + 1] == '/') {
                state = NestingScanState::Normal;
                ++i;
            }
            break;
        }
        ++i;
    }
    return std::nullopt;
}

} // namespace tovrin

// A small lexer for the string literals of Python and R: it passes over
// comments and code and records where each top-level literal begins and
// ends. Python f-strings may nest literals inside their replacement fields;
// that nesting is followed to a fixed depth, beyond which the inner text is
// read as plain characters, so no input can exhaust the stack.
#include "core/host/literal_extents.h"

#include "core/ascii.h"
#include "core/lines.h"

#include <algorithm>
#include <string>

namespace tovrin {
namespace {

constexpr int kMaxFieldDepth = 16;

bool is_identifier_byte(char c, HostLanguage host) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '_' || byte >= 0x80) {
        return true;
    }
    return host == HostLanguage::R && c == '.';
}

// Past the escape that starts with the backslash at `position`; a
// backslash before "\r\n" takes both bytes of the break.
std::size_t after_escape(std::string_view text, std::size_t position) {
    if (position + 2 < text.size() + 1 && text.substr(position + 1, 2) == "\r\n") {
        return position + 3;
    }
    return std::min(position + 2, text.size());
}

std::size_t skip_to_line_break(std::string_view text, std::size_t position) {
    const std::size_t end = find_line_break(text, position);
    return end == std::string_view::npos ? text.size() : end;
}

// A Python string prefix (lower-cased letters) the language knows.
bool is_python_prefix(std::string_view lowered) {
    static constexpr std::string_view kPrefixes[] = {"r",  "u",  "b",  "f",  "t",  "br", "rb",
                                                     "fr", "rf", "tr", "rt", "ur", "ru"};
    return std::find(std::begin(kPrefixes), std::end(kPrefixes), lowered) != std::end(kPrefixes);
}

class PythonLexer {
public:
    explicit PythonLexer(std::string_view text) : text_(text) {}

    std::vector<ByteRange> run() {
        std::vector<ByteRange> extents;
        std::size_t position = 0;
        while (position < text_.size()) {
            const char c = text_[position];
            if (c == '#') {
                position = skip_to_line_break(text_, position);
            } else if (c == '"' || c == '\'') {
                const auto [start, end] = literal_at(position, 0);
                extents.push_back(ByteRange{start, end});
                position = end;
            } else {
                ++position;
            }
        }
        return extents;
    }

private:
    // The literal whose quote is at `quote`: its start (with the prefix when
    // the letters before the quote make one) and its end.
    std::pair<std::size_t, std::size_t> literal_at(std::size_t quote, int depth) {
        std::size_t start = quote;
        while (start > 0 && is_ascii_letter(text_[start - 1])) {
            --start;
        }
        std::string prefix(text_.substr(start, quote - start));
        for (char& c : prefix) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        const bool preceded_by_name =
            start > 0 && is_identifier_byte(text_[start - 1], HostLanguage::Python);
        if (!is_python_prefix(prefix) || preceded_by_name) {
            start = quote;
            prefix.clear();
        }
        const bool formatted = prefix.find_first_of("ft") != std::string::npos;
        return {start, string_end(quote, formatted, depth)};
    }

    // The end of the string whose opening quote is at `quote`; the end of the
    // text (or of the line, for a one-line string) when it is not closed.
    std::size_t string_end(std::size_t quote, bool formatted, int depth) {
        const char q = text_[quote];
        const bool triple =
            text_.size() - quote >= 3 && text_[quote + 1] == q && text_[quote + 2] == q;
        const std::size_t delimiter = triple ? 3 : 1;
        std::size_t position = quote + delimiter;
        while (position < text_.size()) {
            const char c = text_[position];
            if (c == q && (!triple || (text_.size() - position >= 3 && text_[position + 1] == q &&
                                       text_[position + 2] == q))) {
                return position + delimiter;
            }
            if (!triple && is_line_break_byte(c)) {
                return position;
            }
            if (c == '\\') {
                position = after_escape(text_, position);
            } else if (formatted && c == '{' && depth < kMaxFieldDepth) {
                if (position + 1 < text_.size() && text_[position + 1] == '{') {
                    position += 2;
                } else {
                    position = field_end(position + 1, q, triple, depth + 1);
                }
            } else {
                ++position;
            }
        }
        return text_.size();
    }

    bool closes_outer(std::size_t position, char q, bool triple) const {
        if (text_[position] != q) {
            return false;
        }
        return !triple || (text_.size() - position >= 3 && text_[position + 1] == q &&
                           text_[position + 2] == q);
    }

    // Past the replacement field whose expression starts at `position`; it
    // stops before a line break of a one-line string. Quotes inside it open
    // nested literals, as newer Pythons read them, except where the closing
    // delimiter of the enclosing one-line string ends it earlier.
    std::size_t field_end(std::size_t position, char q, bool triple, int depth) {
        int brackets = 0;
        bool in_spec = false;
        while (position < text_.size()) {
            const char c = text_[position];
            if (!triple && is_line_break_byte(c)) {
                return position;
            }
            if (in_spec) {
                if (c == '}') {
                    return position + 1;
                }
                if (closes_outer(position, q, triple)) {
                    return position;
                }
                if (c == '{' && depth < kMaxFieldDepth) {
                    position = field_end(position + 1, q, triple, depth + 1);
                    continue;
                }
                ++position;
                continue;
            }
            if (c == '"' || c == '\'') {
                position = literal_at(position, depth).second;
                continue;
            }
            if (c == '(' || c == '[' || c == '{') {
                ++brackets;
            } else if (c == ')' || c == ']') {
                brackets = std::max(0, brackets - 1);
            } else if (c == '}') {
                if (brackets == 0) {
                    return position + 1;
                }
                --brackets;
            } else if (c == ':' && brackets == 0) {
                in_spec = true;
            }
            ++position;
        }
        return text_.size();
    }

    std::string_view text_;
};

// The end of an R raw string whose "r" is at `letter`, or nothing when the
// text there is no raw opener.
std::optional<std::size_t> r_raw_end(std::string_view text, std::size_t letter) {
    const char quote = text[letter + 1];
    std::size_t bracket = letter + 2;
    while (bracket < text.size() && text[bracket] == '-') {
        ++bracket;
    }
    if (bracket >= text.size()) {
        return std::nullopt;
    }
    char closing = 0;
    switch (text[bracket]) {
    case '(':
        closing = ')';
        break;
    case '[':
        closing = ']';
        break;
    case '{':
        closing = '}';
        break;
    default:
        return std::nullopt;
    }
    std::string closer(1, closing);
    closer.append(bracket - letter - 2, '-');
    closer.push_back(quote);
    const std::size_t found = text.find(closer, bracket + 1);
    return found == std::string_view::npos ? text.size() : found + closer.size();
}

// The end of a quoted R text (string or backticked name) opened at `quote`.
std::size_t r_quoted_end(std::string_view text, std::size_t quote) {
    const char q = text[quote];
    std::size_t position = quote + 1;
    while (position < text.size()) {
        if (text[position] == '\\') {
            position = after_escape(text, position);
        } else if (text[position] == q) {
            return position + 1;
        } else {
            ++position;
        }
    }
    return text.size();
}

// One pass over R text: its string literals go to `strings`, its
// backticked names to `names`.
void scan_r(std::string_view text, std::vector<ByteRange>& strings, std::vector<ByteRange>& names) {
    std::size_t position = 0;
    while (position < text.size()) {
        const char c = text[position];
        if (c == '#') {
            position = skip_to_line_break(text, position);
        } else if ((c == 'r' || c == 'R') && position + 1 < text.size() &&
                   (text[position + 1] == '"' || text[position + 1] == '\'') &&
                   (position == 0 || !is_identifier_byte(text[position - 1], HostLanguage::R))) {
            if (const auto end = r_raw_end(text, position)) {
                strings.push_back(ByteRange{position, *end});
                position = *end;
            } else {
                ++position;
            }
        } else if (c == '"' || c == '\'') {
            const std::size_t end = r_quoted_end(text, position);
            strings.push_back(ByteRange{position, end});
            position = end;
        } else if (c == '`') {
            // A quoted name: not a string, but a "#" or quote in it is no
            // comment or string start.
            const std::size_t end = r_quoted_end(text, position);
            names.push_back(ByteRange{position, end});
            position = end;
        } else {
            ++position;
        }
    }
}

} // namespace

std::vector<ByteRange> host_literal_extents(std::string_view text, HostLanguage host) {
    if (host == HostLanguage::Python) {
        return PythonLexer(text).run();
    }
    std::vector<ByteRange> strings;
    std::vector<ByteRange> names;
    scan_r(text, strings, names);
    return strings;
}

std::vector<ByteRange> host_quoted_name_extents(std::string_view text, HostLanguage host) {
    std::vector<ByteRange> strings;
    std::vector<ByteRange> names;
    if (host == HostLanguage::R) {
        scan_r(text, strings, names);
    }
    return names;
}

bool offset_inside_literal(const std::vector<ByteRange>& extents, std::size_t offset) {
    const auto after = std::upper_bound(
        extents.begin(), extents.end(), offset,
        [](std::size_t value, const ByteRange& range) { return value < range.start; });
    if (after == extents.begin()) {
        return false;
    }
    const ByteRange& range = *(after - 1);
    return range.start < offset && offset < range.end;
}

bool is_whole_literal(const std::vector<ByteRange>& extents, ByteRange range) {
    const auto found = std::lower_bound(
        extents.begin(), extents.end(), range.start,
        [](const ByteRange& extent, std::size_t value) { return extent.start < value; });
    return found != extents.end() && *found == range;
}

} // namespace tovrin

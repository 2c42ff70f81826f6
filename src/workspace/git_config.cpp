#include "workspace/git_config.h"

namespace tovrin {
namespace {

// Git's own character tables: ASCII only, and white space is just these four.
bool is_config_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_alpha(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_key_char(int c) {
    return is_alpha(c) || (c >= '0' && c <= '9') || c == '-';
}
char to_lower(int c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// Reads the text one character at a time as Git does: a carriage return
// before a line feed is dropped, and the end of the text reads as one more
// line feed with at_end() set.
class ConfigCursor {
public:
    explicit ConfigCursor(std::string_view text) : text_(text) {}

    int next() {
        line_ += pending_line_break_ ? 1 : 0;
        pending_line_break_ = false;
        if (offset_ >= text_.size()) {
            at_end_ = true;
            return '\n';
        }
        int c = static_cast<unsigned char>(text_[offset_++]);
        if (c == '\r' && offset_ < text_.size() && text_[offset_] == '\n') {
            ++offset_;
            c = '\n';
        }
        pending_line_break_ = c == '\n';
        return c;
    }

    bool at_end() const { return at_end_; }
    // The line of the character read last, counting from 1.
    std::size_t line() const { return line_; }

private:
    std::string_view text_;
    std::size_t offset_ = 0;
    std::size_t line_ = 1;
    bool pending_line_break_ = false;
    bool at_end_ = false;
};

// Reads a section header after its "[" into `section`: the name in lower
// case, and "." and the subsection as written when there is one.
bool read_section_header(ConfigCursor& cursor, std::string& section) {
    section.clear();
    for (;;) {
        int c = cursor.next();
        if (cursor.at_end()) {
            return false;
        }
        if (c == ']') {
            return !section.empty();
        }
        if (is_config_space(c)) {
            // [section "subsection"]: the subsection is case-sensitive and
            // takes \" and \\ escapes.
            while (is_config_space(c)) {
                if (c == '\n') {
                    return false;
                }
                c = cursor.next();
            }
            if (c != '"' || section.empty()) {
                return false;
            }
            section += '.';
            for (;;) {
                c = cursor.next();
                if (c == '\n') {
                    return false;
                }
                if (c == '"') {
                    break;
                }
                if (c == '\\') {
                    c = cursor.next();
                    if (c == '\n') {
                        return false;
                    }
                }
                section += static_cast<char>(c);
            }
            return cursor.next() == ']';
        }
        if (!is_key_char(c) && c != '.') {
            return false;
        }
        section += to_lower(c);
    }
}

// Reads a value after its "=" up to the end of its line: leading and
// trailing white space and comments dropped unless quoted. Absent for an
// open quote at the line's end or an unknown escape.
std::optional<std::string> read_value(ConfigCursor& cursor) {
    std::string value;
    bool quoted = false;
    bool comment = false;
    // The length before a run of unquoted white space, which is dropped
    // when nothing else follows it on the line; 0 when there is none (white
    // space at the start is never kept).
    std::size_t trim_to = 0;
    for (;;) {
        int c = cursor.next();
        if (c == '\n') {
            if (quoted) {
                return std::nullopt;
            }
            if (trim_to != 0) {
                value.resize(trim_to);
            }
            return value;
        }
        if (comment) {
            continue;
        }
        if (is_config_space(c) && !quoted) {
            if (trim_to == 0) {
                trim_to = value.size();
            }
            if (!value.empty()) {
                value += static_cast<char>(c);
            }
            continue;
        }
        if (!quoted && (c == '#' || c == ';')) {
            comment = true;
            continue;
        }
        trim_to = 0;
        if (c == '\\') {
            c = cursor.next();
            switch (c) {
            case '\n':
                continue;
            case 't':
                c = '\t';
                break;
            case 'b':
                c = '\b';
                break;
            case 'n':
                c = '\n';
                break;
            case '\\':
            case '"':
                break;
            default:
                return std::nullopt;
            }
            value += static_cast<char>(c);
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        value += static_cast<char>(c);
    }
}

} // namespace

GitConfigLookup find_git_config_value(std::string_view text, std::string_view key) {
    GitConfigLookup lookup;
    // Editors on Windows start files with a UTF-8 byte-order mark; Git skips it.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    ConfigCursor cursor(text);
    std::string section;
    bool comment = false;
    for (;;) {
        int c = cursor.next();
        if (c == '\n') {
            if (cursor.at_end()) {
                return lookup;
            }
            comment = false;
            continue;
        }
        if (comment || is_config_space(c)) {
            continue;
        }
        if (c == '#' || c == ';') {
            comment = true;
            continue;
        }
        if (c == '[') {
            if (!read_section_header(cursor, section)) {
                break;
            }
            continue;
        }
        if (!is_alpha(c)) {
            break;
        }
        // The variable's name, then "=" and its value, or the line's end
        // for a variable given without one.
        std::string name = section.empty() ? std::string() : section + ".";
        name += to_lower(c);
        for (;;) {
            c = cursor.next();
            if (cursor.at_end() || !is_key_char(c)) {
                break;
            }
            name += to_lower(c);
        }
        while (c == ' ' || c == '\t') {
            c = cursor.next();
        }
        std::optional<std::string> value;
        if (c != '\n') {
            if (c != '=') {
                break;
            }
            value = read_value(cursor);
            if (!value) {
                break;
            }
        }
        if (name == key) {
            if (!value) {
                lookup.missing_value = true;
                break;
            }
            lookup.value = std::move(value);
        }
    }
    lookup.bad_line = cursor.line();
    return lookup;
}

} // namespace tovrin

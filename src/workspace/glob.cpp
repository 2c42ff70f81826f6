#include "workspace/glob.h"

#include "core/utf8.h"

#include <algorithm>
#include <cstddef>

namespace tovrin {
namespace {

// One character of the text at offset: a valid UTF-8 sequence, or a single
// byte that does not start one. Paths and ignore files are not guaranteed to
// be UTF-8, so an invalid byte is a character of its own.
DecodedChar char_at(std::string_view text, std::size_t offset) {
    const auto lead = static_cast<unsigned char>(text[offset]);
    std::size_t length = 1;
    if (lead >= 0xF0) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    if (length > 1 && offset + length <= text.size() &&
        is_valid_utf8(text.substr(offset, length))) {
        return decode_utf8_char(text, offset);
    }
    if (lead < 0x80) {
        return DecodedChar{lead, 1};
    }
    return DecodedChar{kInvalidByteBase + lead, 1};
}

GlobToken simple_token(GlobTokenKind kind, char byte = 0) {
    GlobToken token;
    token.kind = kind;
    token.byte = byte;
    return token;
}

bool is_upper(int c) {
    return c >= 'A' && c <= 'Z';
}
bool is_lower(int c) {
    return c >= 'a' && c <= 'z';
}
bool is_digit(int c) {
    return c >= '0' && c <= '9';
}
bool is_print(int c) {
    return c >= 0x20 && c <= 0x7E;
}
bool is_alnum(int c) {
    return is_upper(c) || is_lower(c) || is_digit(c);
}
// Git's own character tables count only these four as white space.
bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

struct PosixClass {
    std::string_view name;
    bool (*contains)(int);
};

// The POSIX classes a pattern may name, on ASCII characters only: a byte
// from 0x80 up is in none of them, whatever the locale.
constexpr PosixClass kPosixClasses[] = {
    {"alnum", is_alnum},
    {"alpha", [](int c) { return is_upper(c) || is_lower(c); }},
    {"blank", [](int c) { return c == ' ' || c == '\t'; }},
    {"cntrl", [](int c) { return c < 0x20 || c == 0x7F; }},
    {"digit", is_digit},
    {"graph", [](int c) { return is_print(c) && c != ' '; }},
    {"lower", is_lower},
    {"print", is_print},
    {"punct", [](int c) { return is_print(c) && c != ' ' && !is_alnum(c); }},
    {"space", is_space},
    {"upper", is_upper},
    {"xdigit",
     [](int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }},
};

// Adds the members of the POSIX class of that name; false for an unknown name.
bool add_posix_class(std::string_view name, std::bitset<128>& members) {
    for (const PosixClass& posix_class : kPosixClasses) {
        if (posix_class.name == name) {
            for (int c = 0; c < 128; ++c) {
                if (posix_class.contains(c)) {
                    members.set(static_cast<std::size_t>(c));
                }
            }
            return true;
        }
    }
    return false;
}

// Reads a class starting just after its "[". On success, offset is left just
// after the closing "]". A POSIX class of an unknown name sets
// unknown_posix_class.
Expected<GlobToken, std::string> compile_class(std::string_view text, std::size_t& offset,
                                               bool& unknown_posix_class) {
    GlobToken token;
    token.kind = GlobTokenKind::Class;
    if (offset < text.size() && (text[offset] == '!' || text[offset] == '^')) {
        token.negated = true;
        ++offset;
    }
    // A "]" right at the start is a member, not the end of the class.
    bool first = true;
    // The first "]" from where the last "[:" was looked at: later "[:" before
    // it find the same one, so the class is scanned once however many there are.
    std::size_t next_close = 0;
    bool next_close_known = false;
    while (offset < text.size()) {
        if (text[offset] == ']' && !first) {
            ++offset;
            return token;
        }
        first = false;
        // "[:name:]": a POSIX class. A "[" without ":]" before the next "]"
        // is a plain member.
        if (text.substr(offset).starts_with("[:")) {
            if (!next_close_known || next_close < offset + 2) {
                next_close = text.find(']', offset + 2);
                next_close_known = true;
            }
            const std::size_t close = next_close;
            if (close == std::string_view::npos) {
                break;
            }
            if (close > offset + 2 && text[close - 1] == ':') {
                const std::string_view name = text.substr(offset + 2, close - 1 - (offset + 2));
                if (!add_posix_class(name, token.ascii_members)) {
                    unknown_posix_class = true;
                }
                offset = close + 1;
                continue;
            }
        }
        auto read_member = [&]() -> Expected<char32_t, std::string> {
            if (text[offset] == '\\') {
                ++offset;
                if (offset == text.size()) {
                    return unexpected(std::string("unclosed character class"));
                }
            }
            const DecodedChar decoded = char_at(text, offset);
            offset += decoded.length;
            return decoded.code_point;
        };
        const auto low = read_member();
        if (!low) {
            return unexpected(low.error());
        }
        char32_t high = *low;
        if (offset + 1 < text.size() && text[offset] == '-' && text[offset + 1] != ']') {
            ++offset;
            const auto end = read_member();
            if (!end) {
                return unexpected(end.error());
            }
            high = *end;
        }
        token.members.push_back(GlobClassRange{*low, high});
    }
    return unexpected(std::string("unclosed character class"));
}

bool class_contains(const GlobToken& token, char32_t character) {
    bool found = false;
    for (const GlobClassRange& range : token.members) {
        if (range.first <= character && character <= range.last) {
            found = true;
            break;
        }
    }
    if (!found && character < 128) {
        found = token.ascii_members.test(character);
    }
    return found != token.negated;
}

} // namespace

Expected<Glob, std::string> compile_glob(std::string_view text) {
    Glob glob;
    std::size_t offset = 0;
    while (offset < text.size()) {
        const char byte = text[offset];
        if (byte == '*') {
            std::size_t end = offset;
            while (end < text.size() && text[end] == '*') {
                ++end;
            }
            // Two stars have their own meaning only as a whole component;
            // any other run of stars is one plain star.
            const bool starts_component = offset == 0 || text[offset - 1] == '/';
            const bool double_star = end - offset == 2 && starts_component;
            if (double_star && end == text.size()) {
                glob.tokens.push_back(simple_token(GlobTokenKind::AnyRest));
                offset = end;
            } else if (double_star && text[end] == '/') {
                glob.tokens.push_back(simple_token(GlobTokenKind::AnyDirectories));
                offset = end + 1;
            } else {
                glob.tokens.push_back(simple_token(GlobTokenKind::Star));
                offset = end;
            }
        } else if (byte == '?') {
            glob.tokens.push_back(simple_token(GlobTokenKind::AnyChar));
            ++offset;
        } else if (byte == '[') {
            ++offset;
            auto token = compile_class(text, offset, glob.matches_nothing);
            if (!token) {
                return unexpected(token.error());
            }
            glob.tokens.push_back(std::move(*token));
        } else if (byte == '\\') {
            if (offset + 1 == text.size()) {
                return unexpected(std::string("backslash at the end of the pattern"));
            }
            glob.tokens.push_back(simple_token(GlobTokenKind::Literal, text[offset + 1]));
            offset += 2;
        } else {
            glob.tokens.push_back(simple_token(GlobTokenKind::Literal, byte));
            ++offset;
        }
    }
    return glob;
}

bool glob_matches(const Glob& glob, std::string_view path) {
    if (glob.matches_nothing) {
        return false;
    }
    // The set of path offsets that the tokens read so far can end at, carried
    // token by token: linear in the path for every token, whatever the stars.
    const std::size_t size = path.size();
    std::vector<char> reached(size + 1, 0);
    reached[0] = 1;
    std::vector<char> next(size + 1, 0);
    for (const GlobToken& token : glob.tokens) {
        std::fill(next.begin(), next.end(), 0);
        bool any = false;
        switch (token.kind) {
        case GlobTokenKind::Literal:
            for (std::size_t at = 0; at < size; ++at) {
                if (reached[at] && path[at] == token.byte) {
                    next[at + 1] = 1;
                }
            }
            break;
        case GlobTokenKind::AnyChar:
        case GlobTokenKind::Class:
            for (std::size_t at = 0; at < size; ++at) {
                if (!reached[at] || path[at] == '/') {
                    continue;
                }
                const DecodedChar character = char_at(path, at);
                if (token.kind == GlobTokenKind::AnyChar ||
                    class_contains(token, character.code_point)) {
                    next[at + character.length] = 1;
                }
            }
            break;
        case GlobTokenKind::Star: {
            bool open = false;
            for (std::size_t at = 0; at <= size; ++at) {
                open = reached[at] || (open && path[at - 1] != '/');
                next[at] = open;
            }
            break;
        }
        case GlobTokenKind::AnyDirectories:
            for (std::size_t at = 0; at <= size; ++at) {
                if (any && at > 0 && path[at - 1] == '/') {
                    next[at] = 1;
                }
                if (reached[at]) {
                    next[at] = 1;
                    any = true;
                }
            }
            break;
        case GlobTokenKind::AnyRest:
            for (std::size_t at = 0; at <= size; ++at) {
                any = any || reached[at];
                next[at] = any;
            }
            break;
        }
        reached.swap(next);
    }
    return reached[size] != 0;
}

} // namespace tovrin

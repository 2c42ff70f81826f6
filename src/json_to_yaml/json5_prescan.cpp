// The JSON5 pre-scan, the tokenizer's text and the mapping of error positions
// back to the input.
#include "json_to_yaml/json5_prescan.h"

#include "core/utf8.h"

namespace tovrin {

namespace {

// Walks the input once, tracking whether it stands between tokens, in a string or in a comment,
// and decides from that what becomes of U+2028, U+2029 and U+0085. The walk yields a list of
// replacements in input order. Applying the list builds the text the tokenizer reads, and
// searching it turns an offset in that text back into one in the input. Error positions are then
// counted as line and column in the input itself, so the list has to stay in order and be used
// with the input it came from.
enum class Json5ScanState : unsigned char {
    Normal,
    SingleQuoted,
    DoubleQuoted,
    LineComment,
    BlockComment
};

constexpr std::string_view kLineFeed = "\n";
constexpr std::string_view kEscapedLineSeparator = "\\u2028";
constexpr std::string_view kEscapedParagraphSeparator = "\\u2029";

} // namespace

Expected<std::vector<Json5Replacement>, Diagnostic> prescan_json5(std::string_view text) {
    std::vector<Json5Replacement> replacements;
    // How far the tokenizer's text has moved against the input so far.
    std::ptrdiff_t shift = 0;
    auto replace = [&](std::size_t at, std::size_t length, std::string_view with) {
        // The start uses the shift left by earlier replacements, so it has to be computed before
        // the shift is updated below. A separator takes 3 bytes: a line feed in its place moves
        // later text by -2, a six-character escape by +3.
        const std::size_t output_start =
            static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) + shift);
        replacements.push_back(
            Json5Replacement{at, at + length, output_start, output_start + with.size(), with});
        shift += static_cast<std::ptrdiff_t>(with.size()) - static_cast<std::ptrdiff_t>(length);
    };
    Json5ScanState state = Json5ScanState::Normal;
    std::size_t at = 0;
    while (at < text.size()) {
        const DecodedChar decoded = decode_utf8_char(text, at);
        const char32_t c = decoded.code_point;
        const bool separator = c == 0x2028 || c == 0x2029;
        switch (state) {
        case Json5ScanState::Normal:
            if (at + 1 < text.size() && c == U'/' && (text[at + 1] == '/' || text[at + 1] == '*')) {
                state = text[at + 1] == '/' ? Json5ScanState::LineComment
                                            : Json5ScanState::BlockComment;
                at += 2;
                continue;
            }
            if (c == U'"') {
                state = Json5ScanState::DoubleQuoted;
            } else if (c == U'\'') {
                state = Json5ScanState::SingleQuoted;
            } else if (c == 0x85) {
                // Only this state refuses U+0085; in strings and comments it passes unchanged.
                return unexpected(json5_error(text, at, "U+0085 is not JSON5 whitespace"));
            } else if (separator) {
                replace(at, decoded.length, kLineFeed);
            }
            break;
        case Json5ScanState::SingleQuoted:
        case Json5ScanState::DoubleQuoted:
            if (separator) {
                replace(at, decoded.length,
                        c == 0x2028 ? kEscapedLineSeparator : kEscapedParagraphSeparator);
            } else if (c == U'\\') {
                // The escaped character is skipped unseen, so an escaped quote does not end the
                // string and an escaped U+2028 or U+2029 stays as it is, without a replacement. A
                // backslash at the very end of the text just ends the loop.
                at += decoded.length;
                if (at < text.size()) {
                    const bool crlf =
                        text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
                    at += crlf ? 2 : decode_utf8_char(text, at).length;
                }
                continue;
            } else if (c == (state == Json5ScanState::DoubleQuoted ? U'"' : U'\'')) {
                state = Json5ScanState::Normal;
            }
            break;
        case Json5ScanState::LineComment:
            if (separator) {
                replace(at, decoded.length, kLineFeed);
                // The separator becomes a line feed, which ends the comment for the tokenizer too,
                // so both agree on where it stops.
                state = Json5ScanState::Normal;
            } else if (c == U'\n' || c == U'\r') {
                state = Json5ScanState::Normal;
            }
            break;
        case Json5ScanState::BlockComment:
            if (at + 1 < text.size() && c == U'*' && text[at + 1] == '/') {
                state = Json5ScanState::Normal;
                at += 2;
                continue;
            }
            if (separator) {
                replace(at, decoded.length, kLineFeed);
            }
            break;
        }
        at += decoded.length;
    }
    // A string or comment still open at the end of the text is not reported here; the replacements
    // are returned all the same.
    return replacements;
}

std::string_view json5_tokenizer_text(std::string_view input,
                                      const std::vector<Json5Replacement>& replacements,
                                      std::string& storage) {
    if (replacements.empty()) {
        // Without replacements nothing is copied and storage is left untouched. Otherwise the
        // result is a view into storage, which must then outlive it and stay unchanged.
        return input;
    }
    storage = apply_json5_replacements(input, replacements);
    return storage;
}

std::string apply_json5_replacements(std::string_view text,
                                     const std::vector<Json5Replacement>& replacements) {
    std::size_t length = text.size();
    for (const Json5Replacement& r : replacements) {
        // Subtracting first cannot wrap below zero, because the replaced ranges lie in the text
        // and do not overlap.
        length = length - (r.input_end - r.input_start) + r.replacement.size();
    }
    std::string out;
    out.reserve(length);
    std::size_t copied = 0;
    for (const Json5Replacement& r : replacements) {
        out.append(text.substr(copied, r.input_start - copied));
        out.append(r.replacement);
        // Input before this offset is already dealt with, copied or replaced; the next piece
        // starts here, which relies on the list being in input order.
        copied = r.input_end;
    }
    out.append(text.substr(copied));
    return out;
}

std::size_t map_json5_offset(std::size_t offset,
                             const std::vector<Json5Replacement>& replacements) {
    // Sums input length minus output length over the replacements that end before the offset.
    // Example: a separator in a string at input 5 to 8 becomes output 5 to 11. Offset 7, inside
    // the escape, maps to 5, where the separator starts; 11 maps to 8; 12 maps to 12 - 3 = 9.
    std::ptrdiff_t shift = 0;
    for (const Json5Replacement& r : replacements) {
        if (offset < r.output_start) {
            break;
        }
        if (offset <= r.output_end) {
            return offset == r.output_end ? r.input_end : r.input_start;
        }
        shift += static_cast<std::ptrdiff_t>(r.input_end - r.input_start) -
                 static_cast<std::ptrdiff_t>(r.replacement.size());
    }
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(offset) + shift);
}

Diagnostic json5_error(std::string_view text, std::size_t offset, std::string_view message) {
    std::uint64_t line = 1;
    std::uint64_t column = 1;
    std::size_t at = 0;
    // An offset past the end is reported at the end of the text.
    const std::size_t stop = offset < text.size() ? offset : text.size();
    while (at < stop) {
        const DecodedChar decoded = decode_utf8_char(text, at);
        const char32_t c = decoded.code_point;
        if (c == U'\r' && at + 1 < stop && text[at + 1] == '\n') {
            ++line;
            column = 1;
            at += 2;
            continue;
        }
        if (c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029) {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        at += decoded.length;
    }
    Diagnostic diagnostic;
    diagnostic.message = "invalid JSON5: ";
    diagnostic.message += message;
    diagnostic.line = line;
    diagnostic.column = column;
    diagnostic.severity = Severity::Error;
    return diagnostic;
}

Diagnostic json5_error_mapped(std::string_view text,
                              const std::vector<Json5Replacement>& replacements, std::size_t offset,
                              std::string_view message) {
    return json5_error(text, map_json5_offset(offset, replacements), message);
}

Diagnostic json5_error_owned(std::string_view text,
                             const std::vector<Json5Replacement>& replacements, std::size_t offset,
                             std::string message) {
    // The message lives in the parameter until this call returns, so the view passed on stays
    // valid while its characters are copied into the diagnostic.
    return json5_error_mapped(text, replacements, offset, message);
}

} // namespace tovrin

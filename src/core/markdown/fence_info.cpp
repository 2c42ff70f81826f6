// Info strings and languages of code fences. Words are split at runs of
// Unicode white space; language names are ASCII lower case with the one alias
// "ipython3" for "python" (formatter aliases live with the registry).
#include "core/markdown/fence_info.h"

#include "core/ascii.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/wrap/block_start.h"
#include "core/wrap/inline/scanner.h"

namespace tovrin {
namespace {

// Matched as a prefix, case-sensitively and without inner blanks, so "{code-cell} ipython3"
// matches but "{ code-cell }" does not.
constexpr std::string_view kCodeCellMarker = "{code-cell}";

bool is_raw_name_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// The first word of the text, if it has one.
std::optional<std::string_view> first_word(std::string_view text) {
    // The vector is local, but its views point into the caller's text, so the returned word stays
    // valid as long as that text does.
    std::vector<std::string_view> words = split_white_space_words(text);
    if (words.empty()) {
        return std::nullopt;
    }
    return words.front();
}

} // namespace

bool is_block_text(std::string_view text) {
    // The size test comes first because front() and back() need a non-empty view. It also lets
    // callers take substr(1, size - 2) without the length wrapping around.
    return text.size() >= 2 && text.front() == '{' && text.back() == '}';
}

// One pass over decoded characters, so a multi-byte space also separates words. For "a  b", "a" is
// stored at position 1, the second blank changes nothing, and "b" starts at position 3. No empty
// word is stored, which is why callers may use front() unchecked.
std::vector<std::string_view> split_white_space_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t word_start = 0;
    bool in_word = false;
    std::size_t position = 0;
    while (position < text.size()) {
        const DecodedChar decoded = decode_utf8_char(text, position);
        const bool space = is_unicode_white_space(decoded.code_point);
        if (space && in_word) {
            words.push_back(text.substr(word_start, position - word_start));
            in_word = false;
        } else if (!space && !in_word) {
            word_start = position;
            in_word = true;
        }
        position += decoded.length;
    }
    // A word that runs to the end of the text meets no closing space and is stored here.
    if (in_word) {
        words.push_back(text.substr(word_start));
    }
    return words;
}

bool contains_white_space(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size()) {
        const DecodedChar decoded = decode_utf8_char(text, position);
        if (is_unicode_white_space(decoded.code_point)) {
            return true;
        }
        position += decoded.length;
    }
    return false;
}

std::optional<std::string_view> fence_info(std::string_view line) {
    const std::optional<FenceOpener> opener = fence_opener(line);
    if (!opener) {
        return std::nullopt;
    }
    // The run length does not include the indent, so both are skipped: for "  ```r" the info
    // starts at 2 + 3 = 5.
    std::size_t indent = 0;
    while (indent < line.size() && line[indent] == ' ') {
        ++indent;
    }
    return trim_unicode_white_space(line.substr(indent + opener->run_length));
}

std::vector<std::string_view> fence_info_words(std::string_view info) {
    std::vector<std::string_view> words = split_white_space_words(info);
    for (std::string_view& word : words) {
        // The order of the three loops matters: "a,}" loses the brace and then the comma, giving
        // "a", while "a}," loses just the comma and stays "a}".
        while (!word.empty() && word.front() == '{') {
            word.remove_prefix(1);
        }
        while (!word.empty() && word.back() == '}') {
            word.remove_suffix(1);
        }
        while (!word.empty() && word.back() == ',') {
            word.remove_suffix(1);
        }
    }
    return words;
}

bool is_raw_attribute(std::string_view text) {
    if (!is_block_text(text)) {
        return false;
    }
    const std::string_view inner = trim_unicode_white_space(text.substr(1, text.size() - 2));
    // The length test turns down "{=}", which has no name after the sign.
    if (inner.size() < 2 || inner.front() != '=') {
        return false;
    }
    for (char c : inner.substr(1)) {
        if (!is_raw_name_byte(c)) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> normalize_fence_language(std::string_view token) {
    while (!token.empty() && token.front() == '.') {
        token.remove_prefix(1);
    }
    // Without a match find_first_of gives npos, and substr then keeps the whole token.
    // "r,echo=FALSE" is cut to "r" before the test for "=", so the option does not rule out the
    // language.
    token = token.substr(0, token.find_first_of("},"));
    if (token.empty() || token.front() == '#' || token.find('=') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string name = ascii_lowercase(token);
    // Compared after lowering, so "IPython3" is also read as "python".
    if (name == "ipython3") {
        name = "python";
    }
    return name;
}

std::optional<std::string> code_fence_language(std::string_view info) {
    const std::string_view text = trim_unicode_white_space(info);
    if (text.empty() || is_raw_attribute(text)) {
        return std::nullopt;
    }
    // Tested before the block form. When no usable language follows the marker, control goes on to
    // the general rules below.
    if (text.starts_with(kCodeCellMarker)) {
        if (const std::optional<std::string_view> word =
                first_word(text.substr(kCodeCellMarker.size()))) {
            if (std::optional<std::string> language = normalize_fence_language(*word)) {
                return language;
            }
        }
    }
    if (is_block_text(text)) {
        // A class names the language outright; a bare word only when no
        // class does, so {r .python} is Python while {r echo=TRUE} is R.
        std::optional<std::string> fallback;
        for (std::string_view word : split_white_space_words(text.substr(1, text.size() - 2))) {
            if (word.front() == '#' || word.find('=') != std::string_view::npos) {
                continue;
            }
            if (word.front() == '.') {
                if (std::optional<std::string> language =
                        normalize_fence_language(word.substr(1))) {
                    return language;
                }
            } else if (!fallback) {
                // Stays unset when the word normalizes to nothing, so a later bare word can still
                // supply the language.
                fallback = normalize_fence_language(word);
            }
        }
        return fallback;
    }
    const std::optional<std::string_view> word = first_word(text);
    return word ? normalize_fence_language(*word) : std::nullopt;
}

} // namespace tovrin

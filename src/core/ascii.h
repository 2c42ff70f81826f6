// Byte classes of ASCII text and the trims built on them. The formats read
// here disagree on what white space is, so each class is named for exactly
// the bytes it holds and a caller picks the one its format means. Bytes of
// 0x80 and above belong to no class and are never changed.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tovrin {

// A set of bytes asked with one table lookup, for the loops that pass over
// every byte of a text that is none of a few.
struct ByteSet {
    std::array<bool, 256> members{};

    constexpr explicit ByteSet(std::string_view bytes) {
        for (const char c : bytes) {
            members[static_cast<unsigned char>(c)] = true;
        }
    }

    constexpr bool contains(char c) const { return members[static_cast<unsigned char>(c)]; }
};

constexpr bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool is_ascii_upper(char c) {
    return c >= 'A' && c <= 'Z';
}

constexpr bool is_ascii_lower(char c) {
    return c >= 'a' && c <= 'z';
}

constexpr bool is_ascii_letter(char c) {
    return is_ascii_upper(c) || is_ascii_lower(c);
}

constexpr bool is_ascii_alphanumeric(char c) {
    return is_ascii_letter(c) || is_ascii_digit(c);
}

// The blanks of a line: what indents it and separates words on it.
constexpr bool is_space_or_tab(char c) {
    return c == ' ' || c == '\t';
}

// The two bytes that end lines, alone or as "\r\n".
constexpr bool is_line_break_byte(char c) {
    return c == '\n' || c == '\r';
}

// The two quote bytes, '"' and "'".
constexpr bool is_quote(char c) {
    return c == '"' || c == '\'';
}

// Whether the text starts with a quote byte.
constexpr bool starts_with_quote(std::string_view text) {
    return !text.empty() && is_quote(text.front());
}

// The number of space characters at the start of text, counted no further
// than `limit`: enough for the tests that only ask whether a line is
// indented less than a code block, which would otherwise step over every
// space of a deeply nested line.
constexpr std::size_t leading_spaces_up_to(std::string_view text, std::size_t limit) {
    std::size_t end = 0;
    while (end < limit && end < text.size() && text[end] == ' ') {
        ++end;
    }
    return end;
}

// The number of space characters at the start of text. Runs of spaces are
// stepped over sixty-four and then sixteen bytes at a time where the target
// has SSE2 (every x86-64 does), else eight: a list nested hundreds of levels
// deep has lines of thousands of spaces, read again at every level.
constexpr std::size_t leading_spaces(std::string_view text) {
    const std::size_t size = text.size();
    std::size_t end = 0;
    if (!std::is_constant_evaluated()) {
        const char* data = text.data();
#if defined(__SSE2__)
        const __m128i spaces = _mm_set1_epi8(' ');
        // Most runs end in their first sixteen bytes, which are asked alone.
        if (size >= 16) {
            const auto same = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)), spaces)));
            if (same != 0xFFFFU) {
                return static_cast<std::size_t>(std::countr_one(same));
            }
            end = 16;
        }
        // Past them, four blocks are compared and their answers joined: one
        // test and one branch for sixty-four bytes. The block that ends the
        // run is found by the loop after.
        for (; end + 64 <= size; end += 64) {
            const auto* blocks = reinterpret_cast<const __m128i*>(data + end);
            const __m128i first =
                _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(blocks), spaces),
                              _mm_cmpeq_epi8(_mm_loadu_si128(blocks + 1), spaces));
            const __m128i second =
                _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(blocks + 2), spaces),
                              _mm_cmpeq_epi8(_mm_loadu_si128(blocks + 3), spaces));
            if (_mm_movemask_epi8(_mm_and_si128(first, second)) != 0xFFFF) {
                break;
            }
        }
        for (; end + 16 <= size; end += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + end));
            const auto same =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, spaces)));
            if (same != 0xFFFFU) {
                return end + static_cast<std::size_t>(std::countr_one(same));
            }
        }
#endif
        constexpr std::uint64_t kEightSpaces = 0x2020202020202020ULL;
        for (; end + sizeof(std::uint64_t) <= size; end += sizeof(std::uint64_t)) {
            std::uint64_t word = 0;
            std::memcpy(&word, data + end, sizeof word);
            if (word != kEightSpaces) {
                // The lowest byte that is no space ends the run.
                return end + static_cast<std::size_t>(std::countr_zero(word ^ kEightSpaces)) / 8;
            }
        }
    }
    while (end < size && text[end] == ' ') {
        ++end;
    }
    return end;
}

// Space, TAB, LF and CR: the blanks and the line breaks, without the form
// feed.
constexpr bool is_space_tab_or_line_break(char c) {
    return is_space_or_tab(c) || is_line_break_byte(c);
}

// Space, TAB, LF, FF and CR: the white space of HTML, CommonMark's link and
// tag syntax, and YAML's readers of plain text.
constexpr bool is_ascii_whitespace(char c) {
    return is_space_tab_or_line_break(c) || c == '\f';
}

// The white space of the C locale's isspace: the five above and the
// vertical tab.
constexpr bool is_c_locale_space(char c) {
    return is_ascii_whitespace(c) || c == '\v';
}

// Whether the text is empty or holds only ASCII whitespace.
constexpr bool is_only_ascii_whitespace(std::string_view text) {
    for (const char c : text) {
        if (!is_ascii_whitespace(c)) {
            return false;
        }
    }
    return true;
}

constexpr char ascii_lower(char c) {
    return is_ascii_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char ascii_upper(char c) {
    return is_ascii_lower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

// A copy of the text with its ASCII capitals in lower case.
inline std::string ascii_lowercase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = ascii_lower(c);
    }
    return lower;
}

// The text without the leading bytes for which drop holds.
template <typename Drop>
constexpr std::string_view trim_bytes_start(std::string_view text, Drop drop) {
    while (!text.empty() && drop(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

// The text without the trailing bytes for which drop holds.
template <typename Drop>
constexpr std::string_view trim_bytes_end(std::string_view text, Drop drop) {
    while (!text.empty() && drop(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The text without the leading and trailing bytes for which drop holds.
template <typename Drop>
constexpr std::string_view trim_bytes(std::string_view text, Drop drop) {
    return trim_bytes_end(trim_bytes_start(text, drop), drop);
}

constexpr std::string_view trim_spaces_and_tabs(std::string_view text) {
    return trim_bytes(text, is_space_or_tab);
}

constexpr std::string_view trim_spaces_and_tabs_end(std::string_view text) {
    return trim_bytes_end(text, is_space_or_tab);
}

constexpr std::string_view trim_ascii_whitespace(std::string_view text) {
    return trim_bytes(text, is_ascii_whitespace);
}

constexpr std::string_view trim_ascii_whitespace_start(std::string_view text) {
    return trim_bytes_start(text, is_ascii_whitespace);
}

constexpr std::string_view trim_ascii_whitespace_end(std::string_view text) {
    return trim_bytes_end(text, is_ascii_whitespace);
}

} // namespace tovrin

// Searches of text for either of two bytes, for the hot paths of big files.
// find_first_of and find_last_of with a set of two bytes give the same
// answers, but they search the set with a library call for every byte of
// the text, and on a file of many lines those calls cost more than the scan.
#pragma once

#include "core/word_bits.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tovrin {

// The run-time search of find_either_byte from `start`, which lies inside the
// text: sixteen bytes per step where the target has SSE2 (every x86-64
// does), eight per step after that; the bytes left are the caller's.
// Returns the position found, or where the caller's byte-wise loop goes on.
inline std::size_t find_either_byte_wide(std::string_view text, char a, char b, std::size_t start,
                                         bool& found) {
    const char* data = text.data();
    const std::size_t size = text.size();
#if defined(__SSE2__)
    const __m128i as = _mm_set1_epi8(a);
    const __m128i bs = _mm_set1_epi8(b);
    for (; start + 16 <= size; start += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + start));
        const auto marks = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, as), _mm_cmpeq_epi8(bytes, bs))));
        if (marks != 0) {
            found = true;
            return start + static_cast<std::size_t>(std::countr_zero(marks));
        }
    }
#endif
    for (; start + 8 <= size; start += 8) {
        const std::uint64_t word = word_at(data + start);
        // The lowest mark is exact: a byte below the first match never
        // borrows, so it is never marked.
        const std::uint64_t marks = word_holds_byte(word, static_cast<unsigned char>(a)) |
                                    word_holds_byte(word, static_cast<unsigned char>(b));
        if (marks != 0) {
            found = true;
            return start + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
        }
    }
    return start;
}

// The first position from `from` on that holds byte `a` or byte `b`, or npos.
// Many bytes per step at run time: lines are searched several times each.
constexpr std::size_t find_either_byte(std::string_view text, char a, char b,
                                       std::size_t from = 0) {
    std::size_t start = from;
    if (!std::is_constant_evaluated() && start < text.size()) {
        bool found = false;
        start = find_either_byte_wide(text, a, b, start, found);
        if (found) {
            return start;
        }
    }
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] == a || text[i] == b) {
            return i;
        }
    }
    return std::string_view::npos;
}

// The last position at or before `until` (the last byte when `until` lies
// past the end) that holds byte `a` or byte `b`, or npos.
constexpr std::size_t find_last_either_byte(std::string_view text, char a, char b,
                                            std::size_t until = std::string_view::npos) {
    for (std::size_t i = until < text.size() ? until + 1 : text.size(); i > 0; --i) {
        if (text[i - 1] == a || text[i - 1] == b) {
            return i - 1;
        }
    }
    return std::string_view::npos;
}

} // namespace tovrin

// Searches of text for either of two bytes, for the hot paths of big files.
// find_first_of and find_last_of with a set of two bytes give the same
// answers, but they search the set with a library call for every byte of
// the text, and on a file of many lines those calls cost more than the scan.
#pragma once

#include "core/word_bits.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace tovrin {

// The first position from `from` on that holds byte `a` or byte `b`, or npos.
// Eight bytes per step at run time: lines are searched several times each.
constexpr std::size_t find_either_byte(std::string_view text, char a, char b,
                                       std::size_t from = 0) {
    std::size_t start = from;
    if (!std::is_constant_evaluated() && start < text.size()) {
        const std::uint64_t as = kEveryByteOne * static_cast<unsigned char>(a);
        const std::uint64_t bs = kEveryByteOne * static_cast<unsigned char>(b);
        // Nonzero exactly when some byte of the word is zero.
        const auto has_zero = [](std::uint64_t x) {
            return ((x - kEveryByteOne) & ~x & kEveryByteHighBit) != 0;
        };
        for (; start + 8 <= text.size(); start += 8) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + start, sizeof word);
            if (has_zero(word ^ as) || has_zero(word ^ bs)) {
                break;
            }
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

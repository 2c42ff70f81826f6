// Constants for testing the eight bytes of a 64-bit word at once.
#pragma once

#include <cstdint>
#include <cstring>

namespace tovrin {

// 0x01 in every byte: times a byte value, that byte in every position.
inline constexpr std::uint64_t kEveryByteOne = 0x0101010101010101ULL;

// The high bit of every byte.
inline constexpr std::uint64_t kEveryByteHighBit = 0x8080808080808080ULL;

// The eight bytes at `bytes`, in memory order (the first in the low byte on
// the little-endian targets the word tests are written for).
inline std::uint64_t word_at(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Nonzero exactly when some byte of the word equals `byte`.
constexpr std::uint64_t word_holds_byte(std::uint64_t word, unsigned char byte) {
    const std::uint64_t x = word ^ (kEveryByteOne * byte);
    return (x - kEveryByteOne) & ~x & kEveryByteHighBit;
}

// Whether every byte of the word lies in 0x20 to 0x7E.
constexpr bool is_printable_ascii_word(std::uint64_t word) {
    // A byte below 0x20 borrows into its high bit when 0x20 is taken off
    // (bytes from 0x80 are caught apart); 0x7F becomes 0x80 when 1 is added.
    const std::uint64_t below_space = (word - kEveryByteOne * 0x20) & ~word;
    const std::uint64_t delete_byte = (word & ~kEveryByteHighBit) + kEveryByteOne;
    return ((word | below_space | delete_byte) & kEveryByteHighBit) == 0;
}

} // namespace tovrin

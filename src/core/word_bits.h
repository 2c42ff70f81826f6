// Constants for testing the eight bytes of a 64-bit word at once.
#pragma once

#include <cstdint>

namespace tovrin {

// 0x01 in every byte: times a byte value, that byte in every position.
inline constexpr std::uint64_t kEveryByteOne = 0x0101010101010101ULL;

// The high bit of every byte.
inline constexpr std::uint64_t kEveryByteHighBit = 0x8080808080808080ULL;

} // namespace tovrin

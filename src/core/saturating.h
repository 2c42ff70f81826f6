// Unsigned arithmetic that stops at zero instead of wrapping.
#pragma once

#include <cstdint>

namespace tovrin {

// a - b, or 0 when b is larger.
inline std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : 0;
}

} // namespace tovrin

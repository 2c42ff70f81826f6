// Unsigned hexadecimal digits of any number written in decimal, in
// O(n^1.6 log n): the digits are split in halves, each half converted, and
// the halves joined as high * 16^k + low with Karatsuba multiplication, so a
// hostile number of millions of digits costs seconds, not hours.
#pragma once

#include <string>
#include <string_view>

namespace tovrin {

// `digits` holds only hexadecimal digits (at least one); the result has no
// leading zeros ("0" for zero).
std::string hex_digits_to_decimal(std::string_view digits);

} // namespace tovrin

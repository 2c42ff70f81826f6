// The YAML forms of JSON5 number literals.
#pragma once

#include <string>
#include <string_view>

namespace tovrin {

// A decimal literal with its missing zeros put in: ".5" gives "0.5", "5."
// gives "5.0", "5.e3" gives "5.0e3"; the exponent part stays as written.
std::string normalize_json5_decimal(std::string_view text);

// A hexadecimal literal with "0X" written "0x", the digits unchanged.
std::string normalize_json5_hexadecimal(std::string_view text);

// The decimal form of a negated hexadecimal number of any length: "0x1F"
// gives "-31", "0x0" gives "-0". The text must start with "0x".
std::string negative_hex_to_decimal(std::string_view text);

} // namespace tovrin

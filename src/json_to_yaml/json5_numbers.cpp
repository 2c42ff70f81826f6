// JSON5 number normalisation and the decimal form of negative hexadecimal
// numbers, which may have any number of digits.
#include "json_to_yaml/json5_numbers.h"

#include "core/internal_error.h"
#include "json_to_yaml/json5_hex_decimal.h"

namespace tovrin {

std::string normalize_json5_decimal(std::string_view text) {
    const std::size_t exponent = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, exponent);
    std::string out;
    out.reserve(text.size() + 2);
    if (!mantissa.empty() && mantissa.front() == '.') {
        out += '0';
    }
    out += mantissa;
    if (!mantissa.empty() && mantissa.back() == '.') {
        out += '0';
    }
    if (exponent != std::string_view::npos) {
        out += text.substr(exponent);
    }
    return out;
}

std::string normalize_json5_hexadecimal(std::string_view text) {
    std::string out(text);
    if (out.size() >= 2 && out[0] == '0' && out[1] == 'X') {
        out[1] = 'x';
    }
    return out;
}

std::string negative_hex_to_decimal(std::string_view text) {
    internal_check(text.size() >= 2 && text[0] == '0' && text[1] == 'x',
                   "JSON5 hexadecimal numbers have a normalized prefix");
    std::string_view digits = text.substr(2);
    // Leading zeros change nothing and would only cost time.
    while (digits.size() > 1 && digits.front() == '0') {
        digits.remove_prefix(1);
    }
    return "-" + hex_digits_to_decimal(digits);
}

} // namespace tovrin

// JSON5 number normalisation and the hexadecimal-to-decimal conversion of
// negative hexadecimal numbers, which may have any number of digits.
#include "json_to_yaml/json5_numbers.h"

#include "core/internal_error.h"

#include <cstdint>
#include <vector>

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

namespace {

// Limbs of 10^18, least significant first: a product of a limb with 16^15
// and a carry stays below 2^128.
constexpr std::uint64_t kLimbBase = 1'000'000'000'000'000'000ULL;
constexpr std::size_t kLimbDigits = 18;
constexpr std::size_t kHexChunk = 15;

unsigned hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<unsigned>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<unsigned>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<unsigned>(c - 'A' + 10);
    }
    internal_error("JSON5 hexadecimal numbers contain only hexadecimal digits");
}

} // namespace

std::string negative_hex_to_decimal(std::string_view text) {
    internal_check(text.size() >= 2 && text[0] == '0' && text[1] == 'x',
                   "JSON5 hexadecimal numbers have a normalized prefix");
    std::string_view digits = text.substr(2);
    // Leading zeros change nothing and would only cost time.
    while (digits.size() > 1 && digits.front() == '0') {
        digits.remove_prefix(1);
    }
    std::vector<std::uint64_t> limbs{0};
    std::size_t at = 0;
    while (at < digits.size()) {
        const std::size_t count = std::min(kHexChunk, digits.size() - at);
        std::uint64_t chunk = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            chunk = chunk * 16 + hex_digit(digits[i]);
        }
        at += count;
        const unsigned __int128 factor = static_cast<unsigned __int128>(1) << (4 * count);
        unsigned __int128 carry = chunk;
        for (std::uint64_t& limb : limbs) {
            const unsigned __int128 product = static_cast<unsigned __int128>(limb) * factor + carry;
            limb = static_cast<std::uint64_t>(product % kLimbBase);
            carry = product / kLimbBase;
        }
        while (carry != 0) {
            limbs.push_back(static_cast<std::uint64_t>(carry % kLimbBase));
            carry /= kLimbBase;
        }
    }
    std::string out = "-";
    out += std::to_string(limbs.back());
    for (std::size_t i = limbs.size() - 1; i-- > 0;) {
        const std::string part = std::to_string(limbs[i]);
        out.append(kLimbDigits - part.size(), '0');
        out += part;
    }
    return out;
}

} // namespace tovrin

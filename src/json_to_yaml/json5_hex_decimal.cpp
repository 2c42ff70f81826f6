// Arbitrary-precision conversion of hexadecimal digits to decimal. Numbers
// are vectors of limbs in base 10^9, least significant first, without
// leading zero limbs (zero is the empty vector).
#include "json_to_yaml/json5_hex_decimal.h"

#include "core/internal_error.h"
#include "json_to_yaml/hex_digits.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tovrin {

namespace {

using Limbs = std::vector<std::uint32_t>;

// The largest power of ten that fits 32 bits. Each limb then stands for exactly nine decimal
// digits, and writing the result needs no further division of the whole number.
constexpr std::uint32_t kBase = 1'000'000'000;
constexpr std::size_t kBaseDigits = 9;
// 16^7 < 10^9, so seven hexadecimal digits fit one limb.
constexpr std::size_t kHexPerLimb = 7;
// Below these sizes the plain methods are faster.
constexpr std::size_t kPlainConversionDigits = 64;
constexpr std::size_t kPlainMultiplicationLimbs = 40;

unsigned hex_digit(char c) {
    const std::optional<unsigned> value = hex_digit_value(c);
    if (!value) {
        internal_error("JSON5 hexadecimal numbers contain only hexadecimal digits");
    }
    return *value;
}

// Restores the rule that the top limb is not zero. The tests for zero by empty() and the unpadded
// top limb of the output depend on it.
void trim(Limbs& a) {
    while (!a.empty() && a.back() == 0) {
        a.pop_back();
    }
}

Limbs slice(const Limbs& a, std::size_t from, std::size_t to) {
    // Clamping lets a range past the end give a shorter or empty number, as happens when one
    // factor of a product is much shorter than the other.
    from = std::min(from, a.size());
    to = std::min(to, a.size());
    Limbs out(a.begin() + static_cast<std::ptrdiff_t>(from),
              a.begin() + static_cast<std::ptrdiff_t>(to));
    trim(out);
    return out;
}

// a += b * base^shift
void add_shifted(Limbs& a, const Limbs& b, std::size_t shift) {
    if (b.empty()) {
        return;
    }
    if (a.size() < b.size() + shift) {
        a.resize(b.size() + shift, 0);
    }
    std::uint32_t carry = 0;
    std::size_t i = 0;
    // Goes on past the end of `b` while a carry is left, and the number grows by a limb if the
    // carry leaves its top.
    for (; i < b.size() || carry != 0; ++i) {
        if (shift + i == a.size()) {
            a.push_back(0);
        }
        // At most 999,999,999 * 2 + 1 = 1,999,999,999, which fits 32 bits, so the carry is 0 or 1.
        std::uint32_t sum = a[shift + i] + carry + (i < b.size() ? b[i] : 0);
        carry = sum >= kBase ? 1 : 0;
        a[shift + i] = sum - carry * kBase;
    }
}

// a -= b, where a >= b
void subtract(Limbs& a, const Limbs& b) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.size() && (i < b.size() || borrow != 0); ++i) {
        // Signed, because the difference may fall below zero: 5 - 7 gives -2, which is stored as
        // 999,999,998 with a borrow of 1 from the next limb.
        std::int64_t difference =
            static_cast<std::int64_t>(a[i]) - borrow - (i < b.size() ? b[i] : 0);
        borrow = difference < 0 ? 1 : 0;
        a[i] = static_cast<std::uint32_t>(difference + borrow * kBase);
    }
    internal_check(borrow == 0, "hexadecimal conversion subtracts a smaller number");
    trim(a);
}

Limbs multiply_plain(const Limbs& a, const Limbs& b) {
    if (a.empty() || b.empty()) {
        return {};
    }
    Limbs out(a.size() + b.size(), 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.size(); ++j) {
            // The sum stays below 10^18 even when all its parts are at their largest, so 64 bits
            // are enough.
            const std::uint64_t current =
                out[i + j] + static_cast<std::uint64_t>(a[i]) * b[j] + carry;
            out[i + j] = static_cast<std::uint32_t>(current % kBase);
            carry = current / kBase;
        }
        std::size_t k = i + b.size();
        while (carry != 0) {
            const std::uint64_t current = out[k] + carry;
            out[k] = static_cast<std::uint32_t>(current % kBase);
            carry = current / kBase;
            ++k;
        }
    }
    trim(out);
    return out;
}

// Karatsuba's method: both factors are split at `half`, and three products do the work of four.
// With 12 * 34 in base 10, low is 2 * 4 = 8, high is 1 * 3 = 3 and middle is 3 * 7 - 8 - 3 = 10,
// so the result is 300 + 100 + 8 = 408.
Limbs multiply(const Limbs& a, const Limbs& b) {
    // The shorter factor decides. Above the limit the halves and their sums are shorter than the
    // longer factor, so the recursion ends.
    if (std::min(a.size(), b.size()) < kPlainMultiplicationLimbs) {
        return multiply_plain(a, b);
    }
    const std::size_t half = std::max(a.size(), b.size()) / 2;
    const Limbs a0 = slice(a, 0, half);
    const Limbs a1 = slice(a, half, a.size());
    const Limbs b0 = slice(b, 0, half);
    const Limbs b1 = slice(b, half, b.size());
    Limbs low = multiply(a0, b0);
    Limbs high = multiply(a1, b1);
    Limbs a_sum = a0;
    add_shifted(a_sum, a1, 0);
    Limbs b_sum = b0;
    add_shifted(b_sum, b1, 0);
    Limbs middle = multiply(a_sum, b_sum);
    subtract(middle, low);
    subtract(middle, high);
    // `low` may be moved away only now, after it has been subtracted from `middle`.
    Limbs out = std::move(low);
    add_shifted(out, middle, half);
    add_shifted(out, high, 2 * half);
    trim(out);
    return out;
}

class HexConverter {
public:
    Limbs convert(std::string_view digits) {
        if (digits.size() <= kPlainConversionDigits) {
            return convert_plain(digits);
        }
        // An odd digit goes to the high half: 65 digits split into 33 and 32, joined as high *
        // 16^32 + low.
        const std::size_t low_digits = digits.size() / 2;
        Limbs out = multiply(convert(digits.substr(0, digits.size() - low_digits)),
                             power_of_16(low_digits));
        add_shifted(out, convert(digits.substr(digits.size() - low_digits)), 0);
        return out;
    }

private:
    // Powers already computed, by exponent; pieces of equal length share them. A map keeps
    // references to its entries valid while others are added, which matters because convert() may
    // add powers while a reference returned by power_of_16() is in use.
    std::map<std::size_t, Limbs> powers_;

    static Limbs convert_plain(std::string_view digits) {
        Limbs out;
        std::size_t at = 0;
        while (at < digits.size()) {
            const std::size_t count = std::min(kHexPerLimb, digits.size() - at);
            std::uint64_t carry = 0;
            for (std::size_t i = at; i < at + count; ++i) {
                carry = carry * 16 + hex_digit(digits[i]);
            }
            at += count;
            // This is 16^count, which makes room for the group just read; the last group may be
            // shorter. "10000000" gives 16,777,216 from its first seven digits, then 16,777,216 *
            // 16 + 0 = 268,435,456.
            const std::uint64_t factor = std::uint64_t{1} << (4 * count);
            for (std::uint32_t& limb : out) {
                const std::uint64_t current = limb * factor + carry;
                limb = static_cast<std::uint32_t>(current % kBase);
                carry = current / kBase;
            }
            while (carry != 0) {
                out.push_back(static_cast<std::uint32_t>(carry % kBase));
                carry /= kBase;
            }
        }
        trim(out);
        return out;
    }

    const Limbs& power_of_16(std::size_t exponent) {
        auto found = powers_.find(exponent);
        if (found != powers_.end()) {
            return found->second;
        }
        Limbs power;
        if (exponent <= kHexPerLimb) {
            power.push_back(static_cast<std::uint32_t>(std::uint64_t{1} << (4 * exponent)));
        } else {
            // Squares the power of half the exponent and adds one factor of 16 if it was odd: 16^9
            // is 16^4 squared, times 16.
            const Limbs half = power_of_16(exponent / 2);
            power = multiply(half, half);
            if (exponent % 2 != 0) {
                power = multiply_plain(power, Limbs{16});
            }
        }
        return powers_.emplace(exponent, std::move(power)).first->second;
    }
};

} // namespace

std::string hex_digits_to_decimal(std::string_view digits) {
    const Limbs value = HexConverter().convert(digits);
    if (value.empty()) {
        return "0";
    }
    std::string out = std::to_string(value.back());
    // Limbs below the top are padded to nine digits, or their zeros would be lost: limbs 5 and 1,
    // lowest first, give "1000000005". The test comes before the decrement, so the unsigned index
    // starts at the second highest limb and stops after 0.
    for (std::size_t i = value.size() - 1; i-- > 0;) {
        const std::string part = std::to_string(value[i]);
        out.append(kBaseDigits - part.size(), '0');
        out += part;
    }
    return out;
}

} // namespace tovrin

/*
 * Turns the text of one command-line value into a typed value or a refusal message.
 * parse_typed_value picks the parser by its ValueParser tag, then wraps the parsed value in an
 * ArgValue or hands the message on unchanged. The parsers share no mutable state and can be called
 * directly as well.
 */
#include "cli/value_parsers.h"

#include "core/internal_error.h"

#include <limits>

namespace tovrin::cli {

namespace {

constexpr std::string_view kIntegerPrefix = "invalid positive integer: ";

std::string integer_refusal(std::string_view cause) {
    return std::string(kIntegerPrefix) + std::string(cause);
}

} // namespace

Expected<WrapMode, std::string> parse_wrap_value(std::string_view text) {
    auto parsed = parse_wrap_mode(text);
    // The error of parse_wrap_mode is not passed on; a refusal here carries the fixed
    // kWrapModeError text.
    if (!parsed) {
        return unexpected(std::string(kWrapModeError));
    }
    return *parsed;
}

Expected<TableWidths, std::string> parse_table_widths(std::string_view text) {
    if (text == "fit") {
        return TableWidths::Fit;
    }
    if (text == "preserve") {
        return TableWidths::Preserve;
    }
    return unexpected(std::string("table-widths must be fit or preserve"));
}

Expected<std::uint64_t, std::string> parse_positive_integer(std::string_view text) {
    if (text.empty()) {
        return unexpected(integer_refusal("cannot parse integer from empty string"));
    }
    std::string_view digits = text;
    // Without this test a lone "+" would leave no digits to loop over and be refused as zero
    // instead of as an invalid digit.
    if (digits == "+" || digits == "-") {
        return unexpected(integer_refusal("invalid digit found in string"));
    }
    // Only one sign is removed, so "++5" and "-5" fail in the loop on the sign that remains.
    if (digits.front() == '+') {
        digits.remove_prefix(1);
    }
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    // Characters are checked from the left, so the first problem decides
    // between an invalid digit and a number that is too large.
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return unexpected(integer_refusal("invalid digit found in string"));
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, since unsigned overflow would wrap silently. After
        // 1844674407370955161 a 5 is accepted and gives the maximum; for a 6 the limit drops to
        // 1844674407370955160 and the number is refused.
        if (value > (kMax - digit) / 10) {
            return unexpected(integer_refusal("number too large to fit in target type"));
        }
        value = value * 10 + digit;
    }
    // Reached by "0", "000" and "+0"; this message goes out without kIntegerPrefix.
    if (value == 0) {
        return unexpected(std::string("value must be greater than 0"));
    }
    return value;
}

Expected<ArgValue, std::string> parse_typed_value(ValueParser parser, std::string_view text) {
    switch (parser) {
    case ValueParser::Wrap: {
        auto parsed = parse_wrap_value(text);
        if (!parsed) {
            return unexpected(std::move(parsed.error()));
        }
        return ArgValue(*parsed);
    }
    case ValueParser::TableWidths: {
        auto parsed = parse_table_widths(text);
        if (!parsed) {
            return unexpected(std::move(parsed.error()));
        }
        return ArgValue(*parsed);
    }
    case ValueParser::PositiveInteger: {
        auto parsed = parse_positive_integer(text);
        if (!parsed) {
            return unexpected(std::move(parsed.error()));
        }
        return ArgValue(*parsed);
    }
    case ValueParser::None:
    case ValueParser::Path:
        break;
    }
    // None and Path have no typed form, so callers must not pass them. No return follows, so the
    // function relies on this call not coming back.
    internal_error("parse_typed_value called for an untyped value parser");
}

} // namespace tovrin::cli

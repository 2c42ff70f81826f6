#include "core/markdown/chunk_option_value.h"

#include "core/ascii.h"
#include "core/yaml/plan/typing.h"

namespace tovrin {
namespace {

bool all_digits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (!is_ascii_digit(c)) {
            return false;
        }
    }
    return true;
}

// The number forms that mean the same number to R and to the YAML readers
// of "#|" lines, YAML 1.1 ones included: R's yaml package reads "010" as
// octal, "1e3" as a string and integers beyond 32 bits as NA, so only
// integers without a leading zero of at most nine digits, and decimals with
// digits on both sides of the point, are written as they are.
bool is_plain_number(std::string_view text) {
    if (text.starts_with('-')) {
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    if (!all_digits(whole) || (whole.size() > 1 && whole.front() == '0')) {
        return false;
    }
    if (point == std::string_view::npos) {
        return whole.size() <= 9;
    }
    return all_digits(text.substr(point + 1));
}

} // namespace

std::optional<std::string> chunk_option_yaml_value(std::string_view r_value) {
    // T and F are R's default bindings of TRUE and FALSE. True and False are
    // Python's spellings, meant for chunks of that language; to R they name
    // no value at all.
    if (r_value == "TRUE" || r_value == "T" || r_value == "True") {
        return "true";
    }
    if (r_value == "FALSE" || r_value == "F" || r_value == "False") {
        return "false";
    }
    if (r_value == "NULL") {
        return "null";
    }
    if (is_plain_number(r_value)) {
        return std::string(r_value);
    }
    if (r_value.empty() || !plain_safe_in_block(r_value)) {
        return std::nullopt;
    }
    return "!expr " + std::string(r_value);
}

bool chunk_option_key_reads_back(std::string_view key) {
    return plain_safe_in_block(key) && classify_plain_scalar(key) == PlainScalarType::String &&
           !typed_by_yaml11_readers(key);
}

} // namespace tovrin

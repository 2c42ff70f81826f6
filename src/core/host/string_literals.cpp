// Delimiter scanners for host-language string literals.
#include "core/host/string_literals.h"

namespace tovrin {
namespace {

bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

std::size_t string_prefix_start(std::string_view text, std::size_t position) {
    std::size_t start = position;
    while (start > 0 && is_ascii_letter(text[start - 1])) {
        --start;
    }
    return start;
}

std::optional<std::string> python_string_prefix(std::string_view text) {
    std::size_t quote = text.rfind("\"\"\"");
    if (quote == std::string_view::npos) {
        quote = text.rfind("'''");
    }
    if (quote == std::string_view::npos) {
        return std::nullopt;
    }
    std::string prefix(
        text.substr(string_prefix_start(text, quote), quote - string_prefix_start(text, quote)));
    for (char& c : prefix) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return prefix;
}

} // namespace tovrin

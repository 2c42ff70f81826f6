// Roxygen tag lines and code tags, as roxygen2 reads them.
#include "core/host/roxygen.h"

#include "core/ascii.h"
#include "core/lines.h"

#include <array>

namespace tovrin {
namespace {

// Tags whose text roxygen2 takes as R code or Rd (or a file name) as
// written: joined or filled, the code would change.
constexpr std::array<std::string_view, 10> kCodeTags = {
    "eval",       "evalNamespace", "evalRd",       "example", "examples",
    "examplesIf", "includeRmd",    "rawNamespace", "rawRd",   "usage",
};

} // namespace

std::optional<std::string_view> roxygen_tag_name(std::string_view text) {
    const std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string_view::npos || text[at] != '@' || at + 1 >= text.size() ||
        !is_ascii_letter(text[at + 1])) {
        return std::nullopt;
    }
    std::size_t end = at + 1;
    while (end < text.size() && (is_ascii_alphanumeric(text[end]) || text[end] == '_')) {
        ++end;
    }
    return text.substr(at + 1, end - at - 1);
}

bool is_roxygen_code_tag(std::string_view name) {
    for (const std::string_view tag : kCodeTags) {
        if (tag == name) {
            return true;
        }
    }
    return false;
}

bool is_roxygen_marker(std::string_view marker) {
    const std::size_t at = marker.find_first_not_of(" \t");
    return at != std::string_view::npos && marker.substr(at).starts_with("#'");
}

bool later_line_opens_roxygen_tag(std::string_view text) {
    LineIterator lines{text, 0};
    if (!next_source_line(lines)) {
        return false;
    }
    while (const auto line = next_source_line(lines)) {
        if (roxygen_tag_name(line->content)) {
            return true;
        }
    }
    return false;
}

} // namespace tovrin

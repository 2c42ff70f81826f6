// Scanners for the delimiters of Python and R string literals that may hold
// Markdown.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

// Where the run of ASCII letters that ends at `position` begins.
std::size_t string_prefix_start(std::string_view text, std::size_t position);

// The ASCII letters directly before the last triple double quote of the text
// (the last triple single quote when there is no triple double quote),
// lower-cased; nothing when the text holds no triple quote.
std::optional<std::string> python_string_prefix(std::string_view text);

} // namespace tovrin

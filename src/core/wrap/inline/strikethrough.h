// Strikethrough: "~~", a single-line text that is not blank, "~~", and the
// trailing punctuation after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tovrin {

std::optional<std::uint64_t> strikethrough_span_at(std::string_view text, std::uint64_t position);

} // namespace tovrin

// The typed value parsers of the command line. Each takes the text of one
// value, already known to be valid UTF-8, and returns the value or the
// message of the refusal.
#pragma once

#include "cli/arg_matches.h"
#include "cli/command_def.h"
#include "core/expected.h"
#include "core/options.h"
#include "core/wrap_mode.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrin::cli {

Expected<WrapMode, std::string> parse_wrap_value(std::string_view text);

// Exactly "fit" or "preserve".
Expected<TableWidths, std::string> parse_table_widths(std::string_view text);

// A decimal integer from 1 to 2^64-1, one leading "+" allowed, leading zeros
// allowed, nothing trimmed.
Expected<std::uint64_t, std::string> parse_positive_integer(std::string_view text);

// Runs the typed parser named by `parser` (Wrap, TableWidths or
// PositiveInteger) and wraps its result as a parsed value.
Expected<ArgValue, std::string> parse_typed_value(ValueParser parser, std::string_view text);

} // namespace tovrin::cli

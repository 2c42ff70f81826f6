// Splits a JSON5 text into tokens, whitespace and comments included, in
// order. Strings are only delimited here (their escapes are resolved later);
// unquoted names have their "\u" escapes checked here.
#pragma once

#include "core/expected.h"
#include "json_to_yaml/json5_tokens.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// Every token of a valid UTF-8 text, or the first refusal.
Expected<std::vector<Json5Token>, Json5SyntaxError> tokenize_json5(std::string_view text);

// Source text shown in a message: at most this many bytes of it, control
// characters and line separators written as a backslash, "u" and four hex digits so that
// the message stays on one line.
inline constexpr std::size_t kJson5MessageTextLimit = 40;
std::string json5_message_text(std::string_view source);

// A character for a message, shown as above, in single quotes.
std::string json5_quoted_char(std::string_view text, std::size_t offset);

} // namespace tovrin

// Splits a JSON5 text into tokens, comments included but not whitespace, in
// order: nothing reads whitespace once it has separated tokens, and leaving it
// out keeps the token list, which lives as long as the syntax tree, short. Strings are only
// delimited here (their escapes are resolved later); unquoted names have their "\u" escapes checked
// here.
#pragma once

#include "core/expected.h"
#include "json_to_yaml/json5_tokens.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// Every token of a valid UTF-8 text, or the first refusal.
Expected<std::vector<Json5Token>, Json5SyntaxError> tokenize_json5(std::string_view text);

// Receives the tokens of a text one at a time, in order.
using Json5TokenVisitor = std::function<void(const Json5Token& token)>;

// The same tokens handed over as they are read, none kept; the first refusal.
std::optional<Json5SyntaxError> tokenize_json5_each(std::string_view text,
                                                    const Json5TokenVisitor& each_token);

// A character for a message, shown as message_text shows it, in single
// quotes.
std::string json5_quoted_char(std::string_view text, std::size_t offset);

} // namespace tovrin

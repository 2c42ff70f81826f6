// Resolves the escapes of JSON5 string literals and unquoted keys. Errors
// carry an offset in the tokenizer's text; the caller maps it back.
#pragma once

#include "core/expected.h"
#include "json_to_yaml/json5_tokens.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrin {

// `raw` is the text between the quotes; `offset` is where it starts in the
// tokenizer's text. Errors stand at the escape's backslash.
Expected<std::string, Json5SyntaxError> decode_json5_string(std::string_view raw,
                                                            std::size_t offset);

// `raw` is an unquoted key as written; `offset` is where it starts. Errors
// stand at the character or escape concerned.
Expected<std::string, Json5SyntaxError> decode_json5_identifier(std::string_view raw,
                                                                std::size_t offset);

// A member's key token of the tokenizer's text (a name, a keyword before a
// colon, or a quoted string) decoded.
Expected<std::string, Json5SyntaxError> decode_json5_key(std::string_view text,
                                                         const Json5Token& token);

} // namespace tovrin

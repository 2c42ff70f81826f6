// The pre-scan of a JSON5 text and the positions of its errors. The pre-scan
// makes U+2028 and U+2029 line breaks outside strings and characters of their
// own inside them, and refuses U+0085 between tokens; the replacements it
// makes are recorded so that every error can be reported at its place in the
// text the user gave.
#pragma once

#include "core/diagnostic.h"
#include "core/expected.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

struct Json5Replacement {
    std::size_t input_start = 0; // the replaced character in the input text
    std::size_t input_end = 0;
    std::size_t output_start = 0; // its replacement in the tokenizer's text
    std::size_t output_end = 0;
    std::string_view replacement; // "\n", "\\u2028" or "\\u2029"
};

// The replacements to make, in input order (their output offsets filled), or
// the U+0085 refusal.
Expected<std::vector<Json5Replacement>, Diagnostic> prescan_json5(std::string_view text);

// The input with every replacement made (only called when there is one).
std::string apply_json5_replacements(std::string_view text,
                                     const std::vector<Json5Replacement>& replacements);

// The text the tokenizer reads: the input, or storage holding it with the
// replacements made when there are any.
std::string_view json5_tokenizer_text(std::string_view input,
                                      const std::vector<Json5Replacement>& replacements,
                                      std::string& storage);

// The input offset of an offset in the tokenizer's text.
std::size_t map_json5_offset(std::size_t offset, const std::vector<Json5Replacement>& replacements);

// "invalid JSON5: " + message at the line and column of a byte offset of the
// input text: lines start after LF, CR, CR LF, U+2028 and U+2029; columns
// count characters.
Diagnostic json5_error(std::string_view text, std::size_t offset, std::string_view message);

// The same for an offset in the tokenizer's text.
Diagnostic json5_error_mapped(std::string_view text,
                              const std::vector<Json5Replacement>& replacements, std::size_t offset,
                              std::string_view message);

// The same, taking over a message made elsewhere.
Diagnostic json5_error_owned(std::string_view text,
                             const std::vector<Json5Replacement>& replacements, std::size_t offset,
                             std::string message);

} // namespace tovrin

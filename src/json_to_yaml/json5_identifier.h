// The characters of a JSON5 IdentifierName: the test shared by the
// tokenizer, the identifier decoder and the YAML key writer.
#pragma once

#include <string_view>

namespace tovrin {

// "$", "_" or a letter (general category Lu, Ll, Lt, Lm, Lo or Nl).
bool is_json5_identifier_start(char32_t c);

// A start character, U+200C, U+200D, or a character of category Mn, Mc, Nd
// or Pc.
bool is_json5_identifier_part(char32_t c);

// Valid UTF-8 text that is a whole IdentifierName (not empty, no escapes).
bool is_json5_identifier_name(std::string_view text);

} // namespace tovrin

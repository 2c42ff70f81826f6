// Writes a Json5Document as YAML text: one flow line when the input held no
// comment, block form with two spaces per level and the comment lines
// otherwise.
#pragma once

#include "core/diagnostic.h"
#include "core/expected.h"
#include "json_to_yaml/json5_document.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrin {

// The YAML text for a JSON5 input text, always ending with a line feed, or the
// reader's error (without path).
Expected<std::string, Diagnostic> read_json5_text(std::string_view text);

void write_json5_flow(std::string& out, const Json5Value& value);
void write_json5_key(std::string& out, std::string_view key);
void write_json5_block(std::string& out, const Json5Value& value, std::size_t indent);
void write_json5_document(std::string& out, const Json5Document& document);

} // namespace tovrin

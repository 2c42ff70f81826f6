// The verification pass of the document pipeline: after a text was formatted
// and found changed, its output is parsed again and every YAML document in it
// is compared with the same document of the input, so that a formatting fault
// that would change a YAML value is refused instead of written.
#pragma once

#include "core/diagnostic.h"
#include "core/document/document.h"
#include "core/document_kind.h"
#include "core/expected.h"
#include "core/options.h"

#include <cstdint>
#include <string_view>

namespace tovrin {

// Whether a changed output of the parsed input holds YAML to verify: the
// input is a YAML document or holds one, or a Markdown output now opens with
// a "---" line, which a reader would take for front matter.
bool verification_applies(const Document& input, DocumentKind kind, std::string_view output);

// Proves that `output`, the formatted text of the parsed input (read from
// input_text), holds the same YAML values. Takes over the input Document.
// Returns the number of parse passes the re-parse made, or the error:
// "formatter changed the YAML value", "formatter produced invalid YAML", or
// an error of the re-parse itself. The pipeline calls it with its own output;
// tests call it with an output of their choosing.
Expected<std::uint64_t, Diagnostic>
verify_formatted_output(Document input, std::string_view input_text, std::string_view output,
                        DocumentKind kind, const FormatOptions& options, const Config& config);

} // namespace tovrin

// Reads a JSON5 text into a Json5Document.
#include "json_to_yaml/json5_reader.h"

#include "core/internal_error.h"

namespace tovrin {

Expected<Json5ReadResult, Diagnostic> parse_json5_document(std::string_view) {
    internal_error("JSON5 reading is not built yet");
}

} // namespace tovrin

// Writes a Json5Document as YAML text.
#include "json_to_yaml/json5_to_yaml.h"

#include "core/internal_error.h"
#include "json_to_yaml/json5_reader.h"

namespace tovrin {

Expected<std::string, Diagnostic> read_json5_text(std::string_view) {
    internal_error("JSON5 to YAML is not built yet");
}

void write_json5_flow(std::string&, const Json5Value&) {
    internal_error("JSON5 to YAML is not built yet");
}
void write_json5_key(std::string&, std::string_view) {
    internal_error("JSON5 to YAML is not built yet");
}
void write_json5_block(std::string&, const Json5Value&, std::size_t) {
    internal_error("JSON5 to YAML is not built yet");
}
void write_json5_document(std::string&, const Json5Document&) {
    internal_error("JSON5 to YAML is not built yet");
}

} // namespace tovrin

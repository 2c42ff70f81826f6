// JSON and JSONC values written as YAML text.
#include "json_to_yaml/json_to_yaml.h"

#include "core/internal_error.h"

namespace tovrin {

Expected<JsonTree, Diagnostic> parse_json_value(std::string_view, std::size_t) {
    internal_error("parse_json_value not built yet");
}

Expected<std::string, Diagnostic> read_jsonc_text(std::string_view) {
    internal_error("read_jsonc_text not built yet");
}

void write_json_flow(std::string&, const JsonTree&, std::size_t) {
    internal_error("write_json_flow not built yet");
}

void write_jsonc_comments(JsoncCommentCursor&, std::string&, std::size_t, std::size_t) {
    internal_error("write_jsonc_comments not built yet");
}

void write_jsonc_block(std::string&, const JsonTree&, std::size_t, std::size_t,
                       JsoncCommentCursor&) {
    internal_error("write_jsonc_block not built yet");
}

} // namespace tovrin

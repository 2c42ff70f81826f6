// The JSON and JSONC reader.
#include "json_to_yaml/json_reader.h"

#include "core/internal_error.h"

namespace tovrin {

const JsonCommentGroup* JsonCommentMap::group_at(std::size_t) const {
    internal_error("JsonCommentMap::group_at not built yet");
}

Expected<JsonReadResult, JsonReadError> read_json(std::string_view, JsonDialect) {
    internal_error("read_json not built yet");
}

} // namespace tovrin

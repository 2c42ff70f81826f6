// The bracket-depth pre-scan of JSON and JSONC texts.
#include "json_to_yaml/json_nesting.h"

#include "core/internal_error.h"

namespace tovrin {

std::optional<Diagnostic> prescan_json_nesting(std::string_view, std::string_view, std::size_t) {
    internal_error("prescan_json_nesting not built yet");
}

} // namespace tovrin

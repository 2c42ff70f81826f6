// Double-quoted scalars and comment lines of the JSON-family projections.
#include "json_to_yaml/yaml_text_writers.h"

#include "core/internal_error.h"

namespace tovrin {

void write_double_quoted_scalar(std::string&, std::string_view) {
    internal_error("write_double_quoted_scalar not built yet");
}

void write_yaml_comment_line(std::string&, std::string_view, std::size_t, std::string_view) {
    internal_error("write_yaml_comment_line not built yet");
}

} // namespace tovrin

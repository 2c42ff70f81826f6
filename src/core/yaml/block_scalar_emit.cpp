// Block scalar headers and bodies.
#include "core/yaml/block_scalar_emit.h"

#include "core/internal_error.h"

namespace tovrin {

// The functions in this namespace hand internal_error a message that starts with their own name,
// so the message tells which entry point was reached. The parameters are unnamed because no body
// reads them, and a std::string& passed in is left untouched.
std::string block_scalar_header(std::string_view, const YamlScalar&) {
    internal_error("block_scalar_header not built yet");
}
std::string rewrite_block_scalar_header(std::string_view, std::string_view) {
    internal_error("rewrite_block_scalar_header not built yet");
}
std::string rebuild_header_prefix(std::string_view) {
    internal_error("rebuild_header_prefix not built yet");
}
std::string write_block_scalar_body(const YamlEmitContext&, std::uint32_t, std::string_view,
                                    std::uint64_t) {
    internal_error("write_block_scalar_body not built yet");
}
void emit_block_scalar(std::string&, const YamlEmitContext&, std::uint32_t, std::string_view,
                       std::uint64_t) {
    internal_error("emit_block_scalar not built yet");
}
void emit_formatted_block_scalar(std::string&, const YamlEmitContext&, std::uint32_t,
                                 std::string_view, std::uint64_t) {
    internal_error("emit_formatted_block_scalar not built yet");
}

} // namespace tovrin

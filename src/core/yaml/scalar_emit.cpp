// Scalar emission: dispatch by plan and the chain of rewrites.
#include "core/yaml/scalar_emit.h"

#include "core/internal_error.h"

namespace tovrin {

// Each emitter ends in internal_error with its own name, before anything is appended to the output
// string. The failure does not travel as a Diagnostic, so a caller's check of the returned
// optional is not reached.
std::optional<Diagnostic> emit_scalar_node(std::string&, const YamlEmitContext&, std::uint32_t,
                                           const FormatOptions&) {
    internal_error("emit_scalar_node not built yet");
}
void emit_yaml_scalar(std::string&, const YamlEmitContext&, std::uint32_t, const FormatOptions&,
                      std::optional<std::uint64_t>, bool) {
    internal_error("emit_yaml_scalar not built yet");
}
std::optional<std::string> markdown_scalar_text(std::string_view, std::uint64_t, std::uint64_t,
                                                YamlScalarStyle) {
    internal_error("markdown_scalar_text not built yet");
}

} // namespace tovrin

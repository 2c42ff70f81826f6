// Planning and writing of Markdown held in YAML scalars.
#include "core/yaml/markdown_scalar.h"

#include "core/internal_error.h"

namespace tovrin {

// The `source` pointer alone decides: a plan with a null `source` counts as holding no Markdown
// text, whatever its other fields say, so code that fills in a plan must set `source` for it to
// count.
bool is_no_markdown_text(const EmbeddedMarkdownPlan& plan) {
    return plan.source == nullptr;
}

void plan_markdown_scalar(const Source&, YamlNode&, const FormatOptions&) {
    internal_error("plan_markdown_scalar not built yet");
}

std::optional<Diagnostic> emit_markdown_block_scalar(std::string&, const YamlEmitContext&,
                                                     const YamlScalar&, const YamlNode&,
                                                     const FormatOptions&,
                                                     const FormatterRegistry&, std::uint32_t) {
    internal_error("emit_markdown_block_scalar not built yet");
}

} // namespace tovrin

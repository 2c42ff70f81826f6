#include "core/markdown/directive_lines.h"

#include "core/internal_error.h"

namespace tovrin {

void parse_fmt_off_lines(MarkdownParse& /*parse*/) { internal_error("fmt: off lines not built yet"); }

Expected<DirectiveLineOutcome, Diagnostic> parse_directive_line(MarkdownParse& /*parse*/) {
    internal_error("directive lines not built yet");
}

Expected<DirectiveScope, Diagnostic> infer_template_delimiters_scope(const MarkdownParse& /*parse*/,
                                                                     std::size_t /*line*/) {
    internal_error("template.delimiters scope not built yet");
}

bool state_asks_for_markdown(const MarkdownParse& parse, std::uint32_t state) {
    return parse.document.states[state].markdown == TriState::Yes;
}

std::optional<Diagnostic> check_markdown_target(const MarkdownParse& parse, std::uint32_t state,
                                                std::uint64_t offset) {
    if (!state_asks_for_markdown(parse, state)) {
        return std::nullopt;
    }
    return parse_error_at(parse, offset, std::string(kUnsupportedMarkdownTarget));
}

} // namespace tovrin

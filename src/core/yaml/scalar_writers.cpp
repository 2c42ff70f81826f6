// Plain, quoted and tagged scalar writers and the text re-indenters.
#include "core/yaml/scalar_writers.h"

#include "core/internal_error.h"

namespace tovrin {

// Writers and indentation helpers alike hand control to internal_error, each with its own name as
// the message. Arguments are unnamed and unread, so the outcome is the same for empty text, an
// absent optional or any index. As none has a return statement, internal_error must not come back
// to them.
bool emit_plain_scalar(std::string&, const YamlEmitContext&, std::uint32_t,
                       std::optional<std::uint64_t>) {
    internal_error("emit_plain_scalar not built yet");
}
std::optional<std::string> quote_unsafe_plain_scalar(const Source&, const YamlNode&) {
    internal_error("quote_unsafe_plain_scalar not built yet");
}
std::optional<std::string> render_tagged_core_scalar(std::string_view, const YamlNode&, bool) {
    internal_error("render_tagged_core_scalar not built yet");
}
std::optional<std::string> render_inline_scalar_text(std::string_view, const YamlNode&, bool) {
    internal_error("render_inline_scalar_text not built yet");
}
// Neither true nor false reaches the caller, and the output string is left as it was passed.
bool render_inline_scalar(std::string&, const YamlEmitContext&, std::uint32_t, bool) {
    internal_error("render_inline_scalar not built yet");
}
// The result type is signed, unlike the unsigned columns used elsewhere, and continuation_indent
// takes the same signed type.
std::int64_t continuation_base_column(std::string_view, const Source&, std::uint64_t,
                                      std::optional<std::uint64_t>) {
    internal_error("continuation_base_column not built yet");
}
std::string continuation_indent(std::string_view, std::int64_t) {
    internal_error("continuation_indent not built yet");
}
std::string reindent_text(std::string_view, std::uint64_t, std::uint64_t) {
    internal_error("reindent_text not built yet");
}
std::uint64_t source_line_indent_at(const Source&, std::uint64_t) {
    internal_error("source_line_indent_at not built yet");
}
std::string_view scalar_line_break(std::string_view, Span, std::string_view) {
    internal_error("scalar_line_break not built yet");
}

} // namespace tovrin

// Document and node emission of a planned YAML region, and the helpers every
// YAML writer shares.
#include "core/yaml/emit_document.h"

#include "core/internal_error.h"
#include "core/yaml/lex.h"

namespace tovrin {

// Resolves one-based node indices to node records, finds the directive state and options that
// apply to each, and appends pieces of source text to an output string. The lookups build on one
// another: an index gives a node, the node's state field gives its directive state, and that state
// adjusts the options. The append helpers extend the caller's string in place, so call order is
// output order. The trimming and line ending helpers return views, which must not outlive the text
// they were cut from. Index 0 means no node and fails the check here, so callers must test for it
// first.
YamlNode& emit_node_at(const YamlEmitContext& context, std::uint32_t index) {
    internal_check(index != 0 && index <= context.model->nodes.size(),
                   "YAML node index outside the node records");
    return context.model->nodes[index - 1];
}

// Unlike the node index, the state field is zero-based, so it is checked with a plain less-than
// and used without subtracting one.
const DirectiveState& emit_node_state(const YamlEmitContext& context, std::uint32_t index) {
    const YamlNode& node = emit_node_at(context, index);
    internal_check(node.state < context.document->states.size(),
                   "YAML node directive state outside the document's table");
    return context.document->states[node.state];
}

// Works on a copy, so a compact setting on one node does not reach its siblings through the
// caller's context. Unset keeps the value already in the options.
YamlEmitContext node_emit_context(const YamlEmitContext& context, std::uint32_t index) {
    YamlEmitContext copy = context;
    const TriState compact = emit_node_state(context, index).compact;
    if (compact != TriState::Unset) {
        copy.options.compact = compact == TriState::Yes;
    }
    return copy;
}

void push_spaces(std::string& output, std::uint64_t n) {
    static constexpr std::string_view kSpaces = "                                ";
    while (n >= kSpaces.size()) {
        output += kSpaces;
        n -= kSpaces.size();
    }
    // Fewer spaces than the constant holds are left here, so the narrowing cast loses nothing and
    // the slice stays in range.
    output.append(kSpaces.substr(0, static_cast<std::size_t>(n)));
}

void append_span(std::string& output, std::string_view text, Span span) {
    if (span.present()) {
        output += span_text(text, span);
    }
}

// Joins the spans in list order with nothing between them; source bytes lying between two spans
// are not copied.
void append_source_spans(std::string& output, std::string_view text,
                         const std::vector<YamlTriviaSpan>& spans) {
    for (const YamlTriviaSpan& trivia : spans) {
        append_span(output, text, trivia.span);
    }
}

std::string_view trim_ascii_blanks_end(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && is_ascii_blank(text[end - 1])) {
        --end;
    }
    return text.substr(0, end);
}

void push_trimmed_span(std::string& output, std::string_view text, Span span) {
    if (!span.present()) {
        return;
    }
    // The separating space is written only for a present span, so an absent one leaves no stray
    // blank.
    output += ' ';
    output += trim_ascii_blanks_end(span_text(text, span));
}

// Compares positions and kinds rather than text, pairwise, so the same records in another order
// count as different.
bool span_records_equal(const std::vector<YamlTriviaSpan>& a,
                        const std::vector<YamlTriviaSpan>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].span != b[i].span || a[i].kind != b[i].kind) {
            return false;
        }
    }
    return true;
}

// Blank lines reset the count and cannot supply the result: two spaces, a line feed, four spaces
// and "a" give 4. Text with nothing but blanks and breaks gives no value, which differs from an
// indent of 0.
std::optional<std::uint64_t> first_content_line_indent(std::string_view text) {
    std::uint64_t spaces = 0;
    bool counting = true; // still in the line's leading spaces
    for (const char c : text) {
        if (c == '\n' || c == '\r') {
            spaces = 0;
            counting = true;
        } else if (c == ' ') {
            if (counting) {
                ++spaces;
            }
        } else if (is_ascii_blank(c)) {
            // The line's count is frozen here, so a space, a tab, a space and "x" give 1.
            counting = false;
        } else {
            return spaces;
        }
    }
    return std::nullopt;
}

std::string_view span_line_ending(std::string_view text, Span span) {
    if (!span.present()) {
        return {};
    }
    return line_terminator_of(text, span);
}

// The fallback also covers a present span for which no line ending was found, not just an absent
// span.
std::string_view span_line_ending_or(std::string_view text, Span span, std::string_view fallback) {
    const std::string_view ending = span_line_ending(text, span);
    return ending.empty() ? fallback : ending;
}

std::uint64_t flow_source_indentation(const Source& source, const YamlNode& node) {
    const LineColumn position = line_column_at(source, node.span.begin_offset());
    // Line positions count from one, while the line lookup takes a zero-based index.
    std::string_view line = line_content_text(source, position.line - 1);
    std::uint64_t indentation = 0;
    if (starts_with_bom(line)) {
        indentation = 3;
        line.remove_prefix(3);
    }
    while (indentation < line.size() + 3 && !line.empty() && line.front() == ' ') {
        ++indentation;
        line.remove_prefix(1);
    }
    return indentation;
}

Expected<YamlEmitResult, Diagnostic> emit_yaml_document(const Source& /*source*/,
                                                        Document& /*document*/,
                                                        const FormatOptions& /*options*/,
                                                        FormatterRegistry* /*registry*/) {
    internal_error("YAML document emission not built yet");
}

YamlEmitStatus emit_yaml_node(std::string& /*output*/, const YamlEmitContext& /*context*/,
                              std::uint32_t /*index*/,
                              std::optional<std::uint64_t> /*indentation*/,
                              bool /*document_root*/, std::uint64_t& /*emitted_nodes*/) {
    internal_error("YAML node emission not built yet");
}

} // namespace tovrin

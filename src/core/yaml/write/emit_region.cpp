// Document and node emission of a planned YAML region, and the helpers every
// YAML writer shares.
#include "core/yaml/write/emit_region.h"

#include "core/ascii.h"
#include "core/internal_error.h"
#include "core/options.h"
#include "core/utf8.h"
#include "core/yaml/plan/render_plan.h"
#include "core/yaml/plan/widths.h"
#include "core/yaml/read/invalid_yaml.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/write/emit_entries.h"
#include "core/yaml/write/flow_render.h"
#include "core/yaml/write/scalar_emit.h"
#include "core/yaml/write/yaml_table.h"

namespace tovrin {

// Turns a planned YAML document back into text, appending everything to one output string.
// emit_yaml_document hands each document root to emit_yaml_node, which writes the trivia before
// the node and then chooses a writer by the node's plan and kind; block collections go on to the
// entry and item writers, which share the same node counter. A plan that promises a rendering its
// writer cannot deliver is an internal error. Node numbers are one-based with 0 for no node, so
// number 1 is nodes[0].
YamlNode& emit_node_at(const YamlEmitContext& context, std::uint32_t index) {
    internal_check(index != 0 && index <= context.model->nodes.size(),
                   "YAML node index outside the node records");
    return context.model->nodes[index - 1];
}

// The state number is a zero-based table index, unlike the one-based node number, hence the
// different bounds check.
const DirectiveState& emit_node_state(const YamlEmitContext& context, std::uint32_t index) {
    const YamlNode& node = emit_node_at(context, index);
    internal_check(node.state < context.document->states.size(),
                   "YAML node directive state outside the document's table");
    return context.document->states[node.state];
}

// The writer is checked only when it is asked for, so a context without one still serves a region
// that never needs it.
ChildDocumentWriter yaml_document_writer(const YamlEmitContext& context) {
    internal_check(context.write_document != nullptr,
                   "a YAML region holding Markdown is written with the output assembly");
    return context.write_document;
}

// Works on a copy, so a node's compact setting reaches its own writers but not its siblings. An
// unset directive keeps whatever the outer context already had.
YamlEmitContext node_emit_context(const YamlEmitContext& context, std::uint32_t index) {
    YamlEmitContext copy = context;
    const TriState compact = emit_node_state(context, index).compact;
    if (compact != TriState::Unset) {
        copy.options.compact = compact == TriState::Yes;
    }
    return copy;
}

YamlMeasureContext measure_context_of(const YamlEmitContext& context) {
    return measure_context_for_emit(*context.source, *context.model);
}

bool is_block_collection_kind(YamlNodeKind kind) {
    return kind == YamlNodeKind::BlockSequence || kind == YamlNodeKind::BlockMapping;
}

// Both the kind and the style must match. In emit_yaml_node a scalar that fails this test goes to
// emit_scalar_node instead of emit_yaml_scalar.
bool is_rendered_scalar_plan(const RenderPlan& plan) {
    return plan.kind == RenderPlanKind::Rendered &&
           (plan.style == RenderStyle::EmptyMarkdownScalar ||
            plan.style == RenderStyle::MarkdownScalar || plan.style == RenderStyle::RenderedScalar);
}

void push_spaces(std::string& output, std::uint64_t n) {
    static constexpr std::string_view kSpaces = "                                ";
    // Whole blocks go first, so the remainder is shorter than the block and the substr below stays
    // in range; zero appends nothing.
    while (n >= kSpaces.size()) {
        output += kSpaces;
        n -= kSpaces.size();
    }
    output.append(kSpaces.substr(0, static_cast<std::size_t>(n)));
}

void append_span(std::string& output, std::string_view text, Span span) {
    if (span.present()) {
        output += span_text(text, span);
    }
}

void append_source_spans(std::string& output, std::string_view text,
                         std::span<const YamlTriviaSpan> spans) {
    for (const YamlTriviaSpan& trivia : spans) {
        append_span(output, text, trivia.span);
    }
}

// Moves only comment lines that stand exactly at column `from`; other trivia is copied byte for
// byte. From 2 to 4, "  # a" becomes "    # a", while "   # a" keeps its three spaces because it
// was not aligned with the collection.
void append_leading_trivia(std::string& output, std::string_view text,
                           std::span<const YamlTriviaSpan> spans, std::uint64_t from,
                           std::uint64_t to) {
    for (const YamlTriviaSpan& trivia : spans) {
        const std::string_view line = span_text(text, trivia.span);
        // A line that is empty or all spaces yields npos, which min turns into the line length.
        // The length test below then keeps line[spaces] in bounds.
        const std::size_t spaces = std::min(line.find_first_not_of(' '), line.size());
        if (from != to && trivia.kind == YamlTriviaKind::Comment && spaces == from &&
            spaces < line.size() && line[spaces] == '#') {
            push_spaces(output, to);
            output += line.substr(spaces);
        } else {
            output += line;
        }
    }
}

// The offset is one-based and 0 means no position. In "a:\n  b" offset 6 is the "b": the walk back
// stops after the line break at index 3, and the two spaces from there give 2.
std::uint64_t leading_spaces_of_line_at(std::string_view text, std::uint32_t offset) {
    if (offset == 0) {
        return 0;
    }
    // The clamp lets an offset past the end count as the end of the text. Looking at the character
    // before `start` means an offset on a line break belongs to the line that break ends.
    std::size_t start = std::min<std::size_t>(offset - 1, text.size());
    while (start > 0 && text[start - 1] != '\n' && text[start - 1] != '\r') {
        --start;
    }
    std::size_t end = start;
    while (end < text.size() && text[end] == ' ') {
        ++end;
    }
    return end - start;
}

// Only the end is trimmed, which removes a line break inside the span; callers append the line
// ending themselves afterwards.
void push_trimmed_span(std::string& output, std::string_view text, Span span) {
    if (!span.present()) {
        return;
    }
    output += ' ';
    output += trim_ascii_whitespace_end(span_text(text, span));
}

// Compares position by position, so the same spans in another order count as different. The
// sequence writer uses it to avoid writing the same trivia twice.
bool span_records_equal(std::span<const YamlTriviaSpan> a, std::span<const YamlTriviaSpan> b) {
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

// Blank lines are passed over, since each line break restarts the count: "\n   \n  a" gives 2.
// Text of whitespace alone gives nothing, which differs from an indent of 0.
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
        } else if (is_ascii_whitespace(c)) {
            // A tab ends the counting without ending the line, so " \t  a" gives 1 and the spaces
            // behind the tab are ignored.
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

// The fallback serves text whose last line has no break, and an absent span, for which
// span_line_ending is empty too.
std::string_view span_line_ending_or(std::string_view text, Span span, std::string_view fallback) {
    const std::string_view ending = span_line_ending(text, span);
    return ending.empty() ? fallback : ending;
}

namespace {

// Empty output counts as a line start, because the first root of a document begins there.
bool ends_a_line(const std::string& output) {
    return output.empty() || output.back() == '\n' || output.back() == '\r';
}

// The spaces before a document root written as a scalar or a flow
// collection, whose writers start at the root's text. Such a root may
// continue a scalar of the root before it (a plain scalar's next line, read
// as a root of its own), which it only does again at its source column.
void push_root_indentation(std::string& output, const Source& source, const YamlNode& node) {
    const std::size_t start = node.span.begin_offset();
    const std::size_t end = std::min<std::size_t>(node.span.end_offset(), source.text.size());
    // An empty span, or one that starts at or past the end of the source, has no line to take a
    // column from.
    if (start >= end) {
        return;
    }
    const std::size_t line = source_line_of(source, start);
    const std::string_view text = line_content_text(source, line);
    const std::size_t column = skip_bom_and_indent(text).content_column;
    const std::size_t line_start = source.lines[line].start;
    // The line's first content must lie inside the node. For "  a" with the node at "a" two spaces
    // are written; for "--- a" the content begins at the marker, before the node, so none are. A
    // line with a byte order mark or no content gets none either.
    if (!starts_with_bom(text) && column < text.size() && line_start + column >= start &&
        line_start + column < end) {
        output.append(column, ' ');
    }
}

// Whether a value written in a compact root collection may stand there: it
// exists and is no block collection, or a block collection that is itself
// planned compact. Without that exception a root whose values are compact
// would be written in block form, and would turn compact only when its own
// output is formatted again.
bool compact_value_ok(const YamlEmitContext& context, std::uint32_t value) {
    // Number 0 is tested first because emit_node_at rejects it with an internal check.
    if (value == 0) {
        return false;
    }
    const YamlNode& node = emit_node_at(context, value);
    return !is_block_collection_kind(yaml_node_kind(node)) ||
           plan_is_rendered(node.plan, RenderStyle::Compact);
}

// The shape a compact root collection must have: a sequence whose items all
// have values, none of them a block collection; a mapping the same with at
// least two entries. Nodes of other kinds planned compact go to the compact
// renderer as they are.
bool compact_root_shape(const YamlEmitContext& context, const YamlNode& node) {
    // A sequence without items passes, since no item fails the test, whereas a mapping without
    // entries fails on its count.
    if (const auto* sequence = yaml_block_sequence_if(node)) {
        for (const YamlSequenceItem& item : sequence->items) {
            if (!compact_value_ok(context, item.value)) {
                return false;
            }
        }
        return true;
    }
    if (const auto* mapping = yaml_block_mapping_if(node)) {
        if (mapping->entries.size() < 2) {
            return false;
        }
        for (const YamlMappingEntry& entry : mapping->entries) {
            if (!compact_value_ok(context, entry.value)) {
                return false;
            }
        }
        return true;
    }
    return true;
}

// A flow collection's trimmed text, trailing comment and line ending: what
// it is when it is not laid out anew.
void emit_flow_as_written(std::string& output, const Source& source, const YamlNode& node,
                          Span text, Span trailing_comment) {
    // The text is trimmed at both ends because its line ending is written last, after the comment;
    // a break left in the text would push the comment onto the next line.
    output += trim_ascii_whitespace(span_text(source.text, text));
    push_trimmed_span(output, source.text, trailing_comment);
    output += span_line_ending(source.text, node.span);
}

YamlEmitStatus emit_flow_collection(std::string& output, const YamlEmitContext& context,
                                    std::uint32_t index, std::optional<std::uint64_t> override) {
    const YamlNode& node = emit_node_at(context, index);
    const Source& source = *context.source;
    Span text;
    Span trailing_comment;
    if (const auto* sequence = yaml_flow_sequence_if(node)) {
        text = sequence->text;
        trailing_comment = sequence->trailing_comment;
    } else {
        const auto& mapping = yaml_flow_mapping(node);
        text = mapping.text;
        trailing_comment = mapping.trailing_comment;
    }
    // A caller's indentation wins; without one the collection stays at the indent of its source
    // line.
    const std::uint64_t indentation =
        override ? *override : node_line_indent(source, node, 0).indent;
    if (plan_is_rendered(node.plan, RenderStyle::InlineFlow)) {
        // The length is noted before the attempt, so that partial text of a failed rendering is
        // cut off before the error is raised.
        const std::size_t before = output.size();
        if (!render_node_inline(output, context, index, false)) {
            output.resize(before);
            internal_error("planned inline YAML collection should render during emission");
        }
        // The trailing comment and line ending are added here after the inline text. The expanded
        // branch adds neither and passes the line break to its writer instead.
        push_trimmed_span(output, source.text, trailing_comment);
        output += span_line_ending(source.text, node.span);
        return std::nullopt;
    }
    if (plan_is_rendered(node.plan, RenderStyle::ExpandedFlow)) {
        const std::string_view line_break =
            span_line_ending_or(source.text, node.span, context.options.newline);
        const std::size_t before = output.size();
        // A writer that reports success but adds nothing is treated as a failure too, so a
        // collection cannot silently vanish from the output.
        if (!expand_flow_collection(output, context, index, indentation, line_break,
                                    context.options, std::nullopt) ||
            output.size() == before) {
            output.resize(before);
            internal_error("planned block YAML collection should render during emission");
        }
        return std::nullopt;
    }
    emit_flow_as_written(output, source, node, text, trailing_comment);
    return std::nullopt;
}

YamlEmitStatus emit_block_sequence_node(std::string& output, const YamlEmitContext& context,
                                        std::uint32_t index, std::uint64_t indentation,
                                        std::uint64_t& emitted_nodes) {
    const YamlNode& node = emit_node_at(context, index);
    const auto& sequence = yaml_block_sequence(node);
    const TriState table = emit_node_state(context, index).table;
    // Without a table directive the sequence is written item by item. With one, it is either laid
    // out as a table or, when the plan chose otherwise, copied from the source below.
    if (table == TriState::Unset) {
        return emit_block_sequence_items(output, context, index, indentation, emitted_nodes);
    }
    if (plan_is_rendered(node.plan, RenderStyle::Table)) {
        // Yes selects the compact form; the other set value selects the ordinary table form.
        const std::uint8_t form = table == TriState::Yes ? kYamlCompactTableForm : kYamlTableForm;
        if (!emit_yaml_table(output, context, index, indentation, form)) {
            internal_error("planned YAML table should render during emission");
        }
        return std::nullopt;
    }
    // emit_yaml_node has already written the node's own leading trivia. The first item's trivia is
    // added only when it differs, otherwise the same comments would appear twice.
    if (!sequence.items.empty() &&
        !span_records_equal(yaml_trivia(*context.model, sequence.items.front().leading_trivia),
                            yaml_trivia(*context.model, node.leading_trivia))) {
        append_source_spans(output, context.source->text,
                            yaml_trivia(*context.model, sequence.items.front().leading_trivia));
    }
    append_span(output, context.source->text, node.span);
    return std::nullopt;
}

} // namespace

YamlEmitStatus emit_yaml_node(std::string& output, const YamlEmitContext& outer_context,
                              std::uint32_t index, std::optional<std::uint64_t> override,
                              bool document_root, std::uint64_t& emitted_nodes) {
    ++emitted_nodes;
    // Wide indentation can make the output outgrow what can be read back;
    // the check between nodes bounds the growth to one node's lines.
    if (output.size() > kMaxSourceBytes) {
        return diagnostic_from_message("formatted YAML exceeds supported maximum of " +
                                       std::to_string(kMaxSourceBytes) + " bytes");
    }
    const YamlNode& node = emit_node_at(outer_context, index);
    const Source& source = *outer_context.source;
    // With a new indentation, comments aligned with the collection move along with it. Verbatim
    // nodes are left out because their own lines stay at the source column, and a document root
    // has no override, so its trivia is copied unchanged.
    if (override && node.plan.kind != RenderPlanKind::Verbatim &&
        is_block_collection_kind(yaml_node_kind(node))) {
        // The trivia before a block collection leads its first item or entry.
        const std::uint64_t column = yaml_node_kind(node) == YamlNodeKind::BlockSequence
                                         ? yaml_block_sequence(node).column
                                         : yaml_block_mapping(node).column;
        append_leading_trivia(output, source.text,
                              yaml_trivia(*outer_context.model, node.leading_trivia), column,
                              *override);
    } else {
        append_source_spans(output, source.text,
                            yaml_trivia(*outer_context.model, node.leading_trivia));
    }
    // The whole subtree is copied in one piece, so its children are not visited and the node
    // counter rises by one only.
    if (node.plan.kind == RenderPlanKind::Verbatim) {
        append_span(output, source.text, node.span);
        return std::nullopt;
    }
    // From here on the writers see the options with this node's own compact setting applied.
    const YamlEmitContext context = node_emit_context(outer_context, index);
    const YamlNodeKind kind = yaml_node_kind(node);
    // An expanded flow collection writes the indentation of every line,
    // its first one too.
    const bool flow_in_place =
        (kind == YamlNodeKind::FlowSequence || kind == YamlNodeKind::FlowMapping) &&
        !plan_is_rendered(node.plan, RenderStyle::ExpandedFlow);
    // A root scalar starts its line even behind the indentation it keeps:
    // " ---" is a marker line to the reader too.
    const bool at_line_start = document_root && ends_a_line(output);
    // at_line_start had to be taken before this step, because the output ends in a space once an
    // indentation has been pushed.
    if (at_line_start && (kind == YamlNodeKind::Scalar || flow_in_place)) {
        push_root_indentation(output, source, node);
    }
    if (kind == YamlNodeKind::Scalar && is_rendered_scalar_plan(node.plan)) {
        return emit_yaml_scalar(output, context, index, context.options, std::nullopt,
                                at_line_start);
    }
    // Compact form is chosen here for document roots alone. A nested collection that arrives with
    // this plan, or a root whose shape does not fit, falls through to the switch and is written by
    // its kind.
    if (plan_is_rendered(node.plan, RenderStyle::Compact) && document_root &&
        compact_root_shape(context, node)) {
        if (!render_compact_collection(output, context, index)) {
            internal_error("planned compact YAML collection should render during emission");
        }
        output += span_line_ending(source.text, node.span);
        return std::nullopt;
    }
    switch (kind) {
    case YamlNodeKind::Scalar:
        return emit_scalar_node(output, context, index, context.options);
    case YamlNodeKind::Empty:
        return std::nullopt;
    case YamlNodeKind::BlockSequence: {
        // Without an override the sequence keeps its source column; an override is how an
        // enclosing collection moves it.
        const std::uint64_t indentation = override ? *override : yaml_block_sequence(node).column;
        return emit_block_sequence_node(output, context, index, indentation, emitted_nodes);
    }
    case YamlNodeKind::BlockMapping: {
        const std::uint64_t indentation = override ? *override : yaml_block_mapping(node).column;
        return emit_block_mapping_entries(output, context, index, indentation, emitted_nodes);
    }
    case YamlNodeKind::FlowSequence:
    case YamlNodeKind::FlowMapping:
        if (document_root && !ends_a_line(output) &&
            plan_is_rendered(node.plan, RenderStyle::ExpandedFlow)) {
            // A root on a "---" line written in block form starts below it:
            // "--- - a" is no YAML.
            while (!output.empty() && (output.back() == ' ' || output.back() == '\t')) {
                // Output ending in "--- " becomes "---" plus a line break, leaving no trailing
                // blanks on the marker line. The expanded writer then starts on a fresh line,
                // where the indentation it writes is correct.
                output.pop_back();
            }
            output += span_line_ending_or(source.text, node.span, context.options.newline);
        }
        return emit_flow_collection(output, context, index, override);
    case YamlNodeKind::Alias: {
        const auto& alias = std::get<YamlAlias>(node.payload);
        // As with flow collections kept as written, the alias loses its outer whitespace and then
        // gets its comment and line ending, in that order.
        output += trim_ascii_whitespace(span_text(source.text, alias.alias));
        push_trimmed_span(output, source.text, alias.trailing_comment);
        output += span_line_ending(source.text, node.span);
        return std::nullopt;
    }
    case YamlNodeKind::Opaque:
        append_span(output, source.text, node.span);
        return std::nullopt;
    }
    return std::nullopt;
}

namespace {

// The mark is three bytes in UTF-8, so replacing three leading spaces leaves the byte offsets of
// the text after them unchanged. With fewer spaces it is inserted, and everything shifts by three.
void restore_byte_order_mark(std::string& output) {
    if (output.starts_with(kByteOrderMark)) {
        return;
    }
    if (output.starts_with("   ")) {
        output.replace(0, 3, kByteOrderMark);
    } else {
        output.insert(0, kByteOrderMark);
    }
}

} // namespace

Expected<YamlEmitResult, Diagnostic> emit_yaml_document(const Source& source, Document& document,
                                                        const FormatOptions& options,
                                                        const FormatterRegistry* registry,
                                                        ChildDocumentWriter write_document) {
    YamlEmitResult result;
    // Without a model there is nothing planned, so the source range is copied and no nodes are
    // counted. A byte order mark at the start of that range comes along with the copy.
    if (!document.yaml) {
        result.text = std::string(range_text(source.text, document.start, document.end));
        return result;
    }
    YamlModel& model = *document.yaml;
    if (model.written_as_read) {
        result.text = std::string(range_text(source.text, document.start, document.end));
        return result;
    }
    const YamlEmitContext context{options, &source, &document, &model, registry, write_document};
    std::string& output = result.text;
    // The region's length is only a starting guess for the capacity; the output may grow past it.
    output.reserve(model.region.present() ? model.region.length() : 0);
    const bool record_per_line = yaml_model_is_flow_mapping_records(source, model);
    for (const YamlDocumentRecord& record : model.documents) {
        // Every record gets its own marker line, the first one included. This stands before the
        // root test, so a record without a root still writes its "---".
        if (record_per_line) {
            output += "---";
            output += options.newline;
        }
        if (record.root == 0) {
            continue;
        }
        // An empty status means success. The first diagnostic ends the loop, and the text gathered
        // so far is dropped with the result.
        if (YamlEmitStatus status = emit_yaml_node(output, context, record.root, std::nullopt, true,
                                                   result.emitted_nodes)) {
            return unexpected(std::move(*status));
        }
    }
    // Trivia behind the last root belongs to no node, so no node writer has written it.
    append_source_spans(output, source.text, model.trailing_trivia);
    // Runs last because the check looks at the finished start of the output. Only a document at
    // offset 0 can own the mark; a later one would put it in the middle of the file.
    if (document.start == 0 && source.text.starts_with(kByteOrderMark)) {
        restore_byte_order_mark(output);
    }
    return result;
}

} // namespace tovrin

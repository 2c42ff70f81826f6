// Entries of block mappings and items of block sequences.
#include "core/yaml/write/emit_entries.h"

#include "core/ascii.h"
#include "core/internal_error.h"
#include "core/yaml/plan/external_scalar.h"
#include "core/yaml/plan/render_plan.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/write/block_scalar_emit.h"
#include "core/yaml/write/emit_properties.h"
#include "core/yaml/write/flow_render.h"
#include "core/yaml/write/scalar_emit.h"

#include <algorithm>

namespace tovrin {

// A prefix is either literal text or a count of spaces, and the text wins when it is not empty.
// The item mapping below uses both: at indentation 4 its first key gets the text of four spaces
// and "- ", its later keys a plain count of 6.
void append_spaces(std::string& output, const YamlKeyPrefix& prefix) {
    if (!prefix.text.empty()) {
        output += prefix.text;
    } else {
        push_spaces(output, prefix.spaces);
    }
}

// Cuts off one line break at most: "a\n\n" gives "a\n" and "\n". The two parts are views into the
// argument and joined together are the whole of it, so the caller's text must live as long as they
// are used.
SplitLineEnding split_line_ending(std::string_view text) {
    std::size_t length = 0;
    // CR LF has to be tried first. The single-character test would also match its "\n" and leave
    // the "\r" behind in the content.
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") {
        length = 2;
    } else if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        length = 1;
    }
    return {text.substr(0, text.size() - length), text.substr(text.size() - length)};
}

// Finds the "?" that introduces an explicit key and returns the line from there to the end of its
// content. The offset counts from one, with 0 for an absent span, while the line index counts from
// zero. In "- ? a" at the start of the source the key has offset 5, the search finds the "?" at
// byte 2, and the result is "? a". Without a result the caller takes the whole line instead.
std::optional<std::string_view> line_slice_at(const Source& source, std::uint64_t offset,
                                              std::size_t line_index) {
    internal_check(line_index < source.lines.size(), "line index outside the source");
    const LineRecord& record = source.lines[line_index];
    const std::string_view text = source.text;
    if (offset == 0) {
        return std::nullopt;
    }
    const std::size_t key_start = static_cast<std::size_t>(offset) - 1;
    // The key has to begin on the given line, otherwise the slice would pair it with the text of
    // another line.
    if (key_start < record.start || key_start > record.content_end) {
        return std::nullopt;
    }
    // The search starts one byte before the key, so a "?" that is the key's own first character is
    // not taken for the indicator.
    const std::size_t question = text.rfind('?', key_start == 0 ? 0 : key_start - 1);
    // The search runs back through the whole source, so a hit before the line's start belongs to
    // an earlier line and does not count. A key at byte 0 has no room for a "?" in front of it.
    if (key_start == 0 || question == std::string_view::npos || question < record.start) {
        return std::nullopt;
    }
    const std::size_t after = question + 1;
    // A "?" is an indicator when white space or the end of the line follows; in "?b" it is
    // ordinary text.
    if (after < record.content_end && !is_ascii_whitespace(text[after])) {
        return std::nullopt;
    }
    std::size_t position = after;
    // Nothing but white space may stand between the "?" and the key. The step is the length in
    // bytes of each white space character, since Unicode ones can take more than one.
    while (position < key_start) {
        const std::size_t length = unicode_white_space_length_at(text, position);
        if (length == 0) {
            return std::nullopt;
        }
        position += length;
    }
    return text.substr(question, record.content_end - question);
}

namespace {

// The kinds that are copied whole through append_kept_value when they are kept as read. Block
// collections have their own conditions for that, and an empty node is not copied this way.
bool is_flow_or_alias_or_scalar(YamlNodeKind kind) {
    return kind == YamlNodeKind::Scalar || kind == YamlNodeKind::FlowSequence ||
           kind == YamlNodeKind::FlowMapping || kind == YamlNodeKind::Alias;
}

// Block collections are the kinds that can carry a hint. One that does and is planned verbatim is
// copied in one piece together with its key or dash; without a hint, a verbatim block mapping
// still goes through the node writer.
bool has_collapse_hint(const YamlNode& node) {
    if (const auto* sequence = yaml_block_sequence_if(node)) {
        return sequence->collapse_hint.present();
    }
    if (const auto* mapping = yaml_block_mapping_if(node)) {
        return mapping->collapse_hint.present();
    }
    return false;
}

// Source text from one offset to the end of a span, as one span.
Span span_from_to(Span first, Span last) {
    Span span = first;
    // The larger end wins, so a first span that reaches beyond the last one is not cut short: 5 to
    // 20 joined with 8 to 12 stays 5 to 20.
    span.end = std::max(first.end, last.end);
    return span;
}

// A value kept as read inside an entry or item. Its node span reproduces
// the whole entry or item when the value begins on the key or item line (the
// parser starts such a span at the line's start). A value that begins on a
// lower line has a span without the key or "-", so the text is copied from
// `first` (the entry, or the item line) to the value's end instead, which
// also keeps a tag or anchor standing alone on that line.
void append_kept_value(std::string& output, const Source& source, Span line, Span first,
                       const YamlNode& value) {
    // Without a line span there is nothing to compare the value's start with, and the value's own
    // span is copied.
    if (line.present() && value.span.start > line.end) {
        append_span(output, source.text, span_from_to(first, value.span));
    } else {
        append_span(output, source.text, value.span);
    }
}

// The column a key prefix puts its first character at: its leading spaces.
std::uint64_t prefix_column(const YamlKeyPrefix& prefix) {
    // For a text prefix this is the column of the dash, not of the key behind it: two spaces and
    // "- " give 2. Comments above the first key of an item are thereby lined up with the dash.
    if (prefix.text.empty()) {
        return prefix.spaces;
    }
    // A text of spaces alone makes the search return npos, which the minimum turns into the length
    // of the text.
    return std::min(prefix.text.find_first_not_of(' '), prefix.text.size());
}

// A key of node properties alone ("!t : x", "&a : x"), an empty scalar
// with a tag or an anchor.
bool key_is_properties_alone(const YamlEmitContext& context, const YamlMappingEntry& entry) {
    if (entry.key == 0) {
        return false;
    }
    const auto* scalar = std::get_if<YamlScalar>(&emit_node_at(context, entry.key).payload);
    return scalar != nullptr && span_empty(scalar->value) &&
           (scalar_extras(*scalar).tag.present() || scalar_extras(*scalar).anchor.present());
}

// Ends right after the ":" and adds no space, because what comes next depends on the value: a
// space for one on the same line, or a comment and a line break for a collection that goes below.
void write_key(std::string& output, const YamlEmitContext& context, const YamlMappingEntry& entry,
               const YamlKeyPrefix& prefix) {
    append_spaces(output, prefix);
    // The copied range runs from the key's first byte through the colon, so the colon must be
    // present and must not lie before the key. For "!t : x" this writes "!t :", where the ordinary
    // path would write "!t:".
    if (key_is_properties_alone(context, entry) && entry.colon.present() &&
        entry.colon.begin_offset() >= entry.key_span.begin_offset()) {
        // Right after a tag or an anchor a ":" is part of its name to some
        // readers and not to others: the key is written as read, up to and
        // including its ":", whatever stood between them.
        output += trim_ascii_whitespace(range_text(
            context.source->text, entry.key_span.begin_offset(), entry.colon.end_offset()));
        return;
    }
    output += trim_ascii_whitespace(span_text(context.source->text, entry.key_span));
    output += ':';
}

// Only an explicit Yes counts as skipped; a state that leaves the setting open does not.
bool skip_set(const YamlEmitContext& context, std::uint32_t index) {
    return emit_node_state(context, index).skip == TriState::Yes;
}

// By now the plan has settled on the compact form and the key or dash is already in the output, so
// there is no other form to fall back to. A refusal by the renderer means that plan and writer
// disagree.
void compact_or_fail(std::string& output, const YamlEmitContext& context, std::uint32_t index) {
    if (!render_compact_collection(output, context, index)) {
        internal_error("planned compact YAML collection should render during emission");
    }
}

} // namespace

// Writes the entries in source order and stops at the first one that returns an error, leaving the
// text written so far in the output. Values below a key and continued scalar lines share one
// column here, one indentation width past the keys; mappings inside sequence items need the two
// apart.
YamlEmitStatus emit_block_mapping_entries(std::string& output, const YamlEmitContext& context,
                                          std::uint32_t mapping, std::uint64_t indentation,
                                          std::uint64_t& emitted_nodes) {
    const YamlNode& node = emit_node_at(context, mapping);
    const auto& entries = yaml_block_mapping(node).entries;
    const std::uint64_t inner = indentation + context.options.indent_width;
    YamlKeyPrefix prefix;
    prefix.spaces = indentation;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The first entry can carry the very same leading trivia as the mapping node. In that case
        // it counts as the mapping's and is not written here, so that a comment above the first
        // key does not appear twice. Later entries write theirs in any case.
        const bool write_trivia =
            i != 0 || !span_records_equal(yaml_trivia(*context.model, entries[i].leading_trivia),
                                          yaml_trivia(*context.model, node.leading_trivia));
        if (YamlEmitStatus status = emit_mapping_entry(output, context, entries[i], write_trivia,
                                                       prefix, inner, inner, emitted_nodes)) {
            return status;
        }
    }
    return std::nullopt;
}

// Tries the ways of writing an entry from the least to the most rewritten, and the order matters.
// Copied source text already contains the key, so nothing but the leading trivia may be in the
// output until copying is ruled out. Only then does write_key run, and the value is added behind
// it.
YamlEmitStatus emit_mapping_entry(std::string& output, const YamlEmitContext& context,
                                  const YamlMappingEntry& entry, bool write_leading_trivia,
                                  const YamlKeyPrefix& key_prefix, std::uint64_t value_indentation,
                                  std::uint64_t continuation_indentation,
                                  std::uint64_t& emitted_nodes) {
    const Source& source = *context.source;
    if (write_leading_trivia) {
        // Takes both the indentation the entry's line had in the source and the column it is
        // written at now, so that the trivia can move along with its entry.
        append_leading_trivia(
            output, source.text, yaml_trivia(*context.model, entry.leading_trivia),
            leading_spaces_of_line_at(source.text, entry.entry.start), prefix_column(key_prefix));
    }
    // The "?" and the ":" stand in the same column, hence the same prefix twice. A prefix holding
    // "- " must not come this way, since the dash would then be written again before the ":".
    if (entry.explicit_key) {
        return emit_explicit_entry(output, context, entry, key_prefix, key_prefix,
                                   value_indentation, continuation_indentation, emitted_nodes);
    }
    // Index 0 means there is no value node. The key line is copied as read, which keeps its
    // comment and its own line ending.
    if (entry.value == 0) {
        append_span(output, source.text, entry.key_line);
        return std::nullopt;
    }
    const YamlNode& value = emit_node_at(context, entry.value);
    const YamlNodeKind kind = yaml_node_kind(value);
    const bool verbatim = value.plan.kind == RenderPlanKind::Verbatim;
    // The copy starts at the entry rather than at the value, so the key and whatever stands
    // between the two come along unchanged.
    if (kind == YamlNodeKind::Opaque ||
        (is_block_collection_kind(kind) && has_collapse_hint(value) && verbatim)) {
        append_span(output, source.text, span_from_to(entry.entry, value.span));
        return std::nullopt;
    }
    if (is_flow_or_alias_or_scalar(kind) && verbatim) {
        append_kept_value(output, source, entry.key_line, entry.entry, value);
        return std::nullopt;
    }
    // The outside formatter has to answer before the key is written: a failure should leave no
    // half entry behind, and the answer to keep the source copies the key together with the value.
    if (std::optional<EmbeddedScalarAnswer> answer =
            run_planned_external_scalar(context, entry.value)) {
        switch (answer->kind) {
        case EmbeddedScalarKind::Failed:
            return std::move(answer->error);
        case EmbeddedScalarKind::KeepSource:
            append_kept_value(output, source, entry.key_line, entry.entry, value);
            return std::nullopt;
        case EmbeddedScalarKind::Formatted:
            write_key(output, context, entry, key_prefix);
            // The value becomes a block scalar on the key's line, so the space goes in front of
            // its header. The header and the re-indented body then come from emit_block_scalar,
            // which also ends the line.
            output += ' ';
            emit_block_scalar(output, context, entry.value, answer->body,
                              context.options.indent_width);
            return std::nullopt;
        case EmbeddedScalarKind::NotApplicable:
            break;
        }
    }
    // A skipped block collection is not copied from here. Its key line is rebuilt with properties
    // and comment, and the node writer is called for the collection, which starts on the next
    // line.
    if (skip_set(context, entry.value)) {
        if (is_flow_or_alias_or_scalar(kind)) {
            append_kept_value(output, source, entry.key_line, entry.entry, value);
            return std::nullopt;
        }
        write_key(output, context, entry, key_prefix);
        write_node_properties(output, source, value);
        push_trimmed_span(output, source.text, entry.trailing_comment);
        output += span_line_ending(source.text, entry.key_line);
        return emit_yaml_node(output, context, entry.value, value_indentation, false,
                              emitted_nodes);
    }
    write_key(output, context, entry, key_prefix);
    return emit_entry_value(output, context, entry, entry.value, value_indentation,
                            continuation_indentation, emitted_nodes);
}

// Expects the output to end with the ":" of the key, and each branch decides what follows it. The
// value indentation is for collections that go below the key, the continuation indentation for the
// further lines of a scalar; the two differ for mappings inside sequence items.
YamlEmitStatus emit_entry_value(std::string& output, const YamlEmitContext& context,
                                const YamlMappingEntry& entry, std::uint32_t value_index,
                                std::uint64_t value_indentation,
                                std::uint64_t continuation_indentation,
                                std::uint64_t& emitted_nodes) {
    const Source& source = *context.source;
    const YamlNode& value = emit_node_at(context, value_index);
    switch (yaml_node_kind(value)) {
    case YamlNodeKind::BlockSequence:
    case YamlNodeKind::BlockMapping:
        // The compact form is written without the trailing comment, so an entry that has one takes
        // the path below, where the comment stays on the key's line and the collection follows
        // under it.
        if (!entry.trailing_comment.present() &&
            plan_is_rendered(value.plan, RenderStyle::Compact)) {
            output += ' ';
            // The context is narrowed to the value first, so that a compact setting from its own
            // directive state applies and not the one of the surrounding mapping.
            compact_or_fail(output, node_emit_context(context, value_index), value_index);
            output += span_line_ending(source.text, entry.key_line);
            return std::nullopt;
        }
        write_node_properties(output, source, value);
        push_trimmed_span(output, source.text, entry.trailing_comment);
        // The collection goes on below: its key's line ends here even when
        // it ended the file ("? a" over ": - b" with no line break after it).
        output += span_line_ending_or(source.text, entry.key_line, context.options.newline);
        return emit_yaml_node(output, context, value_index, value_indentation, false,
                              emitted_nodes);
    case YamlNodeKind::FlowSequence:
    case YamlNodeKind::FlowMapping:
        if (plan_is_rendered(value.plan, RenderStyle::ExpandedFlow)) {
            const std::string_view line_break =
                span_line_ending_or(source.text, entry.key_line, context.options.newline);
            output += line_break;
            const YamlEmitContext value_context = node_emit_context(context, value_index);
            // Measured after the line break has been added, so a renderer that reports success
            // without writing a byte is caught as well as one that refuses.
            const std::size_t before = output.size();
            if (!expand_flow_collection(output, value_context, value_index, value_indentation,
                                        line_break, value_context.options, std::nullopt) ||
                output.size() == before) {
                output.resize(before);
                internal_error("planned block YAML collection should render during emission");
            }
            return std::nullopt;
        }
        // A flow collection that is not expanded stays on the key's line, so no indentation is
        // passed on.
        output += ' ';
        return emit_yaml_node(output, context, value_index, std::nullopt, false, emitted_nodes);
    case YamlNodeKind::Scalar: {
        const auto& scalar = std::get<YamlScalar>(value.payload);
        // A block scalar counts as having content because of its header line, even if its value
        // span were empty.
        if (scalar_extras(scalar).header_line.present() || scalar.value.length() != 0) {
            output += ' ';
            // Counted here because emit_entry_scalar has no counter parameter; the branches that
            // call emit_yaml_node hand the counter on instead.
            ++emitted_nodes;
            return emit_entry_scalar(output, context, value_index, continuation_indentation);
        }
        if (is_rendered_scalar_plan(value.plan)) {
            output += ' ';
            const YamlEmitContext value_context = node_emit_context(context, value_index);
            return emit_yaml_scalar(output, value_context, value_index, value_context.options,
                                    std::nullopt, false);
        }
        // Nothing stands for the value itself: the line ends after the ":" with its comment, if
        // there is one, and the ending it had in the source.
        push_trimmed_span(output, source.text, entry.trailing_comment);
        output += span_line_ending(source.text, entry.key_line);
        return std::nullopt;
    }
    case YamlNodeKind::Empty:
    case YamlNodeKind::Alias:
    case YamlNodeKind::Opaque:
        output += ' ';
        return emit_yaml_node(output, context, value_index, std::nullopt, false, emitted_nodes);
    }
    return std::nullopt;
}

// Narrows the context to the scalar before choosing a writer, so both writers get the scalar's own
// options. A plan of kind Rendered goes to the scalar writer, and any other kind to the node
// writer for scalars.
YamlEmitStatus emit_entry_scalar(std::string& output, const YamlEmitContext& outer_context,
                                 std::uint32_t scalar, std::uint64_t continuation_indentation) {
    const YamlEmitContext context = node_emit_context(outer_context, scalar);
    if (emit_node_at(context, scalar).plan.kind == RenderPlanKind::Rendered) {
        return emit_yaml_scalar(output, context, scalar, context.options, continuation_indentation,
                                false);
    }
    return emit_scalar_node(output, context, scalar, context.options, continuation_indentation);
}

// Rewrites one simple shape: "? key" on one line and ": value" starting on the next. Everything
// else is copied as read from the "?" to the end of the value. The two prefixes differ for the
// first entry of a sequence item, where the "?" follows "- " and the ":" is indented by two more
// columns than the dash. Leading trivia is the caller's task.
YamlEmitStatus emit_explicit_entry(std::string& output, const YamlEmitContext& context,
                                   const YamlMappingEntry& entry, const YamlKeyPrefix& key_prefix,
                                   const YamlKeyPrefix& colon_prefix,
                                   std::uint64_t value_indentation,
                                   std::uint64_t continuation_indentation,
                                   std::uint64_t& emitted_nodes) {
    const Source& source = *context.source;
    const LineColumn first = line_column_at(source, entry.entry.begin_offset());
    // Line numbers from line_column_at count from one, the source's line list from zero.
    const std::size_t line_e = first.line - 1;
    const LineRecord& record = source.lines[line_e];
    // Returns nullopt, the value for success, so a caller can write the copy and leave in one
    // statement. The span is stretched to the value's end when there is a value, as that may lie
    // beyond the entry's own span.
    const auto copy_entry = [&] {
        Span span = entry.entry;
        if (entry.value != 0) {
            span = span_from_to(span, emit_node_at(context, entry.value).span);
        }
        append_span(output, source.text, span);
        return std::nullopt;
    };
    if (entry.value == 0 || !entry.colon.present() || entry.colon.length() == 0) {
        return copy_entry();
    }
    const LineColumn colon_position = line_column_at(source, entry.colon.begin_offset());
    if (colon_position.line != first.line + 1) {
        return copy_entry();
    }
    if (entry.key != 0) {
        const YamlNode& key = emit_node_at(context, entry.key);
        // A key that runs past the first line is copied too, since only that one line is taken for
        // the key text further down.
        if (key.span.present() && key.span.end_offset() > record.content_end) {
            return copy_entry();
        }
    }
    const YamlNode& value = emit_node_at(context, entry.value);
    const YamlNodeKind kind = yaml_node_kind(value);
    const bool verbatim = value.plan.kind == RenderPlanKind::Verbatim;
    // Unlike in emit_mapping_entry, a skipped block collection is copied whole here along with its
    // key.
    if (kind == YamlNodeKind::Opaque ||
        (is_block_collection_kind(kind) && has_collapse_hint(value) && verbatim) ||
        skip_set(context, entry.value) || (is_flow_or_alias_or_scalar(kind) && verbatim)) {
        return copy_entry();
    }
    // The new body waits here until the key line and the ":" are written. The formatter is still
    // asked before any output, so a failure or a wish to keep the source finds nothing to undo.
    std::optional<std::string> formatted_body;
    if (std::optional<EmbeddedScalarAnswer> answer =
            run_planned_external_scalar(context, entry.value)) {
        switch (answer->kind) {
        case EmbeddedScalarKind::Failed:
            return std::move(answer->error);
        case EmbeddedScalarKind::KeepSource:
            return copy_entry();
        case EmbeddedScalarKind::Formatted:
            formatted_body = std::move(answer->body);
            break;
        case EmbeddedScalarKind::NotApplicable:
            break;
        }
    }
    append_spaces(output, key_prefix);
    std::string_view key_text;
    // The text runs to the end of the line, so a comment behind the key stays in place. The slice
    // begins with the "?", which is why the indicator is not written separately.
    if (const auto slice = line_slice_at(source, entry.key_span.start, line_e)) {
        key_text = *slice;
    } else {
        key_text = line_content_text(source, line_e);
    }
    output += trim_ascii_whitespace_end(key_text);
    // The line's own break comes first. It is empty when the line has none, and then the key
    // line's ending or the configured newline steps in, because the ":" must start a new line.
    const std::string_view own_break = newline_text(record.style);
    output += own_break.empty()
                  ? span_line_ending_or(source.text, entry.key_line, context.options.newline)
                  : own_break;
    append_spaces(output, colon_prefix);
    output += ':';
    if (formatted_body) {
        output += ' ';
        emit_block_scalar(output, context, entry.value, *formatted_body,
                          context.options.indent_width);
        return std::nullopt;
    }
    return emit_entry_value(output, context, entry, entry.value, value_indentation,
                            continuation_indentation, emitted_nodes);
}

// Writes a mapping whose first key shares the line with the dash. At indentation 2 with an
// indentation width of 4, the dash stands at column 2, the keys at column 4, and the values below
// them at column 8. The two columns between dash and key are fixed and do not follow the
// indentation width.
YamlEmitStatus emit_item_mapping(std::string& output, const YamlEmitContext& context,
                                 std::uint32_t mapping, const YamlSequenceItem& item,
                                 std::uint64_t indentation, std::uint64_t& emitted_nodes) {
    const Source& source = *context.source;
    const YamlNode& node = emit_node_at(context, mapping);
    const auto& entries = yaml_block_mapping(node).entries;
    // Without entries no key would bring the dash into the output, so it is written here with the
    // item's comment and line ending.
    if (entries.empty()) {
        push_spaces(output, indentation);
        output += '-';
        push_trimmed_span(output, source.text, item.trailing_comment);
        output += span_line_ending(source.text, item.item_line);
        return std::nullopt;
    }
    YamlKeyPrefix first_prefix;
    // The dash makes this a text prefix instead of a count. It serves the first entry alone; the
    // others get spaces of the same total length.
    first_prefix.text.assign(static_cast<std::size_t>(indentation), ' ');
    first_prefix.text += "- ";
    YamlKeyPrefix later_prefix;
    later_prefix.spaces = indentation + 2;
    const std::uint64_t continuation = indentation + 2 + context.options.indent_width;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const YamlMappingEntry& entry = entries[i];
        // A block sequence under such a key stands at the key's column, and
        // so does a flow sequence written in block form, which is read back
        // as one.
        std::uint64_t value_indentation = continuation;
        if (entry.value != 0) {
            const YamlNode& value = emit_node_at(context, entry.value);
            const YamlNodeKind kind = yaml_node_kind(value);
            if (kind == YamlNodeKind::BlockSequence ||
                (kind == YamlNodeKind::FlowSequence &&
                 plan_is_rendered(value.plan, RenderStyle::ExpandedFlow))) {
                // At indentation 0 and width 4 the key is at column 2, and so are the dashes of a
                // sequence under it, while a mapping under the same key goes to column 6.
                value_indentation = indentation + 2;
            }
        }
        YamlEmitStatus status;
        // An explicit first key cannot go through emit_mapping_entry, which uses one prefix for
        // both lines and would put a second "- " before the ":". The leading trivia that function
        // would have written is therefore written here.
        if (i == 0 && entry.explicit_key) {
            append_leading_trivia(
                output, source.text, yaml_trivia(*context.model, entry.leading_trivia),
                leading_spaces_of_line_at(source.text, entry.entry.start), indentation);
            status = emit_explicit_entry(output, context, entry, first_prefix, later_prefix,
                                         value_indentation, continuation, emitted_nodes);
        } else {
            status = emit_mapping_entry(output, context, entry, true,
                                        i == 0 ? first_prefix : later_prefix, value_indentation,
                                        continuation, emitted_nodes);
        }
        // The first error ends the mapping; the text of earlier entries stays in the output.
        if (status) {
            return status;
        }
    }
    return std::nullopt;
}

// Writes the items in source order with their dashes at the given indentation. Collections that go
// below a dash stand one indentation width further in, at the child column.
YamlEmitStatus emit_block_sequence_items(std::string& output, const YamlEmitContext& context,
                                         std::uint32_t sequence, std::uint64_t indentation,
                                         std::uint64_t& emitted_nodes) {
    const Source& source = *context.source;
    const YamlNode& node = emit_node_at(context, sequence);
    const auto& items = yaml_block_sequence(node).items;
    const std::uint64_t child = indentation + context.options.indent_width;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const YamlSequenceItem& item = items[i];
        // As with mappings, the first item's trivia is left out when it is the same as the
        // sequence's own.
        if (i != 0 || !span_records_equal(yaml_trivia(*context.model, item.leading_trivia),
                                          yaml_trivia(*context.model, node.leading_trivia))) {
            append_leading_trivia(
                output, source.text, yaml_trivia(*context.model, item.leading_trivia),
                leading_spaces_of_line_at(source.text, item.item_line.start), indentation);
        }
        if (YamlEmitStatus status =
                emit_sequence_item(output, context, item, indentation, child, emitted_nodes)) {
            return status;
        }
    }
    return std::nullopt;
}

// Follows the same order as emit_mapping_entry, with the dash in the place of the key: copied text
// mostly brings its own dash, so none is written until the copying cases are done. The child
// column serves both collections below the dash and the continued lines of a scalar.
YamlEmitStatus emit_sequence_item(std::string& output, const YamlEmitContext& context,
                                  const YamlSequenceItem& item, std::uint64_t indentation,
                                  std::uint64_t child, std::uint64_t& emitted_nodes) {
    const Source& source = *context.source;
    // An item without a value node is its line and nothing more, copied with its comment and line
    // ending.
    if (item.value == 0) {
        append_span(output, source.text, item.item_line);
        return std::nullopt;
    }
    const YamlNode& value = emit_node_at(context, item.value);
    const YamlNodeKind kind = yaml_node_kind(value);
    const bool verbatim = value.plan.kind == RenderPlanKind::Verbatim;
    if (kind == YamlNodeKind::Opaque) {
        if (marker_follows_an_outer_item(source, item)) {
            // Items nested on one line ("- - - x"): the line also holds the
            // outer items, which are written already.
            push_spaces(output, indentation);
            append_span(output, source.text, span_from_to(item.marker, value.span));
        } else {
            append_span(output, source.text, span_from_to(item.item_line, value.span));
        }
        return std::nullopt;
    }
    // A block sequence kept as read that begins on the item line ("- - x")
    // has a node span from its own "-": this item's "-" and the indentation
    // before it are copied from the item line's start.
    const bool sequence_on_item_line = kind == YamlNodeKind::BlockSequence &&
                                       item.item_line.present() &&
                                       value.span.start <= item.item_line.end;
    // A verbatim block sequence that begins below the dash and has no collapse hint is not among
    // these. It gets a rebuilt dash line and then goes through the node writer.
    if ((is_block_collection_kind(kind) && has_collapse_hint(value) && verbatim) ||
        (is_flow_or_alias_or_scalar(kind) && verbatim) || (sequence_on_item_line && verbatim)) {
        // For the inner item of "- - x" at indentation 2, two spaces are written and the copy
        // starts at the inner dash. Starting at the item line would bring the outer dash in again.
        if (marker_follows_an_outer_item(source, item) && value.span.start <= item.item_line.end) {
            // Items nested on one line ("- - x"): the outer "-" is written
            // already, and the value's span starts before it.
            push_spaces(output, indentation);
            append_span(output, source.text, span_from_to(item.marker, value.span));
        } else if (sequence_on_item_line) {
            append_span(output, source.text, span_from_to(item.item_line, value.span));
        } else {
            append_kept_value(output, source, item.item_line, item.item_line, value);
        }
        return std::nullopt;
    }
    // Empty when the item ends the file without a line break. That suits the branches that finish
    // the item on this line; those that continue below ask for a fallback newline instead.
    const std::string_view item_break = span_line_ending(source.text, item.item_line);
    // A skipped value of a kind that can be copied whole brings its dash along. For the others the
    // dash line is rebuilt, and the node writer takes over at the child column.
    if (skip_set(context, item.value)) {
        if (is_flow_or_alias_or_scalar(kind)) {
            append_kept_value(output, source, item.item_line, item.item_line, value);
            return std::nullopt;
        }
        push_spaces(output, indentation);
        output += '-';
        write_node_properties(output, source, value);
        push_trimmed_span(output, source.text, item.trailing_comment);
        output += item_break;
        return emit_yaml_node(output, context, item.value, child, false, emitted_nodes);
    }
    // Asked before the dash is written, for the same reason as with keys: keeping the source
    // copies the dash too, and a failure should not leave one behind.
    if (std::optional<EmbeddedScalarAnswer> answer =
            run_planned_external_scalar(context, item.value)) {
        switch (answer->kind) {
        case EmbeddedScalarKind::Failed:
            return std::move(answer->error);
        case EmbeddedScalarKind::KeepSource:
            append_kept_value(output, source, item.item_line, item.item_line, value);
            return std::nullopt;
        case EmbeddedScalarKind::Formatted:
            push_spaces(output, indentation);
            output += "- ";
            emit_block_scalar(output, context, item.value, answer->body,
                              context.options.indent_width);
            return std::nullopt;
        case EmbeddedScalarKind::NotApplicable:
            break;
        }
    }
    // A trailing comment rules out the compact form here as well, because this branch has no place
    // for it.
    if (is_block_collection_kind(kind) && plan_is_rendered(value.plan, RenderStyle::Compact) &&
        !item.trailing_comment.present()) {
        push_spaces(output, indentation);
        output += "- ";
        compact_or_fail(output, node_emit_context(context, item.value), item.value);
        output += item_break;
        return std::nullopt;
    }
    // This must come before the dash below, as emit_item_mapping writes its own. A mapping that
    // did not start on the dash's line goes on to the switch and is placed under the dash.
    if (kind == YamlNodeKind::BlockMapping && item.inline_value) {
        return emit_item_mapping(output, context, item.value, item, indentation, emitted_nodes);
    }
    // From here on the dash is in the output without a space; each branch adds the space or the
    // line break that its value needs.
    push_spaces(output, indentation);
    output += '-';
    switch (kind) {
    case YamlNodeKind::BlockSequence:
    case YamlNodeKind::BlockMapping:
        write_node_properties(output, source, value);
        push_trimmed_span(output, source.text, item.trailing_comment);
        // The collection goes on the next line even when it began on the
        // item line of a file's last line ("- - x" without a line break).
        output += span_line_ending_or(source.text, item.item_line, context.options.newline);
        return emit_yaml_node(output, context, item.value, child, false, emitted_nodes);
    case YamlNodeKind::FlowSequence:
    case YamlNodeKind::FlowMapping:
        if (plan_is_rendered(value.plan, RenderStyle::ExpandedFlow)) {
            const std::string_view line_break =
                span_line_ending_or(source.text, item.item_line, context.options.newline);
            const YamlEmitContext value_context = node_emit_context(context, item.value);
            bool written = false;
            if (kind == YamlNodeKind::FlowMapping) {
                // Its first entry continues the dash's line, so every key
                // stands two columns in from the dash, whatever the
                // indentation width.
                written =
                    try_expand_flow_collection(output, value_context, item.value, indentation + 2,
                                               line_break, value_context.options, " ");
            } else {
                // A sequence starts below the dash at the child column, so the dash's line is
                // ended first.
                output += line_break;
                written =
                    try_expand_flow_collection(output, value_context, item.value, child, line_break,
                                               value_context.options, std::nullopt);
            }
            // One check for both forms: the dash is already written, and the plan leaves no other
            // way to write the value.
            if (!written) {
                internal_error("planned block YAML collection should render during emission");
            }
            return std::nullopt;
        }
        output += ' ';
        return emit_yaml_node(output, context, item.value, std::nullopt, false, emitted_nodes);
    case YamlNodeKind::Empty:
    case YamlNodeKind::Alias:
    case YamlNodeKind::Opaque:
        output += ' ';
        return emit_yaml_node(output, context, item.value, std::nullopt, false, emitted_nodes);
    case YamlNodeKind::Scalar: {
        const auto& scalar = std::get<YamlScalar>(value.payload);
        if (scalar_extras(scalar).header_line.present() || scalar.value.length() != 0) {
            output += ' ';
            // Counted here for the same reason as in emit_entry_value: the scalar function does
            // not take the counter.
            ++emitted_nodes;
            return emit_entry_scalar(output, context, item.value, child);
        }
        if (is_rendered_scalar_plan(value.plan)) {
            output += ' ';
            const YamlEmitContext value_context = node_emit_context(context, item.value);
            return emit_yaml_scalar(output, value_context, item.value, value_context.options,
                                    std::nullopt, false);
        }
        // Leaves a dash with its comment, if there is one, and the item line's own ending.
        push_trimmed_span(output, source.text, item.trailing_comment);
        output += item_break;
        return std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace tovrin

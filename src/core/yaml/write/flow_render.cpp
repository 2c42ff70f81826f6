// Inline, compact and expanded renderings of YAML collections (see the
// header). Every renderer writes straight into the output; a refusal is a
// plain false, and whoever recorded the output length before the attempt
// cuts it back. Widths come from the measuring functions and their caches, so
// the choices made here are the ones the planner measured. References into
// the node list stay valid throughout: writing only fills width caches, it
// never adds or removes nodes.
#include "core/yaml/write/flow_render.h"

#include "core/ascii.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/yaml/plan/typing.h"
#include "core/yaml/plan/widths.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/write/emit_context.h"
#include "core/yaml/write/emit_properties.h"
#include "core/yaml/write/scalar_rewrite.h"
#include "core/yaml/write/scalar_writers.h"

#include <variant>
#include <vector>

namespace tovrin {

namespace {

std::string_view text_of(const YamlEmitContext& context, Span span) {
    return optional_span_text(context.source->text, span);
}

// A tag that is present and not exactly the collection kind's own tag.
bool has_foreign_tag(const YamlEmitContext& context, Span tag, std::string_view own) {
    return tag.present() && text_of(context, tag) != own;
}

// Refuses any scalar whose one-line form would drop something: a header line, an empty value span
// or a trailing comment. What passes goes to render_inline_scalar, which can still refuse.
bool render_scalar_inline(std::string& output, const YamlEmitContext& context, std::uint32_t index,
                          const YamlScalar& scalar, bool inside_flow) {
    if (scalar_extras(scalar).header_line.present() || span_empty(scalar.value) ||
        scalar_extras(scalar).trailing_comment.present()) {
        return false;
    }
    // A plain scalar that spans several source lines is refused between brackets only. The same
    // scalar with inside_flow false goes on to render_inline_scalar.
    if (inside_flow && scalar.style == YamlScalarStyle::Plain &&
        holds_line_break(text_of(context, scalar.value))) {
        return false;
    }
    return render_inline_scalar(output, context, index, inside_flow);
}

// Writes "[a, b]" by rendering each item through render_node_inline, so nested collections
// recurse. One item that refuses fails the whole sequence and leaves "[" and the earlier items in
// the output for the caller to cut off. A sequence without items gives "[]".
bool render_sequence_inline(std::string& output, const YamlEmitContext& context,
                            const YamlFlowSequence& sequence, bool inside_flow) {
    // Trivia between the brackets has no place in a one-line form, so the sequence is refused
    // before anything is written.
    if (sequence.has_trivia || !sequence.trivia.empty()) {
        return false;
    }
    // A nested collection never carries a comment of its own; one that does
    // stands as a value in a compact or table row, where its comment would be
    // lost.
    if (inside_flow && (sequence.anchor.present() || sequence.trailing_comment.present())) {
        return false;
    }
    // Tag and anchor have to stand in front of the bracket, because YAML attaches properties to
    // the node that follows them. An anchor gets this far only when inside_flow is false.
    if (!write_inline_properties(output, *context.source, false, sequence.tag, sequence.anchor)) {
        return false;
    }
    output.push_back('[');
    bool first = true;
    for (const std::uint32_t item : sequence.items) {
        if (!first) {
            output.append(", ");
        }
        first = false;
        // Items are inside brackets whatever the caller passed, so the stricter flow rules apply
        // from here down.
        if (!render_node_inline(output, context, item, true)) {
            return false;
        }
    }
    output.push_back(']');
    return true;
}

// Writes "{k: v, k2: v2}" for a braced mapping and copies the source text for a single pair
// without braces. As with sequences, a refusal halfway leaves partial text behind.
bool render_mapping_inline(std::string& output, const YamlEmitContext& context,
                           const YamlFlowMapping& mapping, bool inside_flow) {
    if (!mapping.braces) {
        // An unbraced pair is done after this branch: none of the checks on entries, trivia or
        // anchor below apply to it. In the condition that follows, the comparison with "?" comes
        // first so that size() - 2 is evaluated only for a pair of at least two characters.
        const std::string_view pair = trim_ascii_whitespace(text_of(context, mapping.text));
        output.append(pair);
        // A pair that ends in a "?" with nothing after it ("[? ]", an empty
        // key and value) keeps a blank after that "?": "?" glued to "]" or
        // "," is no key indicator to YAML 1.2.
        if (pair == "?" || (pair.ends_with('?') && is_ascii_whitespace(pair[pair.size() - 2]))) {
            output.push_back(' ');
        }
        return true;
    }
    const YamlMeasureContext measure = measure_context_for_emit(*context.source, *context.model);
    // One entry that must keep its collection as written blocks the inline form of the whole
    // mapping. expand_mapping makes the same check, so such a mapping is not broken over lines
    // either.
    for (const YamlFlowEntry& entry : mapping.entries) {
        if (flow_entry_keeps_collection_as_written(measure, entry)) {
            return false;
        }
    }
    if (mapping.has_trivia || !mapping.trivia.empty()) {
        return false;
    }
    if (inside_flow && (mapping.anchor.present() || mapping.trailing_comment.present())) {
        return false;
    }
    if (!write_inline_properties(output, *context.source, true, mapping.tag, mapping.anchor)) {
        return false;
    }
    output.push_back('{');
    bool first = true;
    for (const YamlFlowEntry& entry : mapping.entries) {
        if (!first) {
            output.append(", ");
        }
        first = false;
        if (!render_node_inline(output, context, entry.key, true)) {
            return false;
        }
        output.push_back(':');
        // Value index 0 means the entry has no value. The key then keeps its colon with nothing
        // after it, so "{a:, b: 1}" stays two entries.
        if (entry.value != 0) {
            output.push_back(' ');
            if (!render_node_inline(output, context, entry.value, true)) {
                return false;
            }
        }
    }
    output.push_back('}');
    return true;
}

// Writes one block mapping entry as "key: value" for a compact row. Trivia, a trailing comment, a
// missing value or a protected value refuses it, since a single line between braces cannot carry
// them.
bool mapping_entry_compact(std::string& output, const YamlEmitContext& context,
                           const YamlMeasureContext& measure, const YamlMappingEntry& entry) {
    // The test for value 0 precedes yaml_node_protected, so the protection check is not asked
    // about an absent node.
    if (!entry.leading_trivia.empty() || entry.trailing_comment.present() || entry.value == 0 ||
        yaml_node_protected(measure, entry.value)) {
        return false;
    }
    if (!render_inline_entry(output, context, entry.key_span, entry.key)) {
        return false;
    }
    output.append(": ");
    return try_render_compact_item(output, context, entry.value);
}

// The sequence counterpart of mapping_entry_compact, with the same refusals but no key to write.
// The separator and brackets come from compact_collection.
bool sequence_item_compact(std::string& output, const YamlEmitContext& context,
                           const YamlMeasureContext& measure, const YamlSequenceItem& item) {
    if (!item.leading_trivia.empty() || item.trailing_comment.present() || item.value == 0 ||
        yaml_node_protected(measure, item.value)) {
        return false;
    }
    return try_render_compact_item(output, context, item.value);
}

// Turns a block collection into flow text on one line: the entries "a: 1" and "b: 2" become "{a:
// 1, b: 2}". Values that are block collections themselves come back here through
// try_render_compact_item, so the whole subtree must be compactable or the outermost call fails.
// No width is checked here; whether the result fits is the caller's concern.
bool compact_collection(std::string& output, const YamlEmitContext& context, std::uint32_t index) {
    const YamlMeasureContext measure = measure_context_for_emit(*context.source, *context.model);
    const YamlNode& node = measured_node(measure, index);
    // The compact form writes neither the node's properties nor its leading trivia, so a node that
    // has them is refused instead of losing them.
    if (yaml_node_protected(measure, index) ||
        has_explicit_properties(context.source->text, node) || !node.leading_trivia.empty()) {
        return false;
    }
    if (const auto* mapping = yaml_block_mapping_if(node)) {
        const std::size_t count = mapping->entries.size();
        // An empty block collection is refused, not written as "{}"; the sequence branch below
        // does the same.
        if (count == 0) {
            return false;
        }
        output.push_back('{');
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) {
                output.append(", ");
            }
            if (!mapping_entry_compact(output, context, measure, mapping->entries[i])) {
                return false;
            }
        }
        output.push_back('}');
        return true;
    }
    if (const auto* sequence = yaml_block_sequence_if(node)) {
        const std::size_t count = sequence->items.size();
        if (count == 0) {
            return false;
        }
        output.push_back('[');
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) {
                output.append(", ");
            }
            if (!sequence_item_compact(output, context, measure, sequence->items[i])) {
                return false;
            }
        }
        output.push_back(']');
        return true;
    }
    return false;
}

// An item or value of an expansion written on its own line. A scalar stands
// in block context there, so it is written as block context allows (a
// quoted "a,b" loses its quotes), which is what formatting the output again
// writes; a nested collection keeps the inside-flow rules it was measured
// with. Cut back on failure.
bool render_expanded_inline(std::string& output, const YamlEmitContext& context,
                            const YamlMeasureContext& measure, std::uint32_t node) {
    const bool scalar = yaml_node_kind(measured_node(measure, node)) == YamlNodeKind::Scalar;
    const std::size_t before = output.size();
    if (render_node_inline(output, context, node, !scalar)) {
        return true;
    }
    output.resize(before);
    return false;
}

// The expansion of one collection. The prefix belongs to this call: its first
// write consumes it; nested expansions get their own.
bool expand_collection(std::string& output, const YamlEmitContext& context, std::uint32_t index,
                       std::uint64_t indentation, std::string_view line_break,
                       const FormatOptions& options, FirstLinePrefix& prefix);

// A nested expansion that must write something: an empty collection would
// leave a lone "-" or key with nothing under it.
bool expand_nested(std::string& output, const YamlEmitContext& context, std::uint32_t index,
                   std::uint64_t indentation, std::string_view line_break,
                   const FormatOptions& options, FirstLinePrefix prefix) {
    // The length is taken after the caller has written its "-" or key, so growth proves that the
    // nested collection itself produced text. The prefix arrives by value, which keeps the
    // caller's own prefix untouched.
    const std::size_t before = output.size();
    return expand_collection(output, context, index, indentation, line_break, options, prefix) &&
           output.size() > before;
}

// Writes each item of a flow sequence on its own "- " line at the given indentation. An item takes
// one of three ways: a rewritten scalar, a nested expansion when it is a flow collection too wide
// for the line, or the inline form. An empty sequence writes nothing and still returns true.
bool expand_sequence(std::string& output, const YamlEmitContext& context,
                     const YamlMeasureContext& measure, std::uint32_t index,
                     std::uint64_t indentation, std::string_view line_break,
                     const FormatOptions& options, FirstLinePrefix& prefix) {
    const auto& sequence = yaml_flow_sequence(measured_node(measure, index));
    // The expansion writes no tag, anchor or comment of the sequence, so any of these refuses it.
    // The exception is a "!!seq" tag, which is dropped because the block form already says the
    // same.
    if (sequence.has_trivia || !sequence.trivia.empty() || sequence.anchor.present() ||
        sequence.trailing_comment.present() || has_foreign_tag(context, sequence.tag, "!!seq")) {
        return false;
    }
    for (const std::uint32_t item : sequence.items) {
        // A pair without braces would be copied as its text and read back as
        // a block mapping that the next run lays out anew.
        if (const auto* pair = yaml_flow_mapping_if(measured_node(measure, item));
            pair != nullptr && !pair->braces) {
            return false;
        }
    }
    const std::uint64_t width = options.line_width;
    const std::uint64_t step = options.indent_width;
    for (const std::uint32_t item : sequence.items) {
        // The rewrite is tried before any measuring, with the column one step deeper than the
        // dash. An empty result means the item goes on to the measured ways below.
        if (std::optional<std::string> text = rewrite_expanded_item_scalar(
                context, item, indentation + step, options, line_break)) {
            // No line break is added after this text, unlike the inline way at the end of the
            // loop, so the rewritten text has to bring its own line ending.
            write_indent_or_text(output, indentation, prefix);
            output.append("- ");
            output.append(*text);
            continue;
        }
        const std::optional<std::uint64_t> item_width = inline_width_cached(measure, item);
        // An item without an inline width cannot be laid out on one line, and that refuses the
        // whole expansion, even if earlier items are already written.
        if (!item_width) {
            return false;
        }
        write_indent_or_text(output, indentation, prefix);
        const YamlNode& item_node = measured_node(measure, item);
        // The 2 counts the "- " in front of the item. With a line width of 80 and indentation 4,
        // an item 74 wide fits exactly (74 + 4 + 2 = 80) and one 75 wide is expanded. Aliases and
        // scalars are not split here, however wide they are.
        if (is_flow_collection_node(item_node) && *item_width + indentation + 2 > width) {
            output.push_back('-');
            if (yaml_node_kind(item_node) == YamlNodeKind::FlowMapping) {
                // The first entry follows "- " on the "-" line.
                if (!expand_nested(output, context, item, indentation + 2, line_break, options,
                                   FirstLinePrefix{" "})) {
                    return false;
                }
            } else {
                // A nested sequence starts below a lone "-", one step deeper. It gets no prefix,
                // so its first item is indented like the others.
                output.append(line_break);
                if (!expand_nested(output, context, item, indentation + step, line_break, options,
                                   std::nullopt)) {
                    return false;
                }
            }
            continue;
        }
        output.append("- ");
        if (!render_expanded_inline(output, context, measure, item)) {
            return false;
        }
        output.append(line_break);
    }
    return true;
}

// Writes each entry of a braced flow mapping as a "key: value" line at the given indentation. For
// every entry the value is rewritten or measured first, then the key is written, and the value
// follows on the same line or, when too wide, as a nested expansion below. An empty mapping writes
// nothing and returns true.
bool expand_mapping(std::string& output, const YamlEmitContext& context,
                    const YamlMeasureContext& measure, std::uint32_t index,
                    std::uint64_t indentation, std::string_view line_break,
                    const FormatOptions& options, FirstLinePrefix& prefix) {
    const auto& mapping = yaml_flow_mapping(measured_node(measure, index));
    // As in expand_sequence, whatever the block form would lose refuses the expansion; only a
    // "!!map" tag may be dropped. A pair without braces is not expanded at all.
    if (!mapping.braces || mapping.has_trivia || !mapping.trivia.empty() ||
        mapping.anchor.present() || mapping.trailing_comment.present() ||
        has_foreign_tag(context, mapping.tag, "!!map")) {
        return false;
    }
    for (const YamlFlowEntry& entry : mapping.entries) {
        if (flow_entry_keeps_collection_as_written(measure, entry)) {
            return false;
        }
    }
    const std::uint64_t width = options.line_width;
    const std::uint64_t step = options.indent_width;
    // A mapping whose first entry continues a "- " line is read back as a
    // mapping on an item line, whose block sequence values stand at the
    // key's column; a too-wide sequence value is written there, so that the
    // output formats to itself.
    const bool on_item_line = prefix.has_value();
    for (const YamlFlowEntry& entry : mapping.entries) {
        const std::optional<std::uint64_t> key_width = inline_width_cached(measure, entry.key);
        if (!key_width) {
            return false;
        }
        std::optional<std::string> rewritten;
        bool too_wide = false;
        if (entry.value != 0) {
            // A value that can be rewritten skips the width check below, so too_wide stays false
            // for it.
            rewritten = rewrite_expanded_item_scalar(context, entry.value, indentation + step,
                                                     options, line_break);
            if (!rewritten) {
                const std::optional<std::uint64_t> value_width =
                    inline_width_cached(measure, entry.value);
                if (!value_width) {
                    return false;
                }
                // The 2 counts the ": " between key and value. With indentation 2, a key 5 wide
                // and a line width of 80, a value 71 wide still fits (5 + 2 + 2 + 71 = 80) and one
                // 72 wide goes below its key.
                too_wide = is_flow_collection_node(measured_node(measure, entry.value)) &&
                           *key_width + indentation + 2 + *value_width > width;
            }
        }
        // The first entry consumes the prefix here, which is why on_item_line is read before the
        // loop: afterwards the prefix is empty for the remaining entries.
        write_indent_or_text(output, indentation, prefix);
        // Marks the first byte of the key, behind indentation or prefix. The marker check, the
        // quoting and the "? " insertion below all work from this position.
        const std::size_t key_start = output.size();
        if (!try_render_node_inline(output, context, entry.key)) {
            return false;
        }
        // Inside braces a plain "--- x" is a key; at a line's start it would
        // read as a document marker, so there it is quoted.
        const bool at_line_start =
            key_start == 0 || output[key_start - 1] == '\n' || output[key_start - 1] == '\r';
        // A key behind indentation spaces does not count as standing at a line's start, so it is
        // written without this check.
        if (at_line_start &&
            document_marker_line(std::string_view(output).substr(key_start)).kind !=
                DocumentMarkerKind::NotMarker) {
            // The key has to be copied before the output is cut back, because the quoted form is
            // built from it.
            const std::string key = output.substr(key_start);
            output.resize(key_start);
            output.append(quote_scalar_text(key, false));
        }
        // A key too long to be an implicit key gets a "? " indicator, and its
        // ":" starts the next line at the key's column.
        const bool explicit_key = output.size() - key_start > kLongestImplicitKey;
        // The length is counted in bytes after any quoting. At indentation 2 the result is "? key"
        // on one line and "  :" on the next, with the value following that colon.
        if (explicit_key) {
            output.insert(key_start, "? ");
            output.append(line_break);
            output.append(static_cast<std::size_t>(indentation), ' ');
        }
        output.push_back(':');
        if (entry.value == 0) {
            output.append(line_break);
        } else if (rewritten) {
            // The rewritten text supplies its own line ending, as in expand_sequence, so none is
            // added here.
            output.push_back(' ');
            output.append(*rewritten);
        } else if (too_wide) {
            output.append(line_break);
            const bool sequence_value =
                yaml_node_kind(measured_node(measure, entry.value)) == YamlNodeKind::FlowSequence;
            // With a step of 2, a too-wide sequence under "- key:" whose key stands at column 2
            // gets its items at column 2. Under a mapping that is not on an item line they go to
            // column 4, and so do mapping values and the values of explicit keys.
            const std::uint64_t value_indentation =
                on_item_line && sequence_value && !explicit_key ? indentation : indentation + step;
            if (!expand_nested(output, context, entry.value, value_indentation, line_break, options,
                               std::nullopt)) {
                return false;
            }
        } else {
            output.push_back(' ');
            if (!render_expanded_inline(output, context, measure, entry.value)) {
                return false;
            }
            output.append(line_break);
        }
    }
    return true;
}

// The shared entry of all expansions, reached again for each nested collection through
// expand_nested, so protection and tabs are checked at every level. Nodes other than flow
// collections are refused.
bool expand_collection(std::string& output, const YamlEmitContext& context, std::uint32_t index,
                       std::uint64_t indentation, std::string_view line_break,
                       const FormatOptions& options, FirstLinePrefix& prefix) {
    const YamlMeasureContext measure = measure_context_for_emit(*context.source, *context.model);
    const YamlNode& node = measured_node(measure, index);
    if (yaml_node_protected(measure, index) || flow_text_has_tab(*context.source, node)) {
        return false;
    }
    switch (yaml_node_kind(node)) {
    case YamlNodeKind::FlowSequence:
        return expand_sequence(output, context, measure, index, indentation, line_break, options,
                               prefix);
    case YamlNodeKind::FlowMapping:
        return expand_mapping(output, context, measure, index, indentation, line_break, options,
                              prefix);
    default:
        return false;
    }
}

// The text split at every comma, a trailing empty part included.
std::vector<std::string_view> split_at_commas(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The loop ends only at the last part, so there is one more part than there are commas: "a,,b"
    // gives "a", "" and "b", and an empty text gives one empty part. The parts are views and must
    // not outlive the text.
    while (true) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

} // namespace

// Picks the inline renderer by node kind; sequences and mappings call back here for their
// children. It does not cut the output back on refusal, which callers that go on after a failure
// must do themselves or leave to try_render_node_inline.
bool render_node_inline(std::string& output, const YamlEmitContext& context, std::uint32_t node,
                        bool inside_flow) {
    const YamlMeasureContext measure = measure_context_for_emit(*context.source, *context.model);
    const YamlNode& record = measured_node(measure, node);
    const auto* scalar = std::get_if<YamlScalar>(&record.payload);
    // A scalar that has only a tag or an anchor and no value is refused first, so even a protected
    // one does not reach the copy below.
    if (scalar != nullptr && span_empty(scalar->value) &&
        (scalar_extras(*scalar).tag.present() || scalar_extras(*scalar).anchor.present())) {
        return false;
    }
    // Protected nodes of any kind are copied from the source with only the outer whitespace
    // removed, and none of the refusals of their renderer apply.
    if (yaml_node_protected(measure, node)) {
        output.append(trim_ascii_whitespace(text_of(context, yaml_protected_text_span(record))));
        return true;
    }
    switch (yaml_node_kind(record)) {
    case YamlNodeKind::Scalar:
        return render_scalar_inline(output, context, node, *scalar, inside_flow);
    case YamlNodeKind::FlowSequence:
        return render_sequence_inline(output, context, yaml_flow_sequence(record), inside_flow);
    case YamlNodeKind::FlowMapping:
        return render_mapping_inline(output, context, yaml_flow_mapping(record), inside_flow);
    case YamlNodeKind::Alias: {
        const YamlAlias& alias = std::get<YamlAlias>(record.payload);
        // Only the alias text is copied, so a trailing comment would disappear; the alias is
        // refused instead.
        if (alias.trailing_comment.present()) {
            return false;
        }
        output.append(trim_ascii_whitespace(text_of(context, alias.alias)));
        return true;
    }
    // Block collections end up here, since their one-line form comes from
    // render_compact_collection.
    default:
        return false;
    }
}

// Renders under the inside-flow rules and restores the output length on failure, so a caller can
// try another layout at once.
bool try_render_node_inline(std::string& output, const YamlEmitContext& context,
                            std::uint32_t node) {
    const std::size_t before = output.size();
    if (render_node_inline(output, context, node, true)) {
        return true;
    }
    output.resize(before);
    return false;
}

// Gives compact_collection the same all-or-nothing behaviour: after a refusal deep in the subtree,
// the output is as long as it was before the call.
bool render_compact_collection(std::string& output, const YamlEmitContext& context,
                               std::uint32_t node) {
    const std::size_t before = output.size();
    if (compact_collection(output, context, node)) {
        return true;
    }
    output.resize(before);
    return false;
}

// Chooses the one-line form for a value in a compact row: block collections are converted to flow
// text, everything else is rendered as it would be inside brackets. Both ways leave the output
// unchanged on failure.
bool try_render_compact_item(std::string& output, const YamlEmitContext& context,
                             std::uint32_t node) {
    const YamlMeasureContext measure = measure_context_for_emit(*context.source, *context.model);
    if (is_block_collection_node(measured_node(measure, node))) {
        return render_compact_collection(output, context, node);
    }
    return try_render_node_inline(output, context, node);
}

// Writes the key of a compact entry, either from its node or, when key_node is 0, from the source
// range. Only the node way can fail.
bool render_inline_entry(std::string& output, const YamlEmitContext& context, Span key_range,
                         std::uint32_t key_node) {
    if (key_node != 0) {
        return try_render_node_inline(output, context, key_node);
    }
    const std::string_view key = trim_ascii_whitespace(text_of(context, key_range));
    // An empty key is spelled out, so that there is always text in front of the ": " the caller
    // appends.
    if (key.empty()) {
        output.append(kNullKeyText);
    } else if (plain_safe_in_flow(key)) {
        output.append(key);
    } else {
        output.append(quote_scalar_text(key, true));
    }
    return true;
}

// Starts an expansion without any cleanup: on false the output may hold partial text, and true can
// also mean that an empty collection wrote nothing. try_expand_flow_collection covers both cases.
bool expand_flow_collection(std::string& output, const YamlEmitContext& context, std::uint32_t node,
                            std::uint64_t indentation, std::string_view line_break,
                            const FormatOptions& options, FirstLinePrefix first_line_prefix) {
    return expand_collection(output, context, node, indentation, line_break, options,
                             first_line_prefix);
}

// Succeeds only if the expansion wrote something, so an empty collection counts as a failure and
// the caller can write it another way. On failure the output returns to its former length.
bool try_expand_flow_collection(std::string& output, const YamlEmitContext& context,
                                std::uint32_t node, std::uint64_t indentation,
                                std::string_view line_break, const FormatOptions& options,
                                FirstLinePrefix first_line_prefix) {
    const std::size_t before = output.size();
    if (expand_collection(output, context, node, indentation, line_break, options,
                          first_line_prefix) &&
        output.size() > before) {
        return true;
    }
    output.resize(before);
    return false;
}

// The prefix replaces the indentation once and is then cleared in the caller's variable, so the
// following lines get spaces. A prefix that is present but empty still suppresses the indentation.
void write_indent_or_text(std::string& output, std::uint64_t count, FirstLinePrefix& prefix) {
    if (prefix) {
        output.append(*prefix);
        prefix.reset();
        return;
    }
    output.append(count, ' ');
}

// Splits at the first colon and joins the trimmed halves with ": ", so "a:1" becomes "a: 1". Text
// without a colon is only trimmed.
std::string split_key_value_text(std::string_view part) {
    const std::size_t colon = part.find(':');
    if (colon == std::string_view::npos) {
        return std::string(trim_ascii_whitespace(part));
    }
    std::string result(trim_ascii_whitespace(part.substr(0, colon)));
    result.append(": ");
    result.append(trim_ascii_whitespace(part.substr(colon + 1)));
    return result;
}

// Respaces a bracketed value given as plain text, without a node: "{a:1,b:2}" becomes "{a: 1, b:
// 2}" and "[ 1,2 ]" becomes "[1, 2]". Text not enclosed in a matching pair is returned trimmed.
// "[]" stays "[]", because its single empty part adds nothing.
std::string normalize_flow_value_text(std::string_view text) {
    const std::string_view trimmed = trim_ascii_whitespace(text);
    // front() and back() below need text that is not empty, and a single character cannot be a
    // bracket pair.
    if (trimmed.size() < 2) {
        return std::string(trimmed);
    }
    const char open = trimmed.front();
    const char close = trimmed.back();
    const bool braces = open == '{' && close == '}';
    if (!braces && !(open == '[' && close == ']')) {
        return std::string(trimmed);
    }
    std::string result(1, open);
    bool first = true;
    for (std::string_view part : split_at_commas(trimmed.substr(1, trimmed.size() - 2))) {
        if (!first) {
            result.append(", ");
        }
        first = false;
        if (braces) {
            result.append(split_key_value_text(part));
        } else {
            result.append(trim_ascii_whitespace(part));
        }
    }
    result.push_back(close);
    return result;
}

// Tells whether the first character has a syntax meaning in YAML that keeps it from simply
// starting plain text. The text is not trimmed, so one with a leading blank gives false, as does
// an empty one.
bool starts_with_indicator(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    switch (text.front()) {
    case '!':
    case '"':
    case '#':
    case '%':
    case '&':
    case '\'':
    case '*':
    case ',':
    case '>':
    case '@':
    case '[':
    case ']':
    case '`':
    case '{':
    case '|':
    case '}':
        return true;
    // These three are indicators only when they stand alone or before whitespace: "-" and "- x"
    // give true, "-1" and ":a" give false.
    case '-':
    case ':':
    case '?':
        return text.size() == 1 || is_ascii_whitespace(text[1]);
    default:
        return false;
    }
}

} // namespace tovrin

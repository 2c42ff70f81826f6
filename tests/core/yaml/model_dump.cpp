/*
 * Turns a parsed YAML model into text by appending to one string. dump_yaml_model walks the node
 * list and calls dump_yaml_node for each index, which lets PayloadDump write the part that depends
 * on the node's kind and then adds span, state, trivia and any block entries or items. Nodes refer
 * to each other by number, so nothing here recurses into children. Spans go through
 * dump_yaml_span, which cuts them out of the text passed in, so that must be the text the model
 * was parsed from. dump_directive_states stands apart and needs no text.
 */
#include "core/yaml/model_dump.h"

#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace tovrin {
namespace {

// Quotes and backslashes are escaped as well as line breaks and tabs, so the closing quote of a
// dumped span can't be confused with one in the text. Other bytes, including UTF-8 sequences and
// other control characters, pass through unchanged.
std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// later. The "?" is reached only by a value that none of the cases names.
const char* trivia_kind_name(YamlTriviaKind kind) {
    switch (kind) {
    case YamlTriviaKind::Blank:
        return "blank";
    case YamlTriviaKind::Comment:
        return "comment";
    case YamlTriviaKind::Directive:
        return "directive";
    case YamlTriviaKind::DocumentMarker:
        return "marker";
    }
    return "?";
}

const char* style_name(YamlScalarStyle style) {
    switch (style) {
    case YamlScalarStyle::Plain:
        return "plain";
    case YamlScalarStyle::SingleQuoted:
        return "single";
    case YamlScalarStyle::DoubleQuoted:
        return "double";
    case YamlScalarStyle::Literal:
        return "literal";
    case YamlScalarStyle::Folded:
        return "folded";
    }
    return "?";
}

const char* core_type_name(YamlCoreType type) {
    switch (type) {
    case YamlCoreType::String:
        return "str";
    case YamlCoreType::Null:
        return "null";
    case YamlCoreType::Bool:
        return "bool";
    case YamlCoreType::Int:
        return "int";
    case YamlCoreType::Float:
        return "float";
    case YamlCoreType::Other:
        return "other";
    }
    return "?";
}

// " name=span" for a present span, nothing for an absent one.
void add_optional(std::string& out, std::string_view text, std::string_view name, Span span) {
    if (span.present()) {
        out += ' ';
        out += name;
        out += '=';
        out += dump_yaml_span(text, span);
    }
}

// Each item begins with its line break instead of ending with one. The caller can therefore finish
// its own line first, and the dump of a node ends without a line break. Callers indent by two
// spaces under a node and by four under an entry or item.
void add_trivia(std::string& out, std::string_view text, std::span<const YamlTriviaSpan> trivia,
                std::string_view indent) {
    for (const YamlTriviaSpan& item : trivia) {
        out += '\n';
        out += indent;
        out += "trivia ";
        out += trivia_kind_name(item.kind);
        out += ' ';
        out += dump_yaml_span(text, item.span);
    }
}

// Visitor for a node's payload, used with std::visit. It holds a reference to the caller's string,
// which is why its const operators can append to it, and it must not outlive that string. Payloads
// held by unique_ptr are dereferenced without a null check and passed on to the overload for the
// collection itself.
struct PayloadDump {
    std::string_view text;
    std::string& out;

    void operator()(const YamlEmpty&) const { out += "empty"; }

    void operator()(const YamlScalar& scalar) const {
        out += "scalar ";
        out += style_name(scalar.style);
        out += ' ';
        out += core_type_name(scalar.core_type);
        out += " value=" + dump_yaml_span(text, scalar.value);
        add_optional(out, text, "tag", scalar_extras(scalar).tag);
        add_optional(out, text, "anchor", scalar_extras(scalar).anchor);
        add_optional(out, text, "comment", scalar_extras(scalar).trailing_comment);
        // Header, header line and body are printed only for a scalar that has a block header. The
        // numbers are the indent column, the chomping enum's numeric value and, if the indentation
        // was explicit, its digit: column 4, chomping value 1 and digit 2 give "header=4,1,2".
        // Reordering the chomping enum would change the expected dumps.
        if (scalar_extras(scalar).header) {
            const YamlBlockScalarHeader& header = *scalar_extras(scalar).header;
            out += " header=" + std::to_string(header.indent_column) + "," +
                   std::to_string(static_cast<int>(header.chomping));
            if (header.explicit_indent) {
                out += "," + std::to_string(header.indent_digit);
            }
            add_optional(out, text, "header_line", scalar_extras(scalar).header_line);
            out += " body=" + dump_yaml_span(text, scalar_extras(scalar).body);
        }
        // This tests whether a number is held, not its value, so a nested document numbered 0
        // still prints "markdown=0".
        if (scalar_extras(scalar).nested_document) {
            out += " markdown=" + std::to_string(*scalar_extras(scalar).nested_document);
        }
    }

    // Only the sequence's own properties are written here. Its items follow in dump_yaml_node,
    // because their trivia has to be looked up in the model, which this visitor doesn't have.
    // Block mappings are split the same way.
    void operator()(const YamlBlockSequence& sequence) const {
        out += "seq col=" + std::to_string(sequence.column);
        add_optional(out, text, "tag", sequence.tag);
        add_optional(out, text, "anchor", sequence.anchor);
        add_optional(out, text, "hint", sequence.collapse_hint);
    }

    void operator()(const YamlBlockMapping& mapping) const {
        out += "map col=" + std::to_string(mapping.column);
        add_optional(out, text, "tag", mapping.tag);
        add_optional(out, text, "anchor", mapping.anchor);
        add_optional(out, text, "hint", mapping.collapse_hint);
    }

    void operator()(const YamlFlowSequence& sequence) const {
        out += "flowseq text=" + dump_yaml_span(text, sequence.text) + " items=";
        // Items are node numbers, kept on the node's own line: 2 and 3 give "items=#2,#3", and an
        // empty sequence leaves nothing after "items=".
        for (std::size_t i = 0; i < sequence.items.size(); ++i) {
            out += (i == 0 ? "#" : ",#") + std::to_string(sequence.items[i]);
        }
        add_optional(out, text, "tag", sequence.tag);
        add_optional(out, text, "anchor", sequence.anchor);
        add_optional(out, text, "comment", sequence.trailing_comment);
        if (sequence.has_trivia) {
            out += " has_trivia";
        }
    }

    void operator()(const YamlFlowMapping& mapping) const {
        out += "flowmap text=" + dump_yaml_span(text, mapping.text) + " entries=";
        for (std::size_t i = 0; i < mapping.entries.size(); ++i) {
            const YamlFlowEntry& entry = mapping.entries[i];
            // Each pair is key number, then value number, with "?" after an explicit key. Pairs
            // 2/3 and an explicit 4/5 give "entries=#2:#3,#4:#5?".
            out += (i == 0 ? "#" : ",#") + std::to_string(entry.key) + ":#" +
                   std::to_string(entry.value);
            if (entry.explicit_key) {
                out += "?";
            }
        }
        add_optional(out, text, "tag", mapping.tag);
        add_optional(out, text, "anchor", mapping.anchor);
        add_optional(out, text, "comment", mapping.trailing_comment);
        if (!mapping.braces) {
            out += " nobraces";
        }
        if (mapping.has_trivia) {
            out += " has_trivia";
        }
    }

    void operator()(const YamlAlias& alias) const {
        out += "alias " + dump_yaml_span(text, alias.alias);
        add_optional(out, text, "comment", alias.trailing_comment);
    }

    void operator()(const YamlOpaque& opaque) const {
        // No source text is written here; the span that dump_yaml_node adds to each node shows it.
        out += opaque.tab_or_bom ? "opaque tab" : "opaque flow";
    }

    // Collections are held in records of their own.
    void operator()(const std::unique_ptr<YamlBlockSequence>& held) const { (*this)(*held); }
    void operator()(const std::unique_ptr<YamlBlockMapping>& held) const { (*this)(*held); }
    void operator()(const std::unique_ptr<YamlFlowSequence>& held) const { (*this)(*held); }
    void operator()(const std::unique_ptr<YamlFlowMapping>& held) const { (*this)(*held); }
};

} // namespace

// For the text "a: b", a span over the last character gives @3"b". A present span that covers no
// text still prints its offset and empty quotes, which keeps it distinct from the "-" of an absent
// one.
std::string dump_yaml_span(std::string_view text, Span span) {
    if (!span.present()) {
        return "-";
    }
    return "@" + std::to_string(span.begin_offset()) + "\"" + escaped(span_text(text, span)) + "\"";
}

std::string dump_yaml_node(std::string_view text, const YamlModel& model, std::uint32_t index) {
    // Node numbers are one-based, so with three nodes 1 to 3 are valid. Testing for 0 first
    // matters because index - 1 would otherwise wrap around to a huge subscript. A bad number
    // gives a readable line instead of a failure.
    if (index == 0 || index > model.nodes.size()) {
        return "#" + std::to_string(index) + " (no such node)";
    }
    const YamlNode& node = model.nodes[index - 1];
    std::string out = "#" + std::to_string(index) + " ";
    std::visit(PayloadDump{text, out}, node.payload);
    out += " span=" + dump_yaml_span(text, node.span);
    out += " st=" + std::to_string(node.state);
    // Span and state must be written before this, since trivia starts new lines and would
    // otherwise separate them from the node they describe.
    add_trivia(out, text, yaml_trivia(model, node.leading_trivia), "  ");
    if (const auto* mapping = yaml_block_mapping_if(node)) {
        for (const YamlMappingEntry& entry : mapping->entries) {
            // Key and value are printed as stored, without checking that they name a node. The
            // nodes themselves get their own lines when the whole model is dumped.
            out += "\n  entry key=#" + std::to_string(entry.key) + " value=#" +
                   std::to_string(entry.value);
            if (entry.explicit_key) {
                out += " explicit";
            }
            // These four spans are printed even when absent, as "-", so each entry line has the
            // same fields in the same order. Only the trailing comment is left out when there is
            // none.
            out += " keytext=" + dump_yaml_span(text, entry.key_span);
            out += " colon=" + dump_yaml_span(text, entry.colon);
            out += " line=" + dump_yaml_span(text, entry.key_line);
            out += " entry=" + dump_yaml_span(text, entry.entry);
            add_optional(out, text, "comment", entry.trailing_comment);
            add_trivia(out, text, yaml_trivia(model, entry.leading_trivia), "    ");
        }
    }
    if (const auto* sequence = yaml_block_sequence_if(node)) {
        for (const YamlSequenceItem& item : sequence->items) {
            // An item whose value is node 3 and inline starts "item value=#3 inline", followed by
            // its marker and line spans.
            out += "\n  item value=#" + std::to_string(item.value);
            if (item.inline_value) {
                out += " inline";
            }
            out += " marker=" + dump_yaml_span(text, item.marker);
            out += " line=" + dump_yaml_span(text, item.item_line);
            add_optional(out, text, "comment", item.trailing_comment);
            add_trivia(out, text, yaml_trivia(model, item.leading_trivia), "    ");
        }
    }
    return out;
}

std::string dump_yaml_model(std::string_view text, const YamlModel& model) {
    std::string out;
    // Counts from 1 up to and including the size, to match the one-based numbers dump_yaml_node
    // expects. An empty model skips the loop.
    for (std::size_t i = 1; i <= model.nodes.size(); ++i) {
        out += dump_yaml_node(text, model, static_cast<std::uint32_t>(i));
        out += '\n';
    }
    for (const YamlDocumentRecord& document : model.documents) {
        out += "doc root=#" + std::to_string(document.root);
        add_optional(out, text, "start", document.start_marker);
        add_optional(out, text, "end", document.end_marker);
        out += '\n';
    }
    // add_trivia doesn't fit here: it puts the line break before each item, while these lines end
    // with theirs and carry the "trailing" prefix.
    for (const YamlTriviaSpan& item : model.trailing_trivia) {
        out += "trailing ";
        out += trivia_kind_name(item.kind);
        out += ' ';
        out += dump_yaml_span(text, item.span);
        out += '\n';
    }
    return out;
}

// Settings appear in a fixed order, whatever order they were set in. A state with only skip set to
// yes and two delimiter pairs gives "state 0: skip=yes pairs=2"; the pair count is printed even
// when it is 0.
std::string dump_directive_states(const std::vector<DirectiveState>& states) {
    std::string out;
    const auto add_tri = [&out](const char* name, TriState value) {
        if (value != TriState::Unset) {
            out += ' ';
            out += name;
            out += value == TriState::Yes ? "=yes" : "=no";
        }
    };
    for (std::size_t i = 0; i < states.size(); ++i) {
        const DirectiveState& state = states[i];
        out += "state " + std::to_string(i) + ":";
        add_tri("skip", state.skip);
        add_tri("markdown", state.markdown);
        add_tri("compact", state.compact);
        add_tri("table", state.table);
        add_tri("table_widths", state.table_widths);
        add_tri("canonical", state.canonical);
        add_tri("footnotes", state.footnotes);
        // Only the presence of a wrap setting is shown, so two states that differ just in the wrap
        // mode dump the same.
        if (state.wrap) {
            out += " wrap";
        }
        if (state.formatter) {
            out += " formatter=" + *state.formatter;
        }
        out += " pairs=" + std::to_string(state.delimiters.size());
        out += '\n';
    }
    return out;
}

} // namespace tovrin

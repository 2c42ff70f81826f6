/*
 * Reads Markdown formatting options from a document's YAML front matter and turns them into a
 * directive. front_matter_editor_options tries two key paths; for each, read_editor_options walks
 * the parsed YAML tree node by node and passes the pairs at the path's end to apply_option_pair.
 * Nodes refer to each other by one-based index with 0 for none, which node_at resolves. Keys and
 * values are views into the source text, so that text must outlive them. The caller passes the
 * resulting options to editor_options_directive.
 */
#include "core/markdown/editor_options.h"

#include "core/unicode.h"
#include "core/wrap_mode.h"

#include <array>
#include <variant>

namespace tovrin {
namespace {

// Trimmed, one pair of matching surrounding quotes removed, trimmed again.
std::string_view unquoted_text(std::string_view text) {
    text = trim_unicode_white_space(text);
    // The size test keeps a lone quote character from matching itself, which would make size() - 2
    // wrap around. Only the outer pair goes: "' fit '" in double quotes becomes ' fit ' with its
    // single quotes kept. Escapes inside the quotes are not decoded.
    if (text.size() > 1 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front()) {
        text = trim_unicode_white_space(text.substr(1, text.size() - 2));
    }
    return text;
}

const YamlNode* node_at(const YamlNodeList& nodes, std::uint32_t index) {
    // Index 1 is nodes[0]. Both 0 and an index past the end give null, so callers can pass an
    // entry's key or value index unchecked.
    if (index == 0 || index > nodes.size()) {
        return nullptr;
    }
    return &nodes[index - 1];
}

// The key of a block-mapping entry: its key node's text, or its own span when
// it has no key node.
std::optional<std::string_view> block_entry_key(std::string_view text, const YamlNodeList& nodes,
                                                const YamlMappingEntry& entry) {
    // An entry with neither key node nor key span has an empty key, whereas a key node that is no
    // scalar gives none and so equals no name searched for.
    if (entry.key == 0) {
        if (!entry.key_span.present()) {
            return std::string_view{};
        }
        return unquoted_text(span_text(text, entry.key_span));
    }
    return yaml_node_text(text, nodes, entry.key);
}

// The value node of the last entry of the mapping whose key is `key`, 0 when
// the matching entry has no value; none when no entry matches or the node is
// not a mapping.
std::optional<std::uint32_t> mapping_value_for_key(std::string_view text, const YamlNodeList& nodes,
                                                   const YamlNode& node, std::string_view key) {
    if (const auto* block = yaml_block_mapping_if(node)) {
        // Searched from the back so that the last of several equal keys wins, the same result
        // apply_option_pair gives by letting later pairs overwrite earlier ones.
        for (auto entry = block->entries.rbegin(); entry != block->entries.rend(); ++entry) {
            if (block_entry_key(text, nodes, *entry) == key) {
                return entry->value;
            }
        }
        return std::nullopt;
    }
    if (const auto* flow = yaml_flow_mapping_if(node)) {
        for (auto entry = flow->entries.rbegin(); entry != flow->entries.rend(); ++entry) {
            if (yaml_node_text(text, nodes, entry->key) == key) {
                return entry->value;
            }
        }
    }
    return std::nullopt;
}

std::optional<bool> yes_no(std::string_view value, std::span<const std::string_view> yes,
                           std::span<const std::string_view> no) {
    // Words must match exactly, case included: "Yes" is in neither list and gives none.
    for (std::string_view word : yes) {
        if (value == word) {
            return true;
        }
    }
    for (std::string_view word : no) {
        if (value == word) {
            return false;
        }
    }
    return std::nullopt;
}

TriState tri_state_of_optional(std::optional<bool> value) {
    return value ? tri_state_of(*value) : TriState::Unset;
}

// Sets (or unsets) what one pair names; other keys change nothing.
void apply_option_pair(EditorOptions& options, const EditorOptionPair& pair) {
    static constexpr std::array<std::string_view, 3> kYes{"1", "yes", "true"};
    static constexpr std::array<std::string_view, 3> kNo{"0", "no", "false"};
    static constexpr std::array<std::string_view, 5> kFootnotesOn{"1", "yes", "true", "wrap",
                                                                  "format"};
    static constexpr std::array<std::string_view, 5> kFootnotesOff{"0", "no", "false", "none",
                                                                   "preserve"};
    static constexpr std::array<std::string_view, 1> kPreserve{"preserve"};
    static constexpr std::array<std::string_view, 1> kFit{"fit"};
    if (pair.key == "wrap") {
        auto mode = parse_wrap_mode(pair.value);
        // Cleared first, so a later duplicate with an unknown value also undoes the earlier one.
        // The other keys behave alike: canonical: yes followed by canonical: maybe ends as Unset.
        options.wrap.reset();
        if (mode) {
            options.wrap = *mode;
        }
    } else if (pair.key == "canonical") {
        options.canonical = tri_state_of_optional(yes_no(pair.value, kYes, kNo));
    } else if (pair.key == "footnotes") {
        options.footnotes = tri_state_of_optional(yes_no(pair.value, kFootnotesOn, kFootnotesOff));
    } else if (pair.key == "table-widths") {
        // The yes word here is preserve, so preserve gives Yes and fit gives No; true or 1 leaves
        // the option Unset.
        options.table_widths = tri_state_of_optional(yes_no(pair.value, kPreserve, kFit));
    }
}

// Has to cover each field apply_option_pair can set: front matter that sets only a field left out
// here would be dropped by front_matter_editor_options.
bool sets_anything(const EditorOptions& options) {
    return options.wrap.has_value() || options.canonical != TriState::Unset ||
           options.footnotes != TriState::Unset || options.table_widths != TriState::Unset;
}

} // namespace

std::optional<std::string_view> yaml_node_text(std::string_view text, const YamlNodeList& nodes,
                                               std::uint32_t index) {
    // A mapping or sequence gives none, but a scalar without a value gives empty text. The pair
    // readers therefore skip nested values, yet still deliver a key whose scalar is empty.
    const YamlNode* node = node_at(nodes, index);
    if (node == nullptr) {
        return std::nullopt;
    }
    const auto* scalar = std::get_if<YamlScalar>(&node->payload);
    if (scalar == nullptr) {
        return std::nullopt;
    }
    if (!scalar->value.present()) {
        return std::string_view{};
    }
    return unquoted_text(span_text(text, scalar->value));
}

std::optional<EditorOptionPair> front_matter_entries_next(FrontMatterEntries& entries) {
    while (entries.next < entries.entries->size()) {
        // The position advances before the entry is judged, so a skipped entry is not read again
        // and the loop ends. None is returned only once the entries are used up, never for a
        // single unusable one.
        const YamlMappingEntry& entry = (*entries.entries)[entries.next++];
        const auto key = block_entry_key(entries.text, *entries.nodes, entry);
        const auto value = yaml_node_text(entries.text, *entries.nodes, entry.value);
        if (key && value) {
            return EditorOptionPair{*key, *value};
        }
    }
    return std::nullopt;
}

std::optional<EditorOptionPair> front_matter_keys_next(FrontMatterKeys& keys) {
    while (keys.next < keys.entries->size()) {
        // Flow entries have no fallback to a key span: one without a scalar key node is skipped.
        const YamlFlowEntry& entry = (*keys.entries)[keys.next++];
        const auto key = yaml_node_text(keys.text, *keys.nodes, entry.key);
        const auto value = yaml_node_text(keys.text, *keys.nodes, entry.value);
        if (key && value) {
            return EditorOptionPair{*key, *value};
        }
    }
    return std::nullopt;
}

std::optional<EditorOptions> read_editor_options(const Source& source, const YamlModel& model,
                                                 std::span<const std::string_view> key_path) {
    const std::string_view text = source.text;
    std::uint32_t current = 0;
    // Only the first document with a root node is read; later ones are ignored even if the path is
    // missing in the first.
    for (const YamlDocumentRecord& record : model.documents) {
        if (record.root != 0) {
            current = record.root;
            break;
        }
    }
    if (node_at(model.nodes, current) == nullptr) {
        return std::nullopt;
    }
    for (std::string_view key : key_path) {
        const YamlNode* node = node_at(model.nodes, current);
        if (node == nullptr) {
            return std::nullopt;
        }
        const auto value = mapping_value_for_key(text, model.nodes, *node, key);
        // A key without a value ends the walk just as a missing key does.
        if (!value || *value == 0) {
            return std::nullopt;
        }
        current = *value;
    }
    const YamlNode* options_node = node_at(model.nodes, current);
    if (options_node == nullptr) {
        return std::nullopt;
    }
    // Everything unset, the markdown and skip flags included: the options
    // refine the document's settings and never switch anything else.
    EditorOptions options;
    // A node that is no mapping, such as a plain scalar, passes both branches and returns options
    // with everything unset, not none.
    if (const auto* block = yaml_block_mapping_if(*options_node)) {
        FrontMatterEntries entries{text, &model.nodes, &block->entries, 0};
        while (auto pair = front_matter_entries_next(entries)) {
            apply_option_pair(options, *pair);
        }
    } else if (const auto* flow = yaml_flow_mapping_if(*options_node)) {
        FrontMatterKeys keys{text, &model.nodes, &flow->entries, 0};
        while (auto pair = front_matter_keys_next(keys)) {
            apply_option_pair(options, *pair);
        }
    }
    return options;
}

std::optional<EditorOptions> front_matter_editor_options(const Source& source,
                                                         const Document& front_matter) {
    if (!front_matter.yaml) {
        return std::nullopt;
    }
    // The model's spans are cut out of the source chosen here, so it must be the text they were
    // measured in: the front matter's own where it has one.
    const Source& text = front_matter.source ? *front_matter.source : source;
    static constexpr std::array<std::string_view, 2> kEditorOptions{"editor_options", "markdown"};
    static constexpr std::array<std::string_view, 2> kEditor{"editor", "markdown"};
    std::optional<EditorOptions> options =
        read_editor_options(text, *front_matter.yaml, kEditorOptions);
    // The second path is tried only if the first leads nowhere. An editor_options markdown entry
    // that exists but sets nothing still hides one under editor.
    if (!options) {
        options = read_editor_options(text, *front_matter.yaml, kEditor);
    }
    if (!options || !sets_anything(*options)) {
        return std::nullopt;
    }
    return options;
}

Directive editor_options_directive(const EditorOptions& options) {
    Directive directive = directive_of(DirectiveKind::Markdown);
    directive.state = clone_directive_state(options);
    directive.scope = DirectiveScope::FromHere;
    return directive;
}

} // namespace tovrin

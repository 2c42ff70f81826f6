// Inline widths of YAML nodes and the source measurements of the planner.
// Every width here must equal, character for character, what the inline,
// compact and scalar writers produce for the node, so the writers never
// overflow a line the planner said they fit in, and never refuse what the
// planner promised. Children are measured through their caches, so a nested
// collection is measured once per planning pass.
#include "core/yaml/plan/widths.h"

#include "core/ascii.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/utf8.h"
#include "core/yaml/plan/render_plan.h"
#include "core/yaml/plan/typing.h"
#include "core/yaml/plan_context.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/read/properties.h"
#include "core/yaml/write/flow_render.h"

#include <algorithm>

namespace tovrin {

namespace {

using Width = std::optional<std::uint64_t>;

std::string_view source_text(const YamlMeasureContext& context) {
    return context.source->text;
}

// The text of a span; the empty text for an absent span.
std::string_view text_of(const YamlMeasureContext& context, Span span) {
    return optional_span_text(source_text(context), span);
}

// The width a core-tagged value X takes once the tag's rendering normalises
// it; nothing when the rendering declines the text.
Width core_tagged_width(std::string_view tag, std::string_view x, bool flow_item) {
    // Text that does not read as an integer gives no width, so the caller refuses the inline form:
    // with this tag "12" measures 2 and "abc" nothing. The float case works the same way.
    if (tag == "!!int") {
        return is_plain_of_type(x) == PlainScalarType::Int ? Width{yaml_char_count(x)}
                                                           : std::nullopt;
    }
    if (tag == "!!float") {
        return is_plain_of_type(x) == PlainScalarType::Float ? Width{yaml_char_count(x)}
                                                             : std::nullopt;
    }
    // The width is that of the normalised word, not of the text as read, since the word is what
    // gets written. The null case does the same.
    if (tag == "!!bool") {
        const std::optional<std::string_view> normalised = normalize_bool_text(x);
        return normalised ? Width{normalised->size()} : std::nullopt;
    }
    if (tag == "!!null") {
        const std::optional<std::string_view> normalised = null_text(x);
        return normalised ? Width{normalised->size()} : std::nullopt;
    }
    // Text that would change its meaning when written bare is measured with quotes, and this is
    // the one core tag here whose text is not declined. The true passed on lets single quotes win
    // when both quotings are equally long.
    if (tag == "!!str") {
        return keeps_plain_meaning(x, flow_item) ? yaml_char_count(x)
                                                 : single_quoted_width(x, true);
    }
    // A tag outside the five above has no normalised form here, which makes the whole scalar
    // unmeasurable inline.
    return std::nullopt;
}

// A quoted scalar of core type string written anew: plain when its text stays
// a string that way, else in the shorter quoting, its own style winning a tie.
Width quoted_scalar_width(std::string_view source, const YamlNode& node, const YamlScalar& scalar,
                          std::string_view value, bool flow_item) {
    // A value over several lines is not restyled, so it counts as it stands, quotes and breaks
    // included. This test has to come before the attempts to drop or change the quotes.
    if (holds_line_break(value)) {
        return yaml_char_count(value);
    }
    const bool prefer_single = scalar.style == YamlScalarStyle::SingleQuoted;
    // When the text between the quotes can be viewed in place, no new string is needed: the width
    // is either the bare text or the shorter quoting of it.
    if (const std::optional<std::string_view> inner = quoted_inner_text(value)) {
        if (quoted_text_may_be_plain(*inner, flow_item)) {
            return yaml_char_count(*inner);
        }
        return single_quoted_width(*inner, prefer_single);
    }
    // The inner text could not be taken as it stands, so the restyled scalar is built and counted.
    // If that is declined too, the value keeps its source form and its source width.
    if (const std::optional<std::string> restyled =
            choose_flow_scalar_style(source, node, flow_item)) {
        return yaml_char_count(*restyled);
    }
    return yaml_char_count(value);
}

// A scalar written without its properties changing its text (step "unchanged
// or restyled value").
Width unchanged_scalar_width(std::string_view source, const YamlNode& node,
                             const YamlScalar& scalar, std::string_view value, bool flow_item) {
    const bool quoted = scalar.style == YamlScalarStyle::SingleQuoted ||
                        scalar.style == YamlScalarStyle::DoubleQuoted;
    // A quoted scalar is restyled here when its core type is string and it has no block header;
    // other quoted scalars fall through and are counted as written.
    if (quoted && scalar.core_type == YamlCoreType::String && !scalar_extras(scalar).header) {
        return quoted_scalar_width(source, node, scalar, value, flow_item);
    }
    // Inside brackets a comma or bracket ends a plain scalar: the text a, b would read back as two
    // items. A plain value that is not safe there is measured quoted, while the same value outside
    // a flow collection counts as it is.
    if (scalar.style == YamlScalarStyle::Plain && flow_item) {
        return plain_safe_in_flow(value) ? yaml_char_count(value)
                                         : single_quoted_width(value, true);
    }
    return yaml_char_count(value);
}

} // namespace

bool is_block_collection_node(const YamlNode& node) {
    const YamlNodeKind kind = yaml_node_kind(node);
    return kind == YamlNodeKind::BlockSequence || kind == YamlNodeKind::BlockMapping;
}

bool is_flow_collection_node(const YamlNode& node) {
    const YamlNodeKind kind = yaml_node_kind(node);
    return kind == YamlNodeKind::FlowSequence || kind == YamlNodeKind::FlowMapping;
}

// The node must be a block collection: whatever is not a block sequence is taken to be a block
// mapping. Test with is_block_collection_node first; block_collection_hint has the same
// precondition.
std::uint64_t block_collection_column(const YamlNode& node) {
    if (const auto* sequence = yaml_block_sequence_if(node)) {
        return sequence->column;
    }
    return yaml_block_mapping(node).column;
}

Span block_collection_hint(const YamlNode& node) {
    if (const auto* sequence = yaml_block_sequence_if(node)) {
        return sequence->collapse_hint;
    }
    return yaml_block_mapping(node).collapse_hint;
}

// Gives the stretch that stands for a node when it is copied instead of rendered. Scalars, flow
// collections and aliases have a span of their own for this; the other kinds, block collections
// among them, fall back to the whole node span.
Span yaml_protected_text_span(const YamlNode& node) {
    switch (yaml_node_kind(node)) {
    case YamlNodeKind::Scalar:
        return std::get<YamlScalar>(node.payload).value;
    case YamlNodeKind::FlowSequence:
        return yaml_flow_sequence(node).text;
    case YamlNodeKind::FlowMapping:
        return yaml_flow_mapping(node).text;
    case YamlNodeKind::Alias:
        return std::get<YamlAlias>(node.payload).alias;
    default:
        return node.span;
    }
}

// Carries the planning context along, so that yaml_node_protected can still work out the
// protection of a node whose state is undecided.
YamlMeasureContext measure_context_for_plan(YamlPlanContext& context) {
    return YamlMeasureContext{context.source, &context.model.nodes, &context};
}

// The null plan marks the writing phase, in which yaml_node_protected treats an undecided node as
// protected. The model is not const because measuring fills the width caches in its nodes.
YamlMeasureContext measure_context_for_emit(const Source& source, YamlModel& model) {
    return YamlMeasureContext{&source, &model.nodes, nullptr};
}

// Node indexes count from 1, and 0 stands for an absent node, so callers test for 0 before they
// come here. The reference is mutable even though the context is const, because the caches live in
// the nodes; it points into the node list and must not be kept while that list grows.
YamlNode& measured_node(const YamlMeasureContext& context, std::uint32_t index) {
    internal_check(index >= 1 && index <= context.nodes->size(), "YAML node index out of range");
    return (*context.nodes)[index - 1];
}

bool yaml_node_protected(const YamlMeasureContext& context, std::uint32_t index) {
    const YamlNode& node = measured_node(context, index);
    switch (node.protection) {
    case YamlProtection::Protected:
        return true;
    case YamlProtection::Free:
        return false;
    case YamlProtection::Undecided:
        break;
    }
    if (context.plan == nullptr) {
        // Everything is decided once planning ran; a node that was not
        // planned is written as read.
        return true;
    }
    // The answer is worked out from the directive states and not written back to the node, so an
    // undecided node is examined again on each call during planning.
    return is_directive_protected(source_text(context), context.plan->document.states, node, true);
}

std::uint64_t yaml_char_count(std::string_view text) {
    return count_utf8_chars(text);
}

std::uint64_t yaml_trimmed_char_count(std::string_view text) {
    return count_utf8_chars(trim_ascii_whitespace(text));
}

// Measures one node without looking at its own cache; children go through inline_width_cached and
// so follow the stricter rules for flow items. An empty result means the node cannot be written
// inline, and it passes upwards: one such child makes the collection around it unmeasurable too.
// Use the cached functions where the same node may be asked about again.
std::optional<std::uint64_t> yaml_inline_width(const YamlMeasureContext& context,
                                               std::uint32_t index, bool flow_item) {
    const YamlNode& node = measured_node(context, index);
    const YamlNodeKind kind = yaml_node_kind(node);
    if (kind == YamlNodeKind::Scalar) {
        const auto& scalar = std::get<YamlScalar>(node.payload);
        // A tag or anchor with no text after it has no inline form. The test stands before the
        // protection check, so even a protected scalar of this shape is refused instead of being
        // counted as source text.
        if (span_empty(scalar.value) &&
            (scalar_extras(scalar).tag.present() || scalar_extras(scalar).anchor.present())) {
            return std::nullopt;
        }
    }
    // Protected text is copied, so its trimmed source length is the width and none of the
    // normalising below applies.
    if (yaml_node_protected(context, index)) {
        return yaml_trimmed_char_count(text_of(context, yaml_protected_text_span(node)));
    }
    switch (kind) {
    case YamlNodeKind::Scalar: {
        const auto& scalar = std::get<YamlScalar>(node.payload);
        if (scalar_extras(scalar).header || span_empty(scalar.value) ||
            scalar_extras(scalar).trailing_comment.present()) {
            return std::nullopt;
        }
        // A plain scalar folded over several lines is refused as a flow item, while as a plain
        // value outside brackets it goes on to scalar_inline_width.
        if (flow_item && scalar.style == YamlScalarStyle::Plain &&
            holds_line_break(text_of(context, scalar.value))) {
            return std::nullopt;
        }
        return scalar_inline_width(context, index, flow_item);
    }
    case YamlNodeKind::FlowSequence: {
        const auto& sequence = yaml_flow_sequence(node);
        // Inside another collection a comment after the brackets could not
        // be written, and an anchored collection is never written inline.
        if (sequence.has_trivia || (flow_item && sequence.trailing_comment.present())) {
            return std::nullopt;
        }
        const CollectionPropertiesWidth properties =
            collection_properties_width(source_text(context), sequence.tag, sequence.anchor, false);
        if (!properties.acceptable || (flow_item && properties.width != 0)) {
            return std::nullopt;
        }
        // The 2 is for the brackets, and each item after the first adds 2 for the comma and space.
        // So [a, b, c] gives 2 + 1 + 3 + 3 = 9, and an empty sequence gives 2.
        std::uint64_t width = properties.width + 2;
        const std::vector<std::uint32_t>& items = sequence.items;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Width item = inline_width_cached(context, items[i]);
            if (!item) {
                return std::nullopt;
            }
            width += *item + (i == 0 ? 0 : 2);
        }
        return width;
    }
    case YamlNodeKind::FlowMapping: {
        const auto& mapping = yaml_flow_mapping(node);
        // A pair without braces is copied as its text, so it is measured before the checks for
        // comments, properties and keys, none of which apply to it.
        if (!mapping.braces) {
            return yaml_trimmed_char_count(text_of(context, mapping.text));
        }
        if (mapping.has_trivia || (flow_item && mapping.trailing_comment.present()) ||
            std::any_of(mapping.entries.begin(), mapping.entries.end(),
                        [&context](const YamlFlowEntry& entry) {
                            return flow_entry_keeps_collection_as_written(context, entry);
                        })) {
            return std::nullopt;
        }
        const CollectionPropertiesWidth properties =
            collection_properties_width(source_text(context), mapping.tag, mapping.anchor, true);
        if (!properties.acceptable || (flow_item && properties.width != 0)) {
            return std::nullopt;
        }
        // The braces count 2, later entries 2 more for the comma and space, and a value 2 for the
        // colon and space before it. So {a: b, c:} gives 2 + 1 + 3 for the first entry and 3 + 1
        // for the second, 10 in all.
        std::uint64_t width = properties.width + 2;
        const std::vector<YamlFlowEntry>& entries = mapping.entries;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Width key = inline_width_cached(context, entries[i].key);
            if (!key) {
                return std::nullopt;
            }
            width += *key + (i == 0 ? 0 : 2);
            if (entries[i].value == 0) {
                width += 1; // the ":" after a key without value
                continue;
            }
            const Width value = inline_width_cached(context, entries[i].value);
            if (!value) {
                return std::nullopt;
            }
            width += 2 + *value;
        }
        return width;
    }
    case YamlNodeKind::Alias: {
        const auto& alias = std::get<YamlAlias>(node.payload);
        // The inline writer refuses an alias with a comment after it.
        if (alias.trailing_comment.present()) {
            return std::nullopt;
        }
        return yaml_trimmed_char_count(text_of(context, alias.alias));
    }
    // Block collections that are not protected end here without a width; collection_inline_width
    // measures what they would take if they were folded into brackets.
    default:
        return std::nullopt;
    }
}

namespace {

// Each node has two cache slots, because the same node can differ in width, or be refused,
// depending on whether it stands inside a flow collection. A filled slot is returned without
// looking at the node again, so a later change to its text, properties or protection does not show
// in the width.
Width width_through_cache(const YamlMeasureContext& context, std::uint32_t index, bool flow_item) {
    {
        const YamlNode& node = measured_node(context, index);
        const std::uint32_t cached = flow_item ? node.flow_item_width : node.value_width;
        if (cached == YAML_WIDTH_CACHE_NONE) {
            return std::nullopt;
        }
        // Two marker values share the slot with real widths: one for "not measured yet", the other
        // for "measured and refused".
        if (cached != YAML_WIDTH_CACHE_EMPTY) {
            return cached;
        }
    }
    const Width width = yaml_inline_width(context, index, flow_item);
    // The node is looked up again because the measuring in between recurses through the model; no
    // reference is held across that call.
    YamlNode& node = measured_node(context, index);
    std::uint32_t& cache = flow_item ? node.flow_item_width : node.value_width;
    if (width) {
        store_yaml_width_cache(cache, *width);
    } else {
        // A refusal is remembered as well, otherwise a deep collection that cannot be inlined
        // would be walked again for each question about it.
        cache = YAML_WIDTH_CACHE_NONE;
    }
    return width;
}

} // namespace

// For a node inside a flow collection: comments after it, anchors on collections and text unsafe
// between brackets count against it or change its width.
std::optional<std::uint64_t> inline_width_cached(const YamlMeasureContext& context,
                                                 std::uint32_t index) {
    return width_through_cache(context, index, true);
}

// For a node standing as a value of its own, where a plain scalar may keep characters that are not
// safe between brackets and a flow collection may keep its anchor.
std::optional<std::uint64_t> value_width_cached(const YamlMeasureContext& context,
                                                std::uint32_t index) {
    return width_through_cache(context, index, false);
}

// Gives the width a block collection would have if it were written on one line in brackets or
// braces. Comments, properties, protection or an entry without value anywhere inside rule that
// out. The total has no cache slot of its own, so each call walks nested block collections again,
// with the other children answered from their caches.
std::optional<std::uint64_t> collection_inline_width(const YamlMeasureContext& context,
                                                     std::uint32_t index) {
    const YamlNode& node = measured_node(context, index);
    if (!is_block_collection_node(node) || !node.leading_trivia.empty() ||
        has_explicit_properties(source_text(context), node) ||
        yaml_node_protected(context, index)) {
        return std::nullopt;
    }
    // The width of one child written as a compact item or value.
    const auto child_width = [&context](std::uint32_t child) -> Width {
        // A protected child is refused here, whereas yaml_inline_width would give it the length of
        // its source text: folding the collection would move text that must stay as read.
        if (child == 0 || yaml_node_protected(context, child)) {
            return std::nullopt;
        }
        // yaml_inline_width has no width for an unprotected block collection, so nested ones have
        // to be measured by recursion.
        if (is_block_collection_node(measured_node(context, child))) {
            return collection_inline_width(context, child);
        }
        return inline_width_cached(context, child);
    };
    std::uint64_t width = 0;
    if (const auto* mapping = yaml_block_mapping_if(node)) {
        // The first entry pays for the braces in the sum below, so an empty mapping would come out
        // as 0; it is refused instead. The same holds for an empty sequence.
        if (mapping->entries.empty()) {
            return std::nullopt;
        }
        // Each entry adds its key, its value and 4, so the mapping {a: b, c: d} gives 6 + 6 = 12.
        for (const YamlMappingEntry& entry : mapping->entries) {
            if (!entry.leading_trivia.empty() || entry.trailing_comment.present()) {
                return std::nullopt;
            }
            const Width value = child_width(entry.value);
            if (!value) {
                return std::nullopt;
            }
            const Width key = flow_key_width(context, entry.key_span, entry.key);
            if (!key) {
                return std::nullopt;
            }
            // "{" and "}" for the first entry, ", " for the others; ": " for all.
            width += *key + *value + 4;
        }
        return width;
    }
    const auto& sequence = yaml_block_sequence(node);
    if (sequence.items.empty()) {
        return std::nullopt;
    }
    for (const YamlSequenceItem& item : sequence.items) {
        if (!item.leading_trivia.empty() || item.trailing_comment.present()) {
            return std::nullopt;
        }
        const Width value = child_width(item.value);
        if (!value) {
            return std::nullopt;
        }
        // The first item pays for the two brackets and each later one for its comma and space: [a,
        // b] gives 3 + 3 = 6.
        width += *value + 2;
    }
    return width;
}

// Decides in a fixed order: block headers and comments first, then plain strings, then tagged
// text, then anchors, then plain booleans and nulls. Whatever remains is measured as unchanged or
// restyled. The node must hold a scalar, since its payload is read without a test.
std::optional<std::uint64_t> scalar_inline_width(const YamlMeasureContext& context,
                                                 std::uint32_t index, bool flow_item) {
    const YamlNode& node = measured_node(context, index);
    const auto& scalar = std::get<YamlScalar>(node.payload);
    const std::string_view source = source_text(context);
    const std::string_view value = trim_ascii_whitespace(text_of(context, scalar.value));
    const bool has_tag = scalar_extras(scalar).tag.present();
    const bool has_anchor = scalar_extras(scalar).anchor.present();

    // A block header or a comment after the value cannot be combined with a tag or anchor here, so
    // the two together are refused.
    if (scalar_extras(scalar).header || scalar_extras(scalar).trailing_comment.present()) {
        if (has_tag || has_anchor) {
            return std::nullopt;
        }
        return unchanged_scalar_width(source, node, scalar, value, flow_item);
    }
    // A shortcut for the plain string without properties: the steps below would reach the same
    // call in the end, but only after splitting the span.
    if (scalar.style == YamlScalarStyle::Plain && scalar.core_type == YamlCoreType::String &&
        !has_tag && !has_anchor) {
        return unchanged_scalar_width(source, node, scalar, value, flow_item);
    }

    // The value span can begin with the tag and anchor themselves, so they are split off and the
    // content that follows is trimmed on its own.
    const NodeProperties properties = split_node_properties_in_span(source, scalar.value);
    const ByteRange content_range =
        trim_span(source, properties.content.start, properties.content.end);
    const std::string_view content = range_text(source, content_range.start, content_range.end);
    if (has_tag) {
        // Declared outside the branches because x may become a view into it and is still read
        // after the quotes have been dealt with.
        std::string decoded;
        std::string_view x = content;
        if (!content.empty() && (content.front() == '\'' || content.front() == '"')) {
            // The tag is judged on the text without its quotes, so a quoted "12" under !!int is
            // measured as 12. Text with escapes may need decoding, and text that cannot be decoded
            // is refused.
            if (const std::optional<std::string_view> inner = quoted_inner_text(content)) {
                x = *inner;
            } else if (std::optional<std::string> text =
                           decode_quoted_scalar(content, QuotedScalarMode::Lenient)) {
                decoded = std::move(*text);
                x = decoded;
            } else {
                return std::nullopt;
            }
        }
        const Width text_width =
            core_tagged_width(text_of(context, scalar_extras(scalar).tag), x, flow_item);
        if (!text_width) {
            return std::nullopt;
        }
        // The properties as written, one space, and the normalised text.
        const std::size_t value_start = scalar.value.begin_offset();
        const std::string_view before =
            trim_ascii_whitespace(range_text(source, value_start, content_range.start));
        // The properties stand inside the value span and keep their spelling: !!int 12 gives 2 + 5
        // + 1 = 8.
        if (!before.empty()) {
            return *text_width + yaml_char_count(before) + 1;
        }
        // The properties lie outside the value span, so the width is put together from their own
        // spans with one space after each. For the tag !!int, the anchor &a and the text 12 that
        // is 2 + 1 + 5 + 2 + 1 = 11.
        std::uint64_t width = *text_width + 1;
        width += yaml_char_count(text_of(context, scalar_extras(scalar).tag));
        if (has_anchor) {
            width += yaml_char_count(text_of(context, scalar_extras(scalar).anchor)) + 1;
        }
        return width;
    }
    // An anchor without a tag has no inline width; together with a tag it was already counted
    // above.
    if (has_anchor) {
        return std::nullopt;
    }
    if (scalar.style == YamlScalarStyle::Plain) {
        // Plain booleans and nulls may be respelled when written, so the width comes from the
        // match and not from the source. Without a match the value is measured like any other.
        if (scalar.core_type == YamlCoreType::Bool || scalar.core_type == YamlCoreType::Null) {
            const CoreTagMatch match = matches_core_tag(value, scalar.core_type);
            if (match.matches) {
                return match.width;
            }
        }
    }
    return unchanged_scalar_width(source, node, scalar, value, flow_item);
}

// True for an entry with an explicit key or an alias as its key. Both yaml_inline_width and
// block_expansion_fits ask this, so such a mapping is neither joined on one line nor expanded into
// a block.
bool flow_entry_keeps_collection_as_written(const YamlMeasureContext& context,
                                            const YamlFlowEntry& entry) {
    return entry.explicit_key ||
           (entry.key != 0 &&
            yaml_node_kind(measured_node(context, entry.key)) == YamlNodeKind::Alias);
}

// A key comes either as a node or, with key_node 0, as a bare span of source. Both must give the
// width of the key as it would stand inside braces.
std::optional<std::uint64_t> flow_key_width(const YamlMeasureContext& context, Span key_span,
                                            std::uint32_t key_node) {
    // No plain scalar starts with an indicator ("{a}# b: c", "|a: c"): such a
    // key is not YAML, and quoted inside braces it would become one.
    const auto* scalar = key_node != 0
                             ? std::get_if<YamlScalar>(&measured_node(context, key_node).payload)
                             : nullptr;
    // A key without a node counts as plain. Quoted, tagged and anchored keys are exempt from the
    // test below because they rightly begin with an indicator, and so are keys that are not
    // scalars.
    const bool plain =
        key_node == 0 ||
        (scalar != nullptr && scalar->style == YamlScalarStyle::Plain &&
         !scalar_extras(*scalar).tag.present() && !scalar_extras(*scalar).anchor.present());
    if (plain && starts_with_indicator(trim_ascii_whitespace(text_of(context, key_span)))) {
        return std::nullopt;
    }
    if (key_node != 0) {
        return inline_width_cached(context, key_node);
    }
    const std::string_view key = trim_ascii_whitespace(text_of(context, key_span));
    // A missing key is written out as the null text, so it takes that width and not 0.
    if (key.empty()) {
        return kNullKeyText.size();
    }
    return plain_safe_in_flow(key) ? yaml_char_count(key) : single_quoted_width(key, true);
}

// Measures one "key: value" pair without braces or a comma: the key a with the value 1 gives 1 + 2
// + 1 = 4. The pair has no width when the value is absent or either side cannot be written inline.
std::optional<std::uint64_t> table_cell_width(const YamlMeasureContext& context, Span key_span,
                                              std::uint32_t key_node, std::uint32_t value_node) {
    if (value_node == 0) {
        return std::nullopt;
    }
    const Width key = flow_key_width(context, key_span, key_node);
    if (!key) {
        return std::nullopt;
    }
    const Width value = inline_width_cached(context, value_node);
    if (!value) {
        return std::nullopt;
    }
    return *key + 2 + *value;
}

// Unlike the other measures this one has an answer in each case. A value planned as inline flow
// gives its rendered width; a flow collection with another plan, or one whose inline width is
// refused, gives the length of its source text; anything else gives 0.
std::uint64_t entry_value_width(const YamlMeasureContext& context, std::uint32_t index) {
    {
        const YamlNode& node = measured_node(context, index);
        if (plan_is_rendered(node.plan, RenderStyle::InlineFlow)) {
            if (const Width width = value_width_cached(context, index)) {
                return *width;
            }
        }
    }
    const YamlNode& node = measured_node(context, index);
    if (const auto* sequence = yaml_flow_sequence_if(node)) {
        return yaml_trimmed_char_count(text_of(context, sequence->text));
    }
    if (const auto* mapping = yaml_flow_mapping_if(node)) {
        return yaml_trimmed_char_count(text_of(context, mapping->text));
    }
    return 0;
}

// A tag that merely repeats the kind of the collection is accepted and adds no width, while a
// different tag makes the collection unacceptable. An anchor counts with the space after it, so &a
// adds 3.
CollectionPropertiesWidth collection_properties_width(std::string_view source_text, Span tag,
                                                      Span anchor, bool is_mapping) {
    if (tag.present() && span_text(source_text, tag) != (is_mapping ? "!!map" : "!!seq")) {
        return CollectionPropertiesWidth{false, 0};
    }
    std::uint64_t width = 0;
    if (anchor.present()) {
        width = count_utf8_chars(span_text(source_text, anchor)) + 1;
    }
    return CollectionPropertiesWidth{true, width};
}

namespace {

// What a character adds to the double-quoted form: escapes of 2, 4 or 6
// characters, or the character itself (0 bytes here means "itself").
std::uint64_t double_quoted_escape_length(char32_t c) {
    switch (c) {
    case 0x00:
    case 0x07:
    case 0x08:
    case '\t':
    case '\n':
    case 0x0B:
    case 0x0C:
    case '\r':
    case 0x1B:
    case '"':
    case '\\':
        return 2;
    case 0xFEFF:
    case 0xFFFE:
    case 0xFFFF:
        return 6;
    default:
        break;
    }
    // The control characters without a short escape, from DEL to U+009F included, are written with
    // two hex digits; those with one were answered by the switch above.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
        return 4;
    }
    return 0;
}

// Covers the same characters as the escape table except the double quote and the backslash, which
// single quotes can hold unescaped. A character added to one list belongs in the other too.
bool needs_double_quotes(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFEFF || c == 0xFFFE || c == 0xFFFF;
}

} // namespace

DoubleQuotedWidth double_quoted_width(std::string_view text) {
    // Both counts start at 2 for the quotes. Bytes and characters part at the first character
    // outside ASCII: for é followed by a double quote the result is 6 bytes but 5 characters.
    DoubleQuotedWidth width{2, 2};
    for (std::size_t at = 0; at < text.size();) {
        const DecodedChar decoded = decode_utf8_char(text, at);
        const std::uint64_t escape = double_quoted_escape_length(decoded.code_point);
        if (escape != 0) {
            width.bytes += escape;
            width.chars += escape;
        } else {
            width.bytes += decoded.length;
            width.chars += 1;
        }
        at += decoded.length;
    }
    return width;
}

// Despite its name this gives the width of whichever quoting is chosen. Double quotes are taken
// when a character cannot stand in single quotes, when they are shorter, or on a tie unless
// prefer_single is set.
std::uint64_t single_quoted_width(std::string_view text, bool prefer_single) {
    std::uint64_t quotes = 0;
    for (std::size_t at = 0; at < text.size();) {
        const DecodedChar decoded = decode_utf8_char(text, at);
        if (needs_double_quotes(decoded.code_point)) {
            return double_quoted_width(text).chars;
        }
        quotes += decoded.code_point == '\'' ? 1 : 0;
        at += decoded.length;
    }
    const DoubleQuotedWidth doubled = double_quoted_width(text);
    // An apostrophe is doubled inside single quotes, hence the extra count. The forms are compared
    // in bytes but the result is in characters: it's takes 7 bytes in single quotes and 6 in
    // double, so 6 is returned, while a"b takes 5 in single and 6 in double.
    const std::uint64_t single_bytes = text.size() + quotes + 2;
    if (doubled.bytes < single_bytes || (doubled.bytes == single_bytes && !prefer_single)) {
        return doubled.chars;
    }
    return count_utf8_chars(text) + quotes + 2;
}

// Reports the indent of the line on which the node begins, not the column of the node: for a flow
// sequence after "  a: " it is 2. The base shifts the column but not the indent length. A source
// without lines yields the base and 0, and a node without a span is taken to be on the first line.
LineIndent node_line_indent(const Source& source, const YamlNode& node, std::uint64_t base) {
    if (source.lines.empty()) {
        return LineIndent{base, 0};
    }
    const std::size_t offset = node.span.present() ? node.span.begin_offset() : 0;
    const LineRecord& line = source.lines[source_line_of(source, offset)];
    const std::string_view content = span_text(source.text, line.content());
    const BomAndIndent indent = skip_bom_and_indent(content);
    return LineIndent{base + indent.content_column, indent.length_without_bom};
}

std::size_t source_line_of(const Source& source, std::size_t offset) {
    // The last line that starts at or before the offset.
    const auto after = std::upper_bound(
        source.lines.begin(), source.lines.end(), offset,
        [](std::size_t value, const LineRecord& line) { return value < line.start; });
    return after == source.lines.begin()
               ? 0
               : static_cast<std::size_t>(after - source.lines.begin()) - 1;
}

// Computed once per node with base 0 and kept in the node, so a caller adds any shift of its own
// to the result.
std::uint64_t source_indent_of(const YamlMeasureContext& context, std::uint32_t index) {
    YamlNode& node = measured_node(context, index);
    if (node.source_indent != YAML_SOURCE_INDENT_CACHE_EMPTY) {
        return node.source_indent;
    }
    const std::uint64_t indent = node_line_indent(*context.source, node, 0).indent;
    store_yaml_source_indent_cache(node.source_indent, indent);
    return indent;
}

namespace {

// Any node that is not a flow collection gives an absent span, which the callers below turn into a
// plain "no".
Span flow_text_span(const YamlNode& node) {
    if (const auto* sequence = yaml_flow_sequence_if(node)) {
        return sequence->text;
    }
    if (const auto* mapping = yaml_flow_mapping_if(node)) {
        return mapping->text;
    }
    return Span{};
}

} // namespace

bool flow_node_spans_lines(const Source& source, const YamlNode& node, bool compact) {
    if (compact || !is_flow_collection_node(node)) {
        return false;
    }
    const Span text = flow_text_span(node);
    if (span_empty(text)) {
        return false;
    }
    // The end offset lies one past the last character, so 1 is taken off to find the line of the
    // closing bracket and not that of whatever follows. The empty span was ruled out above because
    // this step would go before its start.
    return source_line_of(source, text.begin_offset()) !=
           source_line_of(source, text.end_offset() - 1);
}

bool flow_text_has_tab(const Source& source, const YamlNode& node) {
    const Span text = flow_text_span(node);
    if (span_empty(text)) {
        return false;
    }
    return span_text(source.text, text).find('\t') != std::string_view::npos;
}

// Tells whether a flow collection can be written as a block at the given indent. Parts that cannot
// be written inline refuse it, and so does a nested flow collection that is too wide and cannot be
// expanded in turn. A scalar that is too long does not, as expanding further would not shorten it.
bool block_expansion_fits(const YamlMeasureContext& context, std::uint32_t index,
                          std::uint64_t indent, std::uint64_t line_width,
                          std::uint64_t indent_width) {
    const YamlNode& node = measured_node(context, index);
    if (!is_flow_collection_node(node) || yaml_node_protected(context, index) ||
        flow_text_has_tab(*context.source, node)) {
        return false;
    }
    const std::string_view source = source_text(context);
    if (const auto* mapping = yaml_flow_mapping_if(node)) {
        // An empty collection has no block form, and comments, an anchor or a foreign tag would
        // have no place in the expanded lines. The sequence below is held to the same conditions.
        if (!mapping->braces || mapping->has_trivia || mapping->entries.empty() ||
            (mapping->tag.present() && span_text(source, mapping->tag) != "!!map") ||
            mapping->anchor.present() || mapping->trailing_comment.present()) {
            return false;
        }
        const std::vector<YamlFlowEntry>& entries = mapping->entries;
        // The keys are checked in a pass of their own, so a mapping that must stay as written is
        // refused before anything in it is measured.
        for (const YamlFlowEntry& entry : entries) {
            if (flow_entry_keeps_collection_as_written(context, entry)) {
                return false;
            }
        }
        for (const YamlFlowEntry& entry : entries) {
            const Width key = inline_width_cached(context, entry.key);
            if (!key) {
                return false;
            }
            if (entry.value == 0) {
                continue;
            }
            const Width value = inline_width_cached(context, entry.value);
            if (!value) {
                return false;
            }
            // The 2 is for the colon and space. At indent 4 with a key of 3 and a value of 80, the
            // line would take 89; with a line width of 80 the value must then itself expand, one
            // indent step deeper.
            if (is_flow_collection_node(measured_node(context, entry.value)) &&
                indent + *key + *value + 2 > line_width &&
                !block_expansion_fits(context, entry.value, indent + indent_width, line_width,
                                      indent_width)) {
                return false;
            }
        }
        return true;
    }
    const auto& sequence = yaml_flow_sequence(node);
    if (sequence.has_trivia || sequence.items.empty() ||
        (sequence.tag.present() && span_text(source, sequence.tag) != "!!seq") ||
        sequence.anchor.present() || sequence.trailing_comment.present()) {
        return false;
    }
    const std::vector<std::uint32_t>& items = sequence.items;
    for (const std::uint32_t item : items) {
        const Width width = inline_width_cached(context, item);
        if (!width) {
            return false;
        }
        const YamlNode& item_node = measured_node(context, item);
        const YamlNodeKind kind = yaml_node_kind(item_node);
        // A pair written without braces is copied as its text; after "- " it
        // would read back as a block mapping, which the next run lays out
        // anew. Such a sequence is not expanded.
        if (const auto* pair = yaml_flow_mapping_if(item_node); pair != nullptr && !pair->braces) {
            return false;
        }
        // The 2 is for the dash and space, and a line that is exactly full still fits: indent 2
        // with an item of 76 makes 80.
        if (indent + *width + 2 <= line_width) {
            continue;
        }
        // A mapping starts on the item line itself, so its keys stand 2 columns in, right after
        // the dash and space, whatever the indent width. A nested sequence is tried a full indent
        // step deeper instead.
        if (kind == YamlNodeKind::FlowMapping &&
            !block_expansion_fits(context, item, indent + 2, line_width, indent_width)) {
            return false;
        }
        if (kind == YamlNodeKind::FlowSequence &&
            !block_expansion_fits(context, item, indent + indent_width, line_width, indent_width)) {
            return false;
        }
    }
    return true;
}

} // namespace tovrin

/*
 * Node states are indices into the document's shared state list, so laying new settings over a
 * region means interning merged states and pointing the nodes at them. Re-planning runs in a fixed
 * order: node states first, then the nested Markdown, which reads those states, then the render
 * plans. Document markers are folded one at a time into a record list, with a single pending start
 * marker carried between calls. Empty documents get a node of their own, so building the records
 * can grow the node list.
 */
#include "core/yaml/plan/region_states.h"

#include "core/internal_error.h"
#include "core/yaml/plan/render_plan.h"
#include "core/yaml/read/block_parser.h"
#include "core/yaml/read/invalid_yaml.h"
#include "core/yaml/read/lex.h"

#include <span>
#include <utility>
#include <variant>

namespace tovrin {
namespace {

// The Markdown host byte of a nested re-plan: planning while parsing, or not.
std::uint8_t nested_host_byte(const YamlPlanContext& context) {
    return context.plan_while_parsing ? 1 : 2;
}

// The reference points into the state list, so it must not be used after a call that may grow that
// list.
const DirectiveState& state_of(const YamlPlanContext& context, std::uint32_t index) {
    internal_check(index < context.document.states.size(), "directive state index out of range");
    return context.document.states[index];
}

// An empty node over the text between a pending start marker and the marker
// at `at`: from the pending marker's end, or from `at` when that is earlier.
std::uint32_t empty_document_root(YamlPlanContext& context, Span pending_start, std::uint64_t at) {
    const std::uint64_t start = std::min<std::uint64_t>(pending_start.end_offset(), at);
    return push_empty_node(context, start, at);
}

} // namespace

// Settings such as table or compact are not looked at: a state that holds only those leaves the
// nested documents with the plans they have.
bool state_reaches_nested_markdown(const DirectiveState& state) {
    return state.wrap.has_value() || state.markdown != TriState::Unset ||
           state.table_widths != TriState::Unset || state.canonical != TriState::Unset ||
           state.footnotes != TriState::Unset || !state.delimiters.empty();
}

void refresh_yaml_directive_states(YamlPlanContext& context, const DirectiveState& overrides) {
    std::vector<std::uint32_t> refreshed;
    refreshed.reserve(context.model.nodes.size());
    // The refreshed state depends on the old one alone: each is worked out once.
    constexpr std::uint32_t kNotRefreshed = UINT32_MAX;
    // Indexed by old state number and sized before any state is interned. With 500 nodes sharing 3
    // states, the overlay runs at most 3 times.
    std::vector<std::uint32_t> refreshed_of(context.document.states.size(), kNotRefreshed);
    for (const YamlNode& node : context.model.nodes) {
        const DirectiveState& old_state = state_of(context, node.state);
        std::uint32_t& known = refreshed_of[node.state];
        if (known == kNotRefreshed) {
            // The overlay works on a copy, because other nodes, or the document's blocks, may
            // still refer to the old state.
            DirectiveState state = clone_directive_state(old_state);
            overlay_directive_state_dedup(state, overrides);
            known = intern_document_state(context.document, std::move(state));
        }
        refreshed.push_back(known);
    }
    for (std::size_t i = 0; i < refreshed.size(); ++i) {
        context.model.nodes[i].state = refreshed[i];
    }
}

// Expects node states that already include the overrides, since delimiters and options are taken
// from each node's state. After an error, documents earlier in the order stay re-planned and later
// ones keep their former plans.
std::optional<Diagnostic> apply_yaml_directive_states(YamlPlanContext& context,
                                                      const DirectiveState& overrides) {
    struct NestedMarkdown {
        std::uint32_t document = 0;
        std::uint32_t state = 0;
    };
    std::vector<NestedMarkdown> nested;
    for (const YamlNode& node : context.model.nodes) {
        const auto* scalar = std::get_if<YamlScalar>(&node.payload);
        if (scalar != nullptr && scalar_extras(*scalar).nested_document &&
            scalar_extras(*scalar).header) {
            nested.push_back(NestedMarkdown{*scalar_extras(*scalar).nested_document, node.state});
        }
    }
    for (const NestedMarkdown& item : nested) {
        const DirectiveState& state = state_of(context, item.state);
        // Each nested document gets its own Config copy, so the delimiter pairs of one scalar do
        // not reach the next or the caller's Config.
        Config config = clone_config(*context.config);
        config.template_delimiters = state.delimiters;
        const FormatOptions options = markdown_options_for_state(context.options, state);
        internal_check(item.document < context.document.children.size(),
                       "nested document index out of range");
        if (auto error = yaml_markdown_formatter(context).replan(
                *context.source, context.document.children[item.document], overrides, options,
                config, nested_host_byte(context))) {
            return error;
        }
    }
    return std::nullopt;
}

// The markers "---", "---", "...", "..." give three records: the first "---" with an empty root,
// closed by the second; the second "---" ended by the first "..."; and the last "..." alone,
// because the record before it already has an end marker.
void record_document_marker(YamlPlanContext& context, std::vector<YamlDocumentRecord>& records,
                            Span& pending_start, Span marker) {
    const DocumentMarker kind = document_marker_line(source_span_text(marker, *context.source));
    if (kind.kind == DocumentMarkerKind::NotMarker) {
        return;
    }
    const std::uint64_t at = marker.begin_offset();
    if (!kind.is_end_marker) {
        if (pending_start.present()) {
            const std::uint32_t root = empty_document_root(context, pending_start, at);
            records.push_back(YamlDocumentRecord{pending_start, Span{}, root});
        }
        pending_start = marker;
        return;
    }
    // The exchange clears the pending marker, so one "---" never starts two documents.
    const Span start = std::exchange(pending_start, Span{});
    if (start.present()) {
        const std::uint32_t root = empty_document_root(context, start, at);
        records.push_back(YamlDocumentRecord{start, marker, root});
        return;
    }
    // A "..." ends the last document when it is still open; a second one
    // ends no earlier document.
    if (!records.empty() && !records.back().end_marker.present()) {
        records.back().end_marker = marker;
        return;
    }
    // With no document left to close, the marker makes an empty one at its own offset, without a
    // start marker.
    const std::uint32_t root = push_empty_node(context, at, at);
    records.push_back(YamlDocumentRecord{Span{}, marker, root});
}

void finish_document_records(YamlPlanContext& context) {
    const std::vector<YamlDocumentRecord> parsed = std::move(context.model.documents);
    context.model.documents.clear();
    std::vector<YamlDocumentRecord> records;
    Span pending_start;
    const auto take_markers = [&](const std::vector<YamlTriviaSpan>& trivia) {
        for (const YamlTriviaSpan& item : trivia) {
            if (item.kind == YamlTriviaKind::DocumentMarker) {
                record_document_marker(context, records, pending_start, item.span);
            }
        }
    };
    for (const YamlDocumentRecord& record : parsed) {
        // Roots are one-based node indices; 0 means the record has no root, so there is no leading
        // trivia to search and it passes through unchanged.
        if (record.root == 0) {
            records.push_back(record);
            continue;
        }
        // A copy: empty roots appended meanwhile may move the node list.
        internal_check(record.root <= context.model.nodes.size(), "document root out of range");
        const std::span<const YamlTriviaSpan> stored =
            yaml_trivia(context.model, context.model.nodes[record.root - 1].leading_trivia);
        const std::vector<YamlTriviaSpan> leading(stored.begin(), stored.end());
        // Markers must be taken before this root's record is added. Between roots A and B, a "..."
        // then closes A's record, still the last one, and the "---" after it stays pending to
        // become B's start.
        take_markers(leading);
        records.push_back(YamlDocumentRecord{std::exchange(pending_start, Span{}),
                                             record.end_marker, record.root});
    }
    const std::vector<YamlTriviaSpan> trailing = context.model.trailing_trivia;
    take_markers(trailing);
    // A "---" with no content after it still opens a document, whose empty root sits right at the
    // marker's end.
    if (pending_start.present()) {
        const std::uint64_t end = pending_start.end_offset();
        const std::uint32_t root = push_empty_node(context, end, end);
        records.push_back(YamlDocumentRecord{pending_start, Span{}, root});
    }
    context.model.documents = std::move(records);
    // Judged last, when the model already holds the finished records and their empty roots.
    context.model.written_as_read =
        yaml_model_is_invalid(*context.source, context.model, context.check_aliases);
}

std::optional<Diagnostic> replan_yaml_document(const Source& host_source, Document& document,
                                               const DirectiveState& state,
                                               const FormatOptions& options, const Config& config,
                                               bool plan, const YamlMarkdownFormatter* markdown) {
    // The caller's document is swapped for an empty one over the same range while its contents are
    // worked on; every return below puts the contents back, also after an error.
    Document taken =
        std::exchange(document, new_document(DocumentKind::Yaml, document.start, document.end));
    refresh_directive_states(taken, clone_directive_state(state));
    if (!taken.yaml) {
        document = std::move(taken);
        return std::nullopt;
    }
    // The Document's own text, when it has one, is what its ranges point into.
    std::optional<Source> own_source = std::move(taken.source);
    // Moving from an optional leaves it engaged with a moved-from value; the reset makes it truly
    // empty.
    taken.source.reset();
    // This refers to the local own source or to the host's, so the own source goes back into the
    // document only after the last use of the context.
    const Source& text = own_source ? *own_source : host_source;
    YamlPlanContext context =
        yaml_plan_context_for_document(std::move(taken), text, config, options, plan, markdown);
    refresh_yaml_directive_states(context, state);
    std::optional<Diagnostic> error;
    if (state_reaches_nested_markdown(state)) {
        error = apply_yaml_directive_states(context, state);
    }
    if (plan && !error) {
        // A full pass drops the cached widths and chooses every node's plan again, since both may
        // depend on the new options.
        plan_yaml_document(context, true);
    }
    document = std::move(context.document);
    document.yaml = std::move(context.model);
    document.source = std::move(own_source);
    return error;
}

} // namespace tovrin

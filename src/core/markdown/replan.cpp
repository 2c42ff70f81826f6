/*
 * Walks the blocks of a Markdown document and plans again the child documents they carry, so that
 * a setting in force reaches content already built. Markdown children come back through the same
 * walk, while YAML children go to the YAML formatter. Options and template pairs are derived from
 * block states, so a document's states must hold the setting before its blocks are walked.
 */
#include "core/markdown/replan.h"

#include "core/directives/scope_options.h"
#include "core/internal_error.h"
#include "core/markdown/yaml_child.h"
#include "core/yaml/plan/region_states.h"

#include <utility>

namespace tovrin {
namespace {

// The kinds whose child document the Markdown parser built.
bool carries_markdown_child(const BlockKind& kind) {
    // Fenced code can exist without a child, so its flag is asked first; a block refused here
    // never has its child index read.
    switch (kind.variant) {
    case BlockVariant::FencedCode:
        return kind.fields().has_child;
    case BlockVariant::FrontMatter:
    case BlockVariant::FencedDiv:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<Diagnostic> replan_markdown_blocks(const Source& source, Document& document,
                                                 const DirectiveState& override_state,
                                                 const FormatOptions& options, const Config& config,
                                                 MarkdownHostByte host_byte) {
    for (const MarkdownBlock& block : document.blocks) {
        if (!carries_markdown_child(block.kind)) {
            continue;
        }
        internal_check(block.state < document.states.size(), "block state index out of range");
        const DirectiveState& state = document.states[block.state];
        // Both values are derived anew from the caller's config and options for each block, so the
        // template pairs of one block's state do not leak into its siblings.
        const Config child_config = child_format_options(config, state.delimiters);
        const FormatOptions child_options = markdown_options_for_state(options, state);
        if (auto error =
                replan_child_document(source, document, block.kind.fields().child, override_state,
                                      child_options, child_config, host_byte)) {
            return error;
        }
    }
    return std::nullopt;
}

std::optional<Diagnostic> replan_child_document(const Source& source, Document& document,
                                                std::size_t child_index,
                                                const DirectiveState& override_state,
                                                const FormatOptions& options, const Config& config,
                                                MarkdownHostByte host_byte) {
    internal_check(child_index < document.children.size(), "child document index out of range");
    Document& child = document.children[child_index];
    switch (child.kind) {
    case DocumentKind::Markdown:
        return replan_markdown_document(source, child, override_state, options, config, host_byte);
    case DocumentKind::Yaml:
        // The YAML formatter planned the child while parsing it; a parse that
        // does not plan (host bytes 2 and 3) only refreshes the states.
        return replan_yaml_document(source, child, override_state, options, config,
                                    host_byte == 0 || host_byte == 1, markdown_for_yaml());
    default:
        return std::nullopt;
    }
}

std::optional<Diagnostic> replan_markdown_document(const Source& host_source, Document& child,
                                                   const DirectiveState& override_state,
                                                   const FormatOptions& options,
                                                   const Config& config,
                                                   MarkdownHostByte host_byte) {
    // The child's own text, when it has one, is what its ranges point into;
    // it is held outside the document so that the document can change freely.
    std::optional<Source> own_source = std::move(child.source);
    // Moving out of an optional leaves it engaged with a moved-from value; only the reset makes it
    // empty.
    child.source.reset();
    // May refer into own_source, which therefore has to stay in place until the walk is over.
    const Source& source = own_source ? *own_source : host_source;
    // Must come before the walk, which derives each block's options from these states. A clone is
    // handed over because override_state is needed again for the nested children.
    refresh_directive_states(child, clone_directive_state(override_state));
    std::optional<Diagnostic> error =
        replan_markdown_blocks(source, child, override_state, options, config, host_byte);
    // Reached on failure too, because the error is held until the text is back; otherwise the
    // child's ranges would be left without the text they point into.
    child.source = std::move(own_source);
    return error;
}

} // namespace tovrin

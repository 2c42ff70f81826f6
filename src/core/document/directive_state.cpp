/*
 * Combines directive states, compares them and stores them in a table, so that equal states share
 * one index. The two overlays treat scalar settings alike and differ in how they add delimiter
 * pairs. Interning into a document narrows the table to candidates by hash and then compares them
 * in full, so the hash must not depend on anything that equality ignores. A refresh takes each
 * block's state through copy, overlay and interning.
 */
#include "core/document/directive_state.h"

#include "core/document/document.h"
#include "core/internal_error.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace tovrin {
namespace {

// An unset source leaves the target alone, while an explicit No still replaces a Yes.
void overlay_tri_state(TriState& target, TriState source) {
    if (source != TriState::Unset) {
        target = source;
    }
}

void overlay_scalar_settings(DirectiveState& target, const DirectiveState& source) {
    overlay_tri_state(target.skip, source.skip);
    overlay_tri_state(target.markdown, source.markdown);
    overlay_tri_state(target.compact, source.compact);
    overlay_tri_state(target.table_widths, source.table_widths);
    overlay_tri_state(target.canonical, source.canonical);
    overlay_tri_state(target.footnotes, source.footnotes);
    overlay_tri_state(target.table, source.table);
    if (source.wrap) {
        target.wrap = source.wrap;
    }
}

} // namespace

DirectiveState initial_directive_state() {
    DirectiveState state;
    state.skip = TriState::No;
    state.markdown = TriState::No;
    return state;
}

// The source is taken by value so that its strings can be moved out. Repeated pairs are kept: [A]
// overlaid with [A, B] gives [A, A, B].
void overlay_directive_state(DirectiveState& target, DirectiveState source) {
    overlay_scalar_settings(target, source);
    for (DelimiterPair& pair : source.delimiters) {
        target.delimiters.push_back(std::move(pair));
    }
    if (source.formatter) {
        target.formatter = std::move(source.formatter);
    }
}

void overlay_directive_state_dedup(DirectiveState& target, const DirectiveState& source) {
    overlay_scalar_settings(target, source);
    for (const DelimiterPair& pair : source.delimiters) {
        // The search also sees pairs appended earlier in this loop, so [A] overlaid with [B, B]
        // gives [A, B].
        if (std::find(target.delimiters.begin(), target.delimiters.end(), pair) ==
            target.delimiters.end()) {
            target.delimiters.push_back(pair);
        }
    }
    if (source.formatter) {
        target.formatter = source.formatter;
    }
}

// Order counts: the same pairs added in another order make a different state.
bool delimiter_pairs_equal(const std::vector<DelimiterPair>& a,
                           const std::vector<DelimiterPair>& b) {
    return a == b;
}

bool directive_state_equal(const DirectiveState& a, const DirectiveState& b) {
    // std::optional<WrapMode> compares through the wrap mode's own equality,
    // which ignores the width of the kinds that carry none.
    return a.skip == b.skip && a.markdown == b.markdown && a.compact == b.compact &&
           a.table_widths == b.table_widths && a.canonical == b.canonical &&
           a.footnotes == b.footnotes && a.table == b.table && a.wrap == b.wrap &&
           delimiter_pairs_equal(a.delimiters, b.delimiters) && a.formatter == b.formatter;
}

DirectiveState clone_directive_state(const DirectiveState& state) {
    return state;
}

std::uint32_t intern_directive_state(std::vector<DirectiveState>& states, DirectiveState state) {
    for (std::size_t index = 0; index < states.size(); ++index) {
        if (directive_state_equal(states[index], state)) {
            return static_cast<std::uint32_t>(index);
        }
    }
    // Checked before the append: a table of UINT32_MAX entries may take one more, whose index is
    // then UINT32_MAX itself.
    internal_check(states.size() <= UINT32_MAX, "directive state count exceeded u32::MAX");
    states.push_back(std::move(state));
    return static_cast<std::uint32_t>(states.size() - 1);
}

namespace {

// Shifting the running hash into each step makes the result depend on the order of the values, not
// just on which values occur.
void mix_hash(std::uint64_t& hash, std::uint64_t value) {
    hash ^= value + 0x9E3779B97F4A7C15ULL + (hash << 6) + (hash >> 2);
}

void mix_text(std::uint64_t& hash, const std::string& text) {
    mix_hash(hash, std::hash<std::string>{}(text));
}

} // namespace

// Different states may share a hash, so a match still needs directive_state_equal. std::hash is
// only consistent within one run of the program, so the result must not be stored beyond it.
std::uint64_t directive_state_hash(const DirectiveState& state) {
    std::uint64_t hash = 0;
    for (const TriState value : {state.skip, state.markdown, state.compact, state.table_widths,
                                 state.canonical, state.footnotes, state.table}) {
        mix_hash(hash, static_cast<std::uint64_t>(value));
    }
    // Widths count only where the wrap mode's equality compares them.
    if (state.wrap) {
        const WrapMode& wrap = *state.wrap;
        const bool column = wrap.kind == WrapKind::Column || wrap.kind == WrapKind::SentenceColumn;
        mix_hash(hash, 1 + static_cast<std::uint64_t>(wrap.kind));
        mix_hash(hash, column ? wrap.width : 0);
    }
    for (const DelimiterPair& pair : state.delimiters) {
        mix_text(hash, pair.open);
        mix_text(hash, pair.close);
    }
    if (state.formatter) {
        mix_text(hash, *state.formatter);
    }
    return hash;
}

std::uint32_t intern_document_state(Document& document, DirectiveState state) {
    std::vector<DirectiveState>& states = document.states;
    DirectiveStateIndex& index = document.state_index;
    // Entries past a cut-back table stay in by_hash; the checks below pass
    // over them.
    index.indexed = std::min(index.indexed, states.size());
    // Takes in states pushed straight onto the table, such as the initial one of a new document,
    // and hashes only those not yet counted as indexed.
    for (; index.indexed < states.size(); ++index.indexed) {
        index.by_hash.emplace(directive_state_hash(states[index.indexed]),
                              static_cast<std::uint32_t>(index.indexed));
    }
    // Computed before the state is moved into the table, because the new index entry needs it
    // afterwards.
    const std::uint64_t hash = directive_state_hash(state);
    // The lowest equal index is the one a scan from the start would find.
    std::optional<std::uint32_t> found;
    const auto [first, last] = index.by_hash.equal_range(hash);
    for (auto entry = first; entry != last; ++entry) {
        const std::uint32_t candidate = entry->second;
        // The bounds test must come first, since a leftover entry may name a position past the end
        // of the table.
        if (candidate < states.size() && (!found || candidate < *found) &&
            directive_state_equal(states[candidate], state)) {
            found = candidate;
        }
    }
    if (found) {
        return *found;
    }
    internal_check(states.size() <= UINT32_MAX, "directive state count exceeded u32::MAX");
    states.push_back(std::move(state));
    const auto added = static_cast<std::uint32_t>(states.size() - 1);
    index.by_hash.emplace(hash, added);
    // Counts the new state as indexed, or the next call would enter it a second time.
    index.indexed = states.size();
    return added;
}

// Only the document's own blocks change, not those of its children. Repeating the same override
// changes nothing, because pairs already present are not added again.
void refresh_directive_states(Document& document, DirectiveState override_state) {
    std::vector<std::uint32_t> refreshed;
    refreshed.reserve(document.blocks.size());
    for (const MarkdownBlock& block : document.blocks) {
        internal_check(block.state < document.states.size(),
                       "block directive state index out of range");
        // Works on a copy, since other blocks may name the same table entry.
        DirectiveState state = clone_directive_state(document.states[block.state]);
        overlay_directive_state_dedup(state, override_state);
        refreshed.push_back(intern_document_state(document, std::move(state)));
    }
    for (std::size_t index = 0; index < refreshed.size(); ++index) {
        document.blocks[index].state = refreshed[index];
    }
}

} // namespace tovrin

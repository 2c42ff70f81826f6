// Directive states: the settings fmt: directives override for one part of a
// document, interned per document and referred to by a 32-bit index.
#pragma once

#include "core/options.h"
#include "core/wrap_mode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tovrin {

struct Document;

// One byte: 0 no, 1 yes, 2 unset (inherit from around).
enum class TriState : std::uint8_t {
    No = 0,
    Yes = 1,
    Unset = 2,
};

inline TriState tri_state_of(bool value) {
    return value ? TriState::Yes : TriState::No;
}

struct DirectiveState {
    std::optional<WrapMode> wrap;
    std::vector<DelimiterPair> delimiters;   // in the order added
    std::optional<std::string> formatter;    // embedded formatter for the target
    TriState skip = TriState::Unset;         // written as read
    TriState markdown = TriState::Unset;     // formatted as Markdown
    TriState compact = TriState::Unset;      // compact YAML collections
    TriState table_widths = TriState::Unset; // No fit, Yes preserve
    TriState canonical = TriState::Unset;
    TriState footnotes = TriState::Unset; // Yes format footnote text, No preserve it
    TriState table = TriState::Unset;     // No table, Yes compact table
};

// The state every document starts with at index 0: skip and markdown no,
// everything else unset.
DirectiveState initial_directive_state();

// Lays source over target: set tri-states, a wrap mode and a formatter name
// replace the target's; all delimiter pairs are appended.
void overlay_directive_state(DirectiveState& target, DirectiveState source);
// The same, appending only pairs the target does not hold yet.
void overlay_directive_state_dedup(DirectiveState& target, const DirectiveState& source);

bool delimiter_pairs_equal(const std::vector<DelimiterPair>& a,
                           const std::vector<DelimiterPair>& b);
bool directive_state_equal(const DirectiveState& a, const DirectiveState& b);
DirectiveState clone_directive_state(const DirectiveState& state);

// The index of an equal state in the table, appending the state when none is.
std::uint32_t intern_directive_state(std::vector<DirectiveState>& states, DirectiveState state);

// A hash of exactly what directive_state_equal compares.
std::uint64_t directive_state_hash(const DirectiveState& state);

// Finds the states of a table by hash, so that interning costs the same
// however many states a document holds (a file can hold a distinct state per
// directive). It indexes the table's entries as they appear; a table cut back
// to an earlier length leaves entries behind that lookups check and pass over.
struct DirectiveStateIndex {
    std::unordered_multimap<std::uint64_t, std::uint32_t> by_hash;
    std::size_t indexed = 0; // entries of the table taken into by_hash
};

// The same as interning into the document's table, through its index.
std::uint32_t intern_document_state(Document& document, DirectiveState state);

// Gives every block of the document its old state with the override laid over
// it. Old states stay in the table so that indexes held elsewhere stay valid.
void refresh_directive_states(Document& document, DirectiveState override_state);

} // namespace tovrin

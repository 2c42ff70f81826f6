// One parsed fmt: directive, and the outcome of reading a comment that may
// hold one.
#pragma once

#include "core/directives/tokens.h"
#include "core/document/directive_state.h"

#include <cstdint>
#include <string>

namespace tovrin {

enum class DirectiveKind : std::uint8_t {
    Skip,
    SkipFile,
    Off,
    On,
    Markdown,           // `state` and `scope`
    TemplateDelimiters, // `pair` and `scope`
    Formatter,          // `name`
    Compact,            // `value` and `scope`
    Table,              // `value`: a compact table
};

// A flat record: each kind reads only the fields named beside it above.
struct Directive {
    DirectiveKind kind = DirectiveKind::Skip;
    DirectiveState state;
    DirectiveScope scope = DirectiveScope::Next;
    DelimiterPair pair;
    std::string name;
    bool value = false;
};

inline Directive directive_of(DirectiveKind kind) {
    Directive directive;
    directive.kind = kind;
    return directive;
}

// What reading a comment gives: no directive (an ordinary comment), a
// directive, or the error message the user sees.
struct DirectiveRead {
    enum class Outcome : std::uint8_t { NoDirective, Found, Error };

    Outcome outcome = Outcome::NoDirective;
    Directive directive; // when Found
    std::string error;   // when Error
};

} // namespace tovrin

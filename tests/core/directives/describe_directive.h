// One-line descriptions of directives, so that tables of directive cases can
// state the expected result as a short string and a failure shows every field.
#pragma once

#include "core/directives/directive.h"

#include <optional>
#include <string>

namespace tovrin {

// Returns the spelling used after "scope=" in a directive, so an expected string can be compared
// with its input by eye.
inline std::string describe_scope(DirectiveScope scope) {
    switch (scope) {
    case DirectiveScope::Next:
        return "next";
    case DirectiveScope::FromHere:
        return "from-here";
    case DirectiveScope::File:
        return "file";
    }
    // Reached only by a value outside the enumerators. With no default label, a compiler can warn
    // when a new enumerator has no case.
    return "scope?";
}

// The width is printed only for the two kinds that use it: a column of 72 gives "72", sentences
// with a column of 60 give "sentence:60".
inline std::string describe_wrap(const WrapMode& wrap) {
    switch (wrap.kind) {
    case WrapKind::None:
        return "none";
    case WrapKind::Paragraph:
        return "paragraph";
    case WrapKind::Sentence:
        return "sentence";
    case WrapKind::Column:
        return std::to_string(wrap.width);
    case WrapKind::SentenceColumn:
        return "sentence:" + std::to_string(wrap.width);
    }
    return "wrap?";
}

// Unset adds nothing, so a test can tell an option that was switched off ("canonical=0") from one
// that was never given.
inline void describe_tri_state(std::string& out, const char* name, TriState value) {
    if (value != TriState::Unset) {
        out += std::string(" ") + name + "=" + (value == TriState::Yes ? "1" : "0");
    }
}

// Only the fields that are set, in the record's order.
inline std::string describe_state(const DirectiveState& state) {
    // Each part brings its own leading space, so the result is either empty or can be appended
    // straight to a scope name.
    std::string out;
    if (state.wrap) {
        out += " wrap=" + describe_wrap(*state.wrap);
    }
    // Pairs keep their order and repeats, which shows that they accumulate instead of replacing
    // each other.
    for (const DelimiterPair& pair : state.delimiters) {
        out += " pair=" + pair.open + "|" + pair.close;
    }
    if (state.formatter) {
        out += " formatter=" + *state.formatter;
    }
    describe_tri_state(out, "skip", state.skip);
    describe_tri_state(out, "markdown", state.markdown);
    describe_tri_state(out, "compact", state.compact);
    describe_tri_state(out, "table-widths", state.table_widths);
    describe_tri_state(out, "canonical", state.canonical);
    describe_tri_state(out, "footnotes", state.footnotes);
    describe_tri_state(out, "table", state.table);
    return out;
}

// Prints only the fields that matter for the kind. The state appears for Markdown alone, and skip,
// off, on, formatter and table directives show no scope.
inline std::string describe_directive(const Directive& directive) {
    switch (directive.kind) {
    case DirectiveKind::Skip:
        return "skip";
    case DirectiveKind::SkipFile:
        return "skip file";
    case DirectiveKind::Off:
        return "off";
    case DirectiveKind::On:
        return "on";
    case DirectiveKind::Markdown:
        return "markdown " + describe_scope(directive.scope) + describe_state(directive.state);
    case DirectiveKind::TemplateDelimiters:
        return "delimiters " + directive.pair.open + "|" + directive.pair.close + " " +
               describe_scope(directive.scope);
    case DirectiveKind::Formatter:
        return "formatter [" + directive.name + "]";
    case DirectiveKind::Compact:
        return std::string("compact ") + (directive.value ? "true " : "false ") +
               describe_scope(directive.scope);
    case DirectiveKind::Table:
        // For a table directive the value tells whether compact was asked for as well.
        return directive.value ? "compact table" : "table";
    }
    return "kind?";
}

// The directive is read only when one was found and the error text only on an error.
inline std::string describe_read(const DirectiveRead& read) {
    switch (read.outcome) {
    case DirectiveRead::Outcome::NoDirective:
        return "none";
    case DirectiveRead::Outcome::Found:
        return describe_directive(read.directive);
    case DirectiveRead::Outcome::Error:
        return "error: " + read.error;
    }
    return "outcome?";
}

// Uses the same "none" as describe_read, so expected strings can serve both.
inline std::string describe_peek(const std::optional<Directive>& directive) {
    return directive ? describe_directive(*directive) : "none";
}

} // namespace tovrin

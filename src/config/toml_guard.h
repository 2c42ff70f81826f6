// A lexical check of a configuration text before the TOML library reads it.
// toml++ 3.3, as packaged, misbehaves on some input that TOML forbids anyway:
// it recurses once per level of nesting, classifies characters outside ASCII
// with a function that has undefined behaviour for many of them, and accepts
// bare keys, hexadecimal floats and key characters that TOML 1.1 does not
// have. The guard follows the text the way the library reads it (keys,
// values, strings, comments, arrays and inline tables) and refuses these
// faults with a position, so that the library only ever sees text it can
// take. One valid construct also reaches the faulty classification: the
// first character after a line-ending backslash in a multi-line basic
// string; there the guard writes a character outside ASCII as the
// equivalent \u or \U escape.
#pragma once

#include "core/expected.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// Keys and values nested deeper than this are refused: a table header, a
// dotted key, an array or an inline table each add levels. Real
// configuration files stay far below it. The count is of what the text
// writes; a header whose path runs through arrays of tables adds one level
// the text does not show for each, so no tree gets deeper than about twice
// the bound, far from what the library's recursion can take.
inline constexpr std::size_t kTomlMaxNesting = 64;

// A place in a TOML text as the TOML library counts it: one-based line, and
// one-based column in characters. A UTF-8 byte-order mark at the start takes
// no column.
struct TomlPosition {
    std::uint64_t line = 1;
    std::uint64_t column = 1;

    friend bool operator==(const TomlPosition&, const TomlPosition&) = default;
};

// Why the guard refuses a text, and where.
struct TomlRefusal {
    std::string description;
    TomlPosition position;

    friend bool operator==(const TomlRefusal&, const TomlRefusal&) = default;
};

// One character of the original text written as an escape sequence in the
// text the library reads: the escape starts at `position` and is `extra`
// characters longer than the character it stands for.
struct TomlRewrite {
    TomlPosition position;
    std::uint64_t extra = 0;
};

// The text to hand to the library: the original text, or an equivalent one
// with rewritten characters.
struct GuardedToml {
    std::string text;
    std::vector<TomlRewrite> rewrites; // in text order
};

// Checks a configuration text. Runs in time linear in the text and never
// recurses deeper than kTomlMaxNesting levels. Faults that are not its own
// are left to the library, which reports them at or before the place where
// the guard stopped looking.
Expected<GuardedToml, TomlRefusal> guard_toml_text(std::string_view text);

// The place in the original text of a place the library reports in the
// guarded text.
TomlPosition original_toml_position(const GuardedToml& guarded, TomlPosition position);

} // namespace tovrin

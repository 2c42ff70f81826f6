// Glob patterns of the gitignore format, compiled once and matched against
// relative paths with "/" separators: "*" and "?" stay within one path
// component, "**" spans components where it stands as a whole component, and
// character classes, ranges, POSIX classes such as "[:alpha:]" (ASCII only)
// and backslash escapes work as in Git's wildmatch.
#pragma once

#include "core/expected.h"

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

enum class GlobTokenKind {
    Literal,        // one byte, as written or escaped
    AnyChar,        // "?": one character other than "/"
    Star,           // "*": any run of characters without "/"
    Class,          // "[...]": one character other than "/" in (or not in) the class
    AnyDirectories, // "**/" at the start or "/**/" inside: "" or any path ending in "/"
    AnyRest,        // "**" as the last component: anything at all
};

// An inclusive range of characters of a class; a single member is a range of
// one. Characters are Unicode scalar values; a byte that does not start valid
// UTF-8 stands for itself as kInvalidByteBase plus its value.
struct GlobClassRange {
    char32_t first = 0;
    char32_t last = 0;
};

inline constexpr char32_t kInvalidByteBase = 0x110000;

struct GlobToken {
    GlobTokenKind kind = GlobTokenKind::Literal;
    char byte = 0;                       // Literal
    bool negated = false;                // Class: "[!...]" or "[^...]"
    std::vector<GlobClassRange> members; // Class
    std::bitset<128> ascii_members;      // Class: the ASCII characters of its POSIX classes
};

struct Glob {
    std::vector<GlobToken> tokens;
    // A POSIX class of an unknown name ("[[:foo:]]") makes the whole
    // pattern match nothing, as in Git.
    bool matches_nothing = false;
};

// Compiles a glob. Fails on a class without its closing "]" and on a
// backslash at the very end, with a short description.
Expected<Glob, std::string> compile_glob(std::string_view text);

// Whether the glob matches the whole path.
bool glob_matches(const Glob& glob, std::string_view path);

} // namespace tovrin

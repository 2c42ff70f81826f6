// Glob patterns of the gitignore format, compiled once and matched against
// relative paths with "/" separators: "*" and "?" stay within one path
// component, "**" spans components where it stands as a whole component, and
// character classes, ranges and backslash escapes work as in fnmatch.
#pragma once

#include "core/expected.h"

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
};

struct Glob {
    std::vector<GlobToken> tokens;
};

// Compiles a glob. Fails on a class without its closing "]" and on a
// backslash at the very end, with a short description.
Expected<Glob, std::string> compile_glob(std::string_view text);

// Whether the glob matches the whole path.
bool glob_matches(const Glob& glob, std::string_view path);

} // namespace tovrin

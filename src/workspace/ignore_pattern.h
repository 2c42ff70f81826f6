// One line of an ignore file in the gitignore format, read into a pattern:
// negation, directory-only and anchoring taken off the text, the rest compiled
// as a glob.
#pragma once

#include "core/expected.h"
#include "workspace/glob.h"

#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

struct IgnorePattern {
    Glob glob;
    bool negated = false;        // "!pattern": re-includes what it matches
    bool directory_only = false; // "pattern/": matches directories only
    bool anchored = false;       // a "/" at the start or inside: matched against
                                 // the whole relative path, else the last name
};

// Reads one line (without its line feed; a carriage return before it is
// dropped). Blank lines and "#" comments give no pattern. Unescaped trailing
// spaces are dropped; "\#", "\!" and "\ " stand for themselves. Fails with a
// short description when the glob does not compile.
Expected<std::optional<IgnorePattern>, std::string> parse_ignore_line(std::string_view line);

// Whether the pattern matches a path relative to the directory of its ignore
// file ("/" separators, no leading "/"), ignoring negation.
bool ignore_pattern_matches(const IgnorePattern& pattern, std::string_view relative_path,
                            bool is_directory);

} // namespace tovrin

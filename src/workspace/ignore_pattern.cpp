/*
 * Splits an ignore line into flags and a glob, and applies both to a path. parse_ignore_line
 * strips the markers in a fixed order, because each test looks at the first or last character left
 * by the step before. ignore_pattern_matches uses the flags to choose what the glob sees; negation
 * is left to the caller.
 */
#include "workspace/ignore_pattern.h"

#include <cstddef>

namespace tovrin {
namespace {

// Whether the byte at offset is escaped by an odd run of backslashes before it.
bool is_escaped(std::string_view text, std::size_t offset) {
    std::size_t backslashes = 0;
    while (backslashes < offset && text[offset - 1 - backslashes] == '\\') {
        ++backslashes;
    }
    return backslashes % 2 == 1;
}

} // namespace

Expected<std::optional<IgnorePattern>, std::string> parse_ignore_line(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (!line.empty() && line.front() == '#') {
        return std::optional<IgnorePattern>();
    }
    // Done before the test for a final "/", so "build/ " still becomes a directory pattern.
    while (!line.empty() && line.back() == ' ' && !is_escaped(line, line.size() - 1)) {
        line.remove_suffix(1);
    }
    IgnorePattern pattern;
    if (!line.empty() && line.front() == '!') {
        pattern.negated = true;
        line.remove_prefix(1);
    }
    if (!line.empty() && line.back() == '/' && !is_escaped(line, line.size() - 1)) {
        pattern.directory_only = true;
        line.remove_suffix(1);
    }
    // The final "/" is already gone, so "build/" stays unanchored and matches at any depth, while
    // "src/build" and "/build" are anchored.
    if (line.find('/') != std::string_view::npos) {
        pattern.anchored = true;
        if (line.front() == '/') {
            line.remove_prefix(1);
        }
    }
    // Reached by blank lines and also by lines of markers alone, such as "!" or "/".
    if (line.empty()) {
        return std::optional<IgnorePattern>();
    }
    auto glob = compile_glob(line);
    if (!glob) {
        return unexpected(glob.error());
    }
    pattern.glob = std::move(*glob);
    return std::optional<IgnorePattern>(std::move(pattern));
}

bool ignore_pattern_matches(const IgnorePattern& pattern, std::string_view relative_path,
                            bool is_directory) {
    if (pattern.directory_only && !is_directory) {
        return false;
    }
    if (pattern.anchored) {
        return glob_matches(pattern.glob, relative_path);
    }
    // For "a/b/build" the glob sees only "build"; a path without "/" is its own last name.
    const std::size_t slash = relative_path.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? relative_path : relative_path.substr(slash + 1);
    return glob_matches(pattern.glob, name);
}

} // namespace tovrin

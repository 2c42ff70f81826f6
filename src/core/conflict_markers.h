// Recognising a text that Git left with conflict markers in it. Formatting
// such a text would read the markers as Markdown or YAML (a heading
// underline, a block quote) and destroy them, so every command leaves it as
// it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tovrin {

inline constexpr std::string_view kConflictMarkersMessage = "file holds Git conflict markers";

// The one-based line of the first conflict opened and closed in `text`: a
// line of N "<" (alone or followed by a space and a label), later a line of N
// "=", later a line of N ">" (alone or followed by a space), with an optional
// line of N "|" between the first two. N is at least 7, Git's default size;
// the conflict-marker-size attribute can make it larger. Nothing when the
// text holds no such run of lines.
std::optional<std::uint64_t> git_conflict_marker_line(std::string_view text);

} // namespace tovrin

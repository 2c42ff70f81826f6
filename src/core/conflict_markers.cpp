// One pass over the lines: an opening marker fixes the size the separator and
// the closing marker must have; a later opening marker starts over, so the
// scan stays linear whatever the text holds.

#include "core/conflict_markers.h"

#include "core/lines.h"

#include <cstddef>

namespace tovrin {
namespace {

constexpr std::size_t kMinimumMarkerSize = 7;

// The number of `marker` characters that begin the line when they are at
// least the minimum and are followed by the line's end or, where a label may
// follow, a space or a TAB; 0 otherwise.
std::size_t marker_size(std::string_view content, char marker, bool labelled) {
    std::size_t size = 0;
    while (size < content.size() && content[size] == marker) {
        ++size;
    }
    if (size < kMinimumMarkerSize) {
        return 0;
    }
    if (size == content.size()) {
        return size;
    }
    const char next = content[size];
    if (next == ' ' || next == '\t') {
        // Git writes the separator bare; blanks after it are still a marker.
        if (labelled || content.find_first_not_of(" \t", size) == std::string_view::npos) {
            return size;
        }
    }
    return 0;
}

} // namespace

std::optional<std::uint64_t> git_conflict_marker_line(std::string_view text) {
    // Most texts hold no opening marker at all; this search is the whole cost
    // for them.
    if (text.find("<<<<<<<") == std::string_view::npos) {
        return std::nullopt;
    }
    enum class Seen { Nothing, Opener, Separator };
    Seen seen = Seen::Nothing;
    std::size_t size = 0;
    std::uint64_t opener_line = 0;
    std::uint64_t line_number = 0;
    LineIterator lines{text, 0};
    while (const auto line = next_source_line(lines)) {
        ++line_number;
        const std::string_view content = line->content;
        if (content.empty()) {
            continue;
        }
        if (const std::size_t opened = marker_size(content, '<', true)) {
            seen = Seen::Opener;
            size = opened;
            opener_line = line_number;
            continue;
        }
        if (seen == Seen::Opener && marker_size(content, '=', false) == size) {
            seen = Seen::Separator;
        } else if (seen == Seen::Separator && marker_size(content, '>', true) == size) {
            return opener_line;
        }
    }
    return std::nullopt;
}

} // namespace tovrin

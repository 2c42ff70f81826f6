// The directory walk of a format run: depth first from one starting
// directory, the entries of each directory in byte order of their names,
// hidden entries and ignored entries left out, symbolic links never followed.
//
// Ignore files: ".ignore" in every directory; ".gitignore", the repository's
// "info/exclude" and the global Git excludes file ($XDG_CONFIG_HOME/git/ignore,
// else $HOME/.config/git/ignore) only inside a repository, a directory holding
// ".git" or ".jj". The ignore files of the directories above the start count
// too. Ignored directories are not descended, so everything below them is
// left out as well. Precedence among the files: see ignore_stack.h.
#pragma once

#include <compare>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

enum class WalkEntryType {
    Directory,
    RegularFile,
    Symlink,
    Other,
};

enum class WalkItemKind {
    Entry,
    Error,
};

// What the walk yields, in order: entries, and errors it went on after.
struct WalkItem {
    WalkItemKind kind = WalkItemKind::Entry;
    // Entry: the starting path as given joined with the names below it.
    // Error: the path concerned.
    std::filesystem::path path;
    WalkEntryType type = WalkEntryType::Other; // Entry only
    // Entry (a directory) only: problems with the directory's own ignore
    // files, and with the global excludes file when this is where it was
    // first needed (the start, when the repository lies above it). The walk
    // went on without the faulty file or pattern. Safe to disregard.
    std::vector<std::string> ignore_problems;
    std::string error; // Error only: its description
};

// Called for every item; returning false stops the walk.
using WalkVisitor = std::function<bool(const WalkItem&)>;

// Walks the tree below start, a directory. The start itself comes first, as a
// directory entry, even when its name is hidden. Errors: a directory that
// cannot be read (after its entry), an entry whose type cannot be read, and
// an ignore file above the start that cannot be read or holds an invalid
// pattern (right after the start's entry).
void walk_directory(const std::filesystem::path& start, const WalkVisitor& visit);

// The order of names within a directory: bytewise as unsigned bytes, a name
// before every longer name it is a prefix of. So "B.md" < "a.md" < "a_b.md".
std::strong_ordering file_name_order(std::string_view a, std::string_view b);

} // namespace tovrin

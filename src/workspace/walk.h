// The directory walk of a format run: depth first from one starting
// directory, the entries of each directory in byte order of their names,
// hidden entries and ignored entries left out, symbolic links never followed.
//
// Ignore files: ".ignore" in every directory; ".gitignore", the repository's
// "info/exclude" and the user's global Git excludes file (see
// global_excludes.h) only inside a repository, a directory holding ".git" or
// ".jj". The ignore files of the directories above the start count too.
// Ignored directories are not descended, so everything below them is left out
// as well. Precedence among the files: see ignore_stack.h.
//
// Each entry is judged from its name before anything else is asked of the
// system: hidden and ignored entries are passed over before their type is
// read, and the type comes from the directory listing where the system gives
// it there. An entry that is gone by the time it is examined is passed over.
// So files that other programs create and delete while the walk runs, and
// entries of a directory that can be listed but not searched, end the walk
// only when they would have been yielded.
//
// The walk keeps one path buffer and a stack of the open directories, and
// opens each directory through its parent, so its cost per level does not
// grow with the depth of the tree.
#pragma once

#include "workspace/directory_listing.h"

#include <compare>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

enum class WalkItemKind {
    Entry,
    Error,
};

// What the walk yields, in order: entries, and errors it went on after.
struct WalkItem {
    WalkItemKind kind = WalkItemKind::Entry;
    // Entry: the starting path as given joined with the names below it.
    // Error: the path concerned. Valid only during the visit: copy it to keep it.
    std::string_view path;
    WalkEntryType type = WalkEntryType::Other; // Entry only
    // Entry (a directory) only: problems with the directory's own ignore
    // files, and with the global excludes file or the Git configuration that
    // names it when this is where it was first needed (the start, when the
    // repository lies above it). The walk went on without the faulty file or
    // pattern. Safe to disregard.
    std::vector<std::string> ignore_problems;
    std::string error; // Error only: its description
};

// Called for every item; returning false stops the walk.
using WalkVisitor = std::function<bool(const WalkItem&)>;

// How the walk reads directories and examines entries (see
// directory_listing.h). Tests put in their own to make entries vanish between
// the listing and the examination.
struct WalkFileSystem {
    std::function<DirectoryListing(const DirectoryHandle& parent, std::string_view name,
                                   const std::string& path)>
        list = list_directory;
    std::function<Expected<WalkEntryType, std::error_code>(
        const DirectoryHandle& parent, std::string_view name, const std::string& path)>
        examine = examine_entry;
};

// Walks the tree below start, a directory. The start itself comes first, as a
// directory entry, even when its name is hidden. Errors: a directory that
// cannot be read (after its entry), an entry that has to be examined and
// cannot be (other than being gone), and an ignore file above the start that
// cannot be read or holds an invalid pattern (right after the start's entry).
void walk_directory(const std::filesystem::path& start, const WalkVisitor& visit,
                    const WalkFileSystem& file_system = {});

// The order of names within a directory: bytewise as unsigned bytes, a name
// before every longer name it is a prefix of. So "B.md" < "a.md" < "a_b.md".
std::strong_ordering file_name_order(std::string_view a, std::string_view b);

} // namespace tovrin

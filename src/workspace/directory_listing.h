// Reading one directory for the walk: the names of its entries with the type
// that the listing itself gives, and the type of one entry read on its own
// (without following a link) where the listing does not tell.
//
// A directory is opened through its parent's open handle when there is one,
// so the system does not resolve the whole path again at every level of a
// deep tree; by its path otherwise.
#pragma once

#include "core/expected.h"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tovrin {

enum class WalkEntryType {
    Directory,
    RegularFile,
    Symlink,
    Other,
};

// An open directory: a descriptor, closed when the handle goes.
class DirectoryHandle {
public:
    DirectoryHandle() = default;
    explicit DirectoryHandle(int descriptor) : descriptor_(descriptor) {}
    ~DirectoryHandle() { close(); }
    DirectoryHandle(DirectoryHandle&& other) noexcept : descriptor_(other.descriptor_) {
        other.descriptor_ = -1;
    }
    DirectoryHandle& operator=(DirectoryHandle&& other) noexcept;
    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;

    bool is_open() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }
    void close();

private:
    int descriptor_ = -1;
};

struct ListedEntry {
    std::string name;
    // Absent when the listing does not tell (some file systems never do);
    // the entry must then be examined on its own.
    std::optional<WalkEntryType> type;
};

struct DirectoryListing {
    std::vector<ListedEntry> entries; // in the order the system gives them, no "." or ".."
    std::error_code error;            // set when listing failed; entries read before stay
    DirectoryHandle handle;           // the directory, open when it could be opened
};

// Lists the directory `name` of the open directory `parent`, or the one at
// `path` (the same directory) when the parent is not open. A symbolic link of
// that name is not followed. An empty name stands for the start of a walk,
// which is opened by its path, through symbolic links.
DirectoryListing list_directory(const DirectoryHandle& parent, std::string_view name,
                                const std::string& path);

// The type of the entry `name` of `parent`, or of the one at `path` when the
// parent is not open, without following a symbolic link.
Expected<WalkEntryType, std::error_code>
examine_entry(const DirectoryHandle& parent, std::string_view name, const std::string& path);

} // namespace tovrin

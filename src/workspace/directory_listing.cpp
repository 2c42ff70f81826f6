/*
 * Lists one directory for a walk and finds the type of single entries. A listing opens the
 * directory, hands the descriptor to a DirectoryHandle and reads the names through a duplicate, so
 * the returned handle can serve as the parent for the next level. Entries whose type the listing
 * leaves open can then be passed to examine_entry with that handle. Failures come back as error
 * codes taken from errno.
 */
#include "workspace/directory_listing.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrin {
namespace {

// Must run straight after the failed call, since a later call may overwrite errno.
std::error_code last_error() {
    return std::error_code(errno, std::generic_category());
}

// An unknown type gives nullopt, while a known but unlisted one, such as a socket or FIFO, gives
// Other and needs no second look.
std::optional<WalkEntryType> listed_type(const dirent& entry) {
#ifdef _DIRENT_HAVE_D_TYPE
    switch (entry.d_type) {
    case DT_UNKNOWN:
        return std::nullopt;
    case DT_DIR:
        return WalkEntryType::Directory;
    case DT_REG:
        return WalkEntryType::RegularFile;
    case DT_LNK:
        return WalkEntryType::Symlink;
    default:
        return WalkEntryType::Other;
    }
#else
    (void)entry;
    return std::nullopt;
#endif
}

// Reads the entries of an open directory through a second descriptor of it,
// so that the handle stays open for opening and examining entries by name.
void read_entries(const DirectoryHandle& handle, DirectoryListing& listing) {
    // The duplicate is needed because fdopendir takes over its descriptor and closedir closes it.
    // Both descriptors share one read position, so the handle's own is left where this reading
    // stopped.
    const int reading = ::fcntl(handle.descriptor(), F_DUPFD_CLOEXEC, 0);
    if (reading < 0) {
        listing.error = last_error();
        return;
    }
    DIR* directory = ::fdopendir(reading);
    if (directory == nullptr) {
        // The error is saved before close, which may change errno; after a failed fdopendir the
        // descriptor is still ours to close.
        listing.error = last_error();
        ::close(reading);
        return;
    }
    for (;;) {
        // readdir returns null both at the end and on failure; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(directory);
        if (entry == nullptr) {
            if (errno != 0) {
                listing.error = last_error();
            }
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        listing.entries.push_back(ListedEntry{std::string(name), listed_type(*entry)});
    }
    ::closedir(directory);
}

} // namespace

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
    // Without this test a self-move would close the descriptor and lose it.
    if (this != &other) {
        close();
        descriptor_ = other.descriptor_;
        other.descriptor_ = -1;
    }
    return *this;
}

void DirectoryHandle::close() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

DirectoryListing list_directory(const DirectoryHandle& parent, std::string_view name,
                                const std::string& path) {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    int descriptor = -1;
    if (name.empty()) {
        descriptor = ::open(path.c_str(), kFlags);
    } else if (parent.is_open()) {
        // The copy supplies the terminating null that a string_view need not have.
        descriptor = ::openat(parent.descriptor(), std::string(name).c_str(), kFlags | O_NOFOLLOW);
    } else {
        descriptor = ::open(path.c_str(), kFlags | O_NOFOLLOW);
    }
    DirectoryListing listing;
    if (descriptor < 0) {
        listing.error = last_error();
        return listing;
    }
    listing.handle = DirectoryHandle(descriptor);
    read_entries(listing.handle, listing);
    return listing;
}

Expected<WalkEntryType, std::error_code>
examine_entry(const DirectoryHandle& parent, std::string_view name, const std::string& path) {
    struct stat info {};
    const int result = parent.is_open() ? ::fstatat(parent.descriptor(), std::string(name).c_str(),
                                                    &info, AT_SYMLINK_NOFOLLOW)
                                        : ::lstat(path.c_str(), &info);
    if (result != 0) {
        return unexpected(last_error());
    }
    if (S_ISDIR(info.st_mode)) {
        return WalkEntryType::Directory;
    }
    if (S_ISREG(info.st_mode)) {
        return WalkEntryType::RegularFile;
    }
    if (S_ISLNK(info.st_mode)) {
        return WalkEntryType::Symlink;
    }
    return WalkEntryType::Other;
}

} // namespace tovrin

#include "platform/replacement_batch.h"

#include "platform/extended_attributes.h"
#include "platform/files.h"
#include "platform/interrupt_cleanup.h"
#include "platform/processors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <pthread.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace tovrin {
namespace {

namespace fs = std::filesystem;

// Writes all of text to the descriptor from the offset on, retrying short
// writes.
bool write_all_at(int descriptor, std::string_view text, off_t offset) {
    while (!text.empty()) {
        const ssize_t written = ::pwrite(descriptor, text.data(), text.size(), offset);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return true;
}

constexpr std::string_view kTemporaryMarker = ".tovrin-";
constexpr std::size_t kRandomLength = 6;

std::string random_suffix() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string suffix(kRandomLength, 'x');
    for (char& character : suffix) {
        character = kAlphabet[pick(generator)];
    }
    return suffix;
}

// The hidden name of a temporary file beside the target, without its random
// suffix.
std::string temporary_stem(const fs::path& target) {
    std::string stem = ".";
    stem.append(target.filename().native()).append(kTemporaryMarker);
    return stem;
}

// The longest file name the directory takes.
std::size_t name_limit(const fs::path& directory) {
    const long limit = ::pathconf(directory.c_str(), _PC_NAME_MAX);
    return static_cast<std::size_t>(limit > 0 ? limit : NAME_MAX);
}

// A new file belongs to its writer; only root can hand it to another owner.
bool owner_can_be_kept(const struct stat& original) {
    const uid_t user = ::geteuid();
    return user == 0 || original.st_uid == user;
}

// Whether a new file can be created in the directory and renamed over the
// target. In a sticky directory only the owner of a file may replace it.
bool directory_allows_replacing(const fs::path& directory) {
    struct stat info {};
    if (::stat(directory.c_str(), &info) != 0 || (info.st_mode & S_ISVTX) != 0) {
        return false;
    }
    return ::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Errors that say the directory will not take a new file or a rename, where
// writing the existing file in place still works.
bool rename_ruled_out(int error_number) {
    return error_number == EACCES || error_number == EPERM || error_number == ENAMETOOLONG ||
           error_number == EBUSY;
}

// Holds SIGINT and SIGTERM back on this thread (and the threads it starts);
// the mask before, to be put back.
sigset_t block_interrupts() {
    sigset_t interrupts;
    sigset_t previous;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &interrupts, &previous);
    return previous;
}

// The directory that holds the file, where its temporary file goes.
fs::path directory_of(const fs::path& target) {
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

struct Temporary {
    std::string name;
    int slot = kNoTemporarySlot;
    int descriptor = -1;
};

// Creates a new hidden file beside the target, readable by its writer only.
// Returns 0, or the error number of the failure.
int create_temporary(const fs::path& target, Temporary& made) {
    const std::string stem = (directory_of(target) / temporary_stem(target)).native();
    for (int attempt = 0; attempt < 100; ++attempt) {
        made.name = stem + random_suffix();
        // Recorded before it exists, so that no moment passes in which the
        // file is there but unknown to the interrupt handler.
        made.slot = register_temporary_file(made.name);
        made.descriptor =
            ::open(made.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (made.descriptor >= 0) {
            return 0;
        }
        const int error = errno;
        unregister_temporary_file(made.slot);
        made.slot = kNoTemporarySlot;
        if (error != EEXIST) {
            return error;
        }
    }
    return EEXIST;
}

void remove_temporary(const Temporary& made) {
    ::close(made.descriptor);
    ::unlink(made.name.c_str());
    unregister_temporary_file(made.slot);
}

enum class InPlaceResult : std::uint8_t {
    Written,
    Changed, // the file is no longer the one that was read; nothing written
    Failed,  // nothing written
    Damaged, // the write failed after it began: the file may be part new
};

struct InPlaceWrite {
    InPlaceResult result = InPlaceResult::Written;
    int error = 0;
};

// Rewrites the file through its own descriptor: same inode, owner, links,
// permissions and attributes, but a crash halfway leaves it half written.
InPlaceWrite write_in_place(const fs::path& target, std::string_view text,
                            const std::optional<FileStamp>& as_read) {
    // Never wait for a reader should the name have become a pipe.
    const int descriptor = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) {
        const int error = errno;
        if (as_read && error == ENOENT) {
            return {InPlaceResult::Changed, 0}; // deleted since it was read
        }
        return {InPlaceResult::Failed, error};
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        const int error = errno;
        ::close(descriptor);
        return {InPlaceResult::Failed, error};
    }
    // Judged on the descriptor about to be written, as late as can be.
    if (as_read && !still_as_read(target, info, *as_read)) {
        ::close(descriptor);
        return {InPlaceResult::Changed, 0};
    }
    // A file that grows gets its room first, so that a full disk fails the
    // write before a byte of the old text is overwritten. File systems that
    // cannot reserve room are written without it.
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) < text.size()) {
        const int reserved = ::posix_fallocate(descriptor, info.st_size,
                                               static_cast<off_t>(text.size()) - info.st_size);
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
            ::close(descriptor);
            return {InPlaceResult::Failed, reserved};
        }
    }
    // An interrupt between the write and the truncation would leave the new
    // text followed by the tail of the old one: the signals wait until the
    // file is whole, and then end the run as usual.
    const sigset_t previous = block_interrupts();
    int error = 0;
    if (!write_all_at(descriptor, text, 0) ||
        ::ftruncate(descriptor, static_cast<off_t>(text.size())) != 0 || ::fsync(descriptor) != 0) {
        error = errno;
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (error != 0) {
        ::close(descriptor);
        return {InPlaceResult::Damaged, error};
    }
    if (::close(descriptor) != 0) {
        return {InPlaceResult::Damaged, errno};
    }
    return {};
}

// Closes the descriptors; many of them on several threads, as closing the
// last reference to a replaced file frees its blocks, which on some file
// systems costs a good part of a millisecond per file. (Freeing them while
// the next batch is written was tried: the two slow each other down more
// than they gain.)
void close_all(const std::vector<int>& descriptors) {
    constexpr std::size_t kPerThread = 16;
    const std::size_t threads = std::min<std::size_t>(
        {available_processors(), std::size_t{8}, descriptors.size() / kPerThread});
    std::atomic<std::size_t> next{0};
    const auto close_some = [&] {
        for (std::size_t index = next++; index < descriptors.size(); index = next++) {
            ::close(descriptors[index]);
        }
    };
    // The helpers never take SIGINT or SIGTERM, so that the handler runs
    // where the rest of the write-back runs.
    const sigset_t previous = block_interrupts();
    std::vector<std::thread> helpers;
    for (std::size_t index = 1; index < threads; ++index) {
        try {
            helpers.emplace_back(close_some);
        } catch (const std::system_error&) {
            break; // the calling thread closes the rest
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    close_some();
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

} // namespace

ReplacementBatch::~ReplacementBatch() {
    discard_from(0);
    release();
}

// What the files of one directory share, looked up once per batch.
const ReplacementBatch::DirectoryFacts& ReplacementBatch::directory_facts(const fs::path& path) {
    for (const DirectoryFacts& facts : directories_) {
        if (facts.path == path) {
            return facts;
        }
    }
    return directories_.emplace_back(
        DirectoryFacts{path, directory_allows_replacing(path), name_limit(path)});
}

std::optional<std::string> ReplacementBatch::stage(const fs::path& path, std::string text,
                                                   std::optional<FileStamp> as_read) {
    Entry entry;
    entry.given = path;
    entry.target = path;
    entry.text = std::move(text);
    entry.as_read = std::move(as_read);
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(path, error))) {
        entry.target = fs::canonical(path, error);
        if (error) {
            return system_error_text(error.value());
        }
    }
    struct stat original {};
    if (::stat(entry.target.c_str(), &original) != 0) {
        return system_error_text(errno);
    }
    // A file the user may not write stays as it is, even though replacing it
    // through its directory would be possible.
    if (::access(entry.target.c_str(), W_OK) != 0) {
        return system_error_text(errno);
    }
    // A rename would split hard links, hand the file to the writer, fail in
    // a directory we may not write, or need a name longer than the system
    // allows; each of those is written in place instead.
    const DirectoryFacts& facts = directory_facts(directory_of(entry.target));
    const bool name_fits = temporary_stem(entry.target).size() + kRandomLength <= facts.name_limit;
    if (S_ISREG(original.st_mode) && original.st_nlink == 1 && owner_can_be_kept(original) &&
        facts.allows_replacing && name_fits) {
        if (auto failure = stage_rename(entry, original)) {
            return failure;
        }
    }
    if (entry.temporary.empty()) {
        entry.in_place = true;
        if (name_fits) {
            if (auto failure = stage_in_place(entry)) {
                return failure;
            }
        }
    }
    entries_.push_back(std::move(entry));
    return std::nullopt;
}

// Writes the entry's temporary file, or leaves the entry to be written in
// place (no temporary name) where the new file could not be made like the
// old one.
std::optional<std::string> ReplacementBatch::stage_rename(Entry& entry, const struct stat& stated) {
    // The old file is read for its attributes and kept open until the
    // renames are done. Without it the attributes cannot be copied.
    const int original =
        ::open(entry.target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    struct stat info {};
    if (original < 0 || ::fstat(original, &info) != 0 || info.st_ino != stated.st_ino ||
        info.st_dev != stated.st_dev) {
        if (original >= 0) {
            ::close(original);
        }
        return std::nullopt;
    }

    Temporary made;
    if (const int error = create_temporary(entry.target, made); error != 0) {
        ::close(original);
        if (rename_ruled_out(error)) {
            return std::nullopt;
        }
        return system_error_text(error);
    }
    const auto discard = [&] {
        remove_temporary(made);
        ::close(original);
    };
    struct stat made_info {};
    if (!write_all_at(made.descriptor, entry.text, 0) ||
        ::fstat(made.descriptor, &made_info) != 0) {
        const int error = errno;
        discard();
        return system_error_text(error);
    }
    // The owner first: changing it clears the set-user and set-group bits and
    // file capabilities, which the attributes and the mode then restore. A
    // file whose owner or group we cannot give it, or an attribute we cannot
    // copy, keeps them only when written in place.
    if (::fchown(made.descriptor, info.st_uid, info.st_gid) != 0 ||
        copy_extended_attributes(original, made.descriptor) != AttributeCopy::Copied) {
        discard();
        return std::nullopt;
    }
    // Setting the mode last leaves a copied ACL as it was, since the mode is
    // the one that ACL was made with.
    if (::fchmod(made.descriptor, info.st_mode & 07777) != 0) {
        const int error = errno;
        discard();
        return system_error_text(error);
    }
    entry.temporary = std::move(made.name);
    entry.temporary_slot = made.slot;
    entry.temporary_descriptor = made.descriptor;
    entry.original = original;
    entry.device = made_info.st_dev;
    return std::nullopt;
}

// Writes the copy of the new text that an in-place write keeps beside the
// file until it is done. Where the directory takes no new file, the file is
// written without one.
std::optional<std::string> ReplacementBatch::stage_in_place(Entry& entry) {
    Temporary made;
    if (const int error = create_temporary(entry.target, made); error != 0) {
        if (rename_ruled_out(error)) {
            return std::nullopt;
        }
        return system_error_text(error);
    }
    struct stat info {};
    if (!write_all_at(made.descriptor, entry.text, 0) || ::fstat(made.descriptor, &info) != 0) {
        const int error = errno;
        remove_temporary(made);
        return system_error_text(error);
    }
    entry.temporary = std::move(made.name);
    entry.temporary_slot = made.slot;
    entry.temporary_descriptor = made.descriptor;
    entry.device = info.st_dev;
    return std::nullopt;
}

// Brings every temporary file to disk before any of them is renamed, and
// closes it. A file system that holds several of them is flushed once
// (syncfs through the first of them, which was opened before any of them
// was written, so that it reports their write errors); a lone file is
// flushed by itself, which leaves other programs' data alone. Returns the
// first file that could not be flushed, and sets `failed` to its index.
std::optional<ReplacementFailure> ReplacementBatch::flush_temporaries(std::size_t& failed) {
    std::optional<ReplacementFailure> failure;
    std::vector<std::pair<dev_t, int>> outcomes; // device, error number
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        const Entry& entry = entries_[index];
        if (entry.temporary.empty()) {
            continue;
        }
        auto known = std::find_if(outcomes.begin(), outcomes.end(),
                                  [&](const auto& seen) { return seen.first == entry.device; });
        if (known == outcomes.end()) {
            const bool alone =
                std::none_of(entries_.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                             entries_.end(), [&](const Entry& later) {
                                 return !later.temporary.empty() && later.device == entry.device;
                             });
            const int result =
                alone ? ::fsync(entry.temporary_descriptor) : ::syncfs(entry.temporary_descriptor);
            outcomes.emplace_back(entry.device, result == 0 ? 0 : errno);
            known = outcomes.end() - 1;
        }
        if (known->second != 0 && !failure) {
            failure = ReplacementFailure{entry.given, system_error_text(known->second)};
            failed = index;
        }
    }
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        Entry& entry = entries_[index];
        if (entry.temporary_descriptor >= 0) {
            if (::close(entry.temporary_descriptor) != 0 && (!failure || index < failed)) {
                failure = ReplacementFailure{entry.given, system_error_text(errno)};
                failed = index;
            }
            entry.temporary_descriptor = -1;
        }
    }
    return failure;
}

BatchCommit ReplacementBatch::commit() {
    BatchCommit result;
    std::size_t end = entries_.size();
    result.failure = flush_temporaries(end);
    for (std::size_t index = 0; index < end; ++index) {
        Entry& entry = entries_[index];
        if (!entry.in_place) {
            // Judged just before the rename: a file deleted, replaced or
            // edited since it was read keeps what is on disk.
            struct stat current {};
            if (entry.as_read && (::stat(entry.target.c_str(), &current) != 0 ||
                                  !still_as_read(entry.target, current, *entry.as_read))) {
                drop_temporary(entry);
                result.changed.push_back(entry.given);
                continue;
            }
            if (::rename(entry.temporary.c_str(), entry.target.c_str()) == 0) {
                unregister_temporary_file(entry.temporary_slot);
                entry.temporary.clear();
                continue;
            }
            const int error = errno;
            if (!rename_ruled_out(error)) {
                result.failure = ReplacementFailure{entry.given, system_error_text(error)};
                end = index;
                break;
            }
            // The new file, flushed already, becomes the in-place write's
            // copy of the new text.
            entry.in_place = true;
        }
        bool changed = false;
        if (auto failure = replace_in_place(entry, changed)) {
            result.failure = ReplacementFailure{entry.given, std::move(*failure)};
            end = index;
            break;
        }
        if (changed) {
            result.changed.push_back(entry.given);
        }
    }
    discard_from(end);
    if (!result.failure) {
        result.failure = flush_directories();
    }
    release();
    return result;
}

// Writes the file in place, its copy of the new text on disk already, and
// then removes the copy. A write that failed halfway keeps the copy, which
// then holds the only complete text.
std::optional<std::string> ReplacementBatch::replace_in_place(Entry& entry, bool& changed) {
    const InPlaceWrite write = write_in_place(entry.target, entry.text, entry.as_read);
    switch (write.result) {
    case InPlaceResult::Written:
        drop_temporary(entry);
        return std::nullopt;
    case InPlaceResult::Changed:
        drop_temporary(entry);
        changed = true;
        return std::nullopt;
    case InPlaceResult::Failed:
        return system_error_text(write.error);
    case InPlaceResult::Damaged:
        break;
    }
    std::string message = system_error_text(write.error);
    if (!entry.temporary.empty()) {
        message += "; its new text is kept in " + entry.temporary;
        unregister_temporary_file(entry.temporary_slot);
        entry.temporary.clear();
    }
    return message;
}

// A crash right after a rename must not leave the old name pointing nowhere:
// each directory that took one is flushed, once. A directory we may not open
// for reading cannot be flushed, and some file systems cannot flush one at
// all; the files themselves are in place by then.
std::optional<ReplacementFailure> ReplacementBatch::flush_directories() {
    std::vector<fs::path> flushed;
    for (const Entry& entry : entries_) {
        if (entry.original < 0) {
            continue; // written in place, or never staged for a rename
        }
        const fs::path directory = directory_of(entry.target);
        if (std::find(flushed.begin(), flushed.end(), directory) != flushed.end()) {
            continue;
        }
        flushed.push_back(directory);
        const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor < 0) {
            continue;
        }
        const int result = ::fsync(descriptor);
        const int error = errno;
        ::close(descriptor);
        if (result != 0 && error != EINVAL) {
            return ReplacementFailure{entry.given, system_error_text(error)};
        }
    }
    return std::nullopt;
}

// Removes the entry's temporary file, if it has one.
void ReplacementBatch::drop_temporary(Entry& entry) {
    if (entry.temporary_descriptor >= 0) {
        ::close(entry.temporary_descriptor);
        entry.temporary_descriptor = -1;
    }
    if (!entry.temporary.empty()) {
        ::unlink(entry.temporary.c_str());
        unregister_temporary_file(entry.temporary_slot);
        entry.temporary.clear();
    }
}

// Removes the temporary files from the entry on; their files stay as they
// were.
void ReplacementBatch::discard_from(std::size_t first) {
    for (std::size_t index = first; index < entries_.size(); ++index) {
        drop_temporary(entries_[index]);
    }
}

void ReplacementBatch::release() {
    std::vector<int> descriptors;
    for (const Entry& entry : entries_) {
        if (entry.original >= 0) {
            descriptors.push_back(entry.original);
        }
    }
    entries_.clear();
    directories_.clear();
    close_all(descriptors);
}

} // namespace tovrin

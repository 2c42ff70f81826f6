#include "platform/files.h"

#include "platform/interrupt_cleanup.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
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

bool temporary_name_fits(const fs::path& directory, const fs::path& target) {
    long limit = ::pathconf(directory.c_str(), _PC_NAME_MAX);
    if (limit <= 0) {
        limit = NAME_MAX;
    }
    return temporary_stem(target).size() + kRandomLength <= static_cast<std::size_t>(limit);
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

// A crash right after a rename must not leave the old name pointing nowhere:
// the directory entry is flushed too. A directory we may not open for
// reading cannot be flushed; the file itself is in place by then.
std::optional<std::string> sync_directory(const fs::path& directory) {
    const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    const int result = ::fsync(descriptor);
    const int error = errno;
    ::close(descriptor);
    // Some file systems cannot flush a directory at all.
    if (result != 0 && error != EINVAL) {
        return system_error_text(error);
    }
    return std::nullopt;
}

// Rewrites the file through its own descriptor: same inode, owner, links and
// permissions, but a crash halfway leaves it half written.
std::optional<std::string> write_in_place(const fs::path& target, std::string_view text) {
    // Never wait for a reader should the name have become a pipe.
    const int descriptor = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) {
        return system_error_text(errno);
    }
    // A file that grows gets its room first, so that a full disk fails the
    // write before a byte of the old text is overwritten. File systems that
    // cannot reserve room are written without it.
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uint64_t>(info.st_size) < text.size()) {
        const int reserved = ::posix_fallocate(descriptor, info.st_size,
                                               static_cast<off_t>(text.size()) - info.st_size);
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
            ::close(descriptor);
            return system_error_text(reserved);
        }
    }
    // An interrupt between the write and the truncation would leave the new
    // text followed by the tail of the old one: the signals wait until the
    // file is whole, and then end the run as usual.
    sigset_t interrupts;
    sigset_t previous;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &interrupts, &previous);
    int error = 0;
    if (!write_all_at(descriptor, text, 0) ||
        ::ftruncate(descriptor, static_cast<off_t>(text.size())) != 0 || ::fsync(descriptor) != 0) {
        error = errno;
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (error != 0) {
        ::close(descriptor);
        return system_error_text(error);
    }
    if (::close(descriptor) != 0) {
        return system_error_text(errno);
    }
    return std::nullopt;
}

// What became of an attempt to replace the file through a temporary one.
struct RenameAttempt {
    // The directory or the owner ruled the rename out; write in place.
    bool fall_back = false;
    std::optional<std::string> failure;
};

RenameAttempt fall_back_in_place() {
    return RenameAttempt{true, std::nullopt};
}

RenameAttempt failed(int error_number) {
    return RenameAttempt{false, system_error_text(error_number)};
}

// Errors that say the directory will not take a new file or a rename, where
// writing the existing file in place still works.
bool rename_ruled_out(int error_number) {
    return error_number == EACCES || error_number == EPERM || error_number == ENAMETOOLONG ||
           error_number == EBUSY;
}

// Writes the text to a new hidden file beside the target, flushes it, and
// renames it over the target, so the target holds either its old or its new
// text at every moment. The temporary file is recorded for the interrupt
// handler while it exists.
RenameAttempt replace_through_rename(const fs::path& target, const fs::path& directory,
                                     const struct stat& original, std::string_view text) {
    const std::string stem = (directory / temporary_stem(target)).native();
    std::string temporary;
    int slot = kNoTemporarySlot;
    int descriptor = -1;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        temporary = stem + random_suffix();
        // Recorded before it exists, so that no moment passes in which the
        // file is there but unknown to the handler.
        slot = register_temporary_file(temporary);
        descriptor =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (descriptor < 0) {
            const int error = errno;
            unregister_temporary_file(slot);
            if (error == EEXIST) {
                continue;
            }
            return rename_ruled_out(error) ? fall_back_in_place() : failed(error);
        }
    }
    if (descriptor < 0) {
        return failed(EEXIST);
    }
    const auto discard = [&] {
        ::unlink(temporary.c_str());
        unregister_temporary_file(slot);
    };
    if (!write_all_at(descriptor, text, 0)) {
        const int error = errno;
        ::close(descriptor);
        discard();
        return failed(error);
    }
    // The owner first: changing it clears the set-user and set-group bits,
    // which the mode then restores. A file whose owner or group we cannot
    // give it keeps them only when written in place.
    if (::fchown(descriptor, original.st_uid, original.st_gid) != 0) {
        ::close(descriptor);
        discard();
        return fall_back_in_place();
    }
    if (::fchmod(descriptor, original.st_mode & 07777) != 0 || ::fsync(descriptor) != 0) {
        const int error = errno;
        ::close(descriptor);
        discard();
        return failed(error);
    }
    if (::close(descriptor) != 0) {
        const int error = errno;
        discard();
        return failed(error);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        discard();
        return rename_ruled_out(error) ? fall_back_in_place() : failed(error);
    }
    unregister_temporary_file(slot);
    return RenameAttempt{false, sync_directory(directory)};
}

} // namespace

std::string system_error_text(int error_number) {
    return std::error_code(error_number, std::generic_category()).message();
}

Expected<std::string, std::string> read_file_bytes(const fs::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return unexpected(system_error_text(errno));
    }
    std::string bytes;
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[65536];
    while (true) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count == 0) {
            break;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(descriptor);
            return unexpected(system_error_text(error));
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    return bytes;
}

std::optional<std::string> replace_file_contents(const fs::path& path, std::string_view text) {
    std::error_code error;
    fs::path target = path;
    if (fs::is_symlink(fs::symlink_status(path, error))) {
        target = fs::canonical(path, error);
        if (error) {
            return system_error_text(error.value());
        }
    }
    struct stat original {};
    if (::stat(target.c_str(), &original) != 0) {
        return system_error_text(errno);
    }
    // A file the user may not write stays as it is, even though replacing it
    // through its directory would be possible.
    if (::access(target.c_str(), W_OK) != 0) {
        return system_error_text(errno);
    }

    // A rename would split hard links, hand the file to the writer, fail in
    // a directory we may not write, or need a name longer than the system
    // allows; each of those is written in place instead.
    const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (S_ISREG(original.st_mode) && original.st_nlink == 1 && owner_can_be_kept(original) &&
        directory_allows_replacing(directory) && temporary_name_fits(directory, target)) {
        RenameAttempt attempt = replace_through_rename(target, directory, original, text);
        if (!attempt.fall_back) {
            return attempt.failure;
        }
    }
    return write_in_place(target, text);
}

} // namespace tovrin

/*
 * Reads whole files, judges whether a file is still what was read earlier, and replaces contents
 * through a ReplacementBatch. A read can fill a FileStamp with the identity, size and times of the
 * open file. The later check compares fresh stat data with that stamp, and rereads the file only
 * when the times do not settle the question and the stamp carries bytes.
 */
#include "platform/files.h"

#include "platform/replacement_batch.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tovrin {

namespace fs = std::filesystem;

std::string system_error_text(int error_number) {
    return std::error_code(error_number, std::generic_category()).message();
}

namespace {

// Times closer than this to the clock may be shared by an edit that follows:
// file systems stamp with a clock that ticks in steps of up to two seconds.
constexpr time_t kTimeResolution = 2;

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Compares whole seconds: with the clock at 100, a time of 98 is recent and 97 is not. A time in
// the future counts as recent too.
bool recent(const timespec& time, const timespec& now) {
    return time.tv_sec >= now.tv_sec - kTimeResolution;
}

FileStamp stamp_of(const struct stat& info) {
    FileStamp stamp;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    stamp.changed = info.st_ctim;
    timespec now{};
    // Where both times are reported as zero they would still match after an edit, so they are not
    // trusted.
    const bool no_times = info.st_mtim.tv_sec == 0 && info.st_mtim.tv_nsec == 0 &&
                          info.st_ctim.tv_sec == 0 && info.st_ctim.tv_nsec == 0;
    stamp.times_trusted = ::clock_gettime(CLOCK_REALTIME, &now) == 0 && !no_times &&
                          !recent(info.st_mtim, now) && !recent(info.st_ctim, now);
    return stamp;
}

// Whether the file at path holds exactly these bytes.
bool holds_bytes(const fs::path& path, std::string_view expected) {
    auto bytes = read_file_bytes(path);
    return bytes && *bytes == expected;
}

} // namespace

Expected<std::string, std::string> read_file_bytes(const fs::path& path, FileStamp* stamp) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return unexpected(system_error_text(errno));
    }
    std::string bytes;
    struct stat info {};
    const bool stated = ::fstat(descriptor, &info) == 0;
    if (stated && S_ISREG(info.st_mode) && info.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    // The stamp is taken before the first read, so that an edit made while reading can show up
    // later as a difference from it.
    if (stamp != nullptr) {
        if (!stated) {
            // Saved first because close may overwrite errno.
            const int error = errno;
            ::close(descriptor);
            return unexpected(system_error_text(error));
        }
        *stamp = stamp_of(info);
    }
    char buffer[65536];
    // Reads to the end of the file, not to the stated size, which is only a hint for the
    // allocation: the file may grow or shrink meanwhile.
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

bool still_as_read(const fs::path& path, const struct stat& current, const FileStamp& stamp) {
    // Another inode means the path now names a different file, which is refused even if its bytes
    // are the same.
    if (current.st_dev != stamp.device || current.st_ino != stamp.inode ||
        current.st_size != stamp.size) {
        return false;
    }
    if (same_time(current.st_mtim, stamp.modified) && same_time(current.st_ctim, stamp.changed)) {
        // Equal times are enough when they are trusted or when no bytes were kept to compare;
        // otherwise the contents decide.
        return stamp.times_trusted || !stamp.bytes || holds_bytes(path, *stamp.bytes);
    }
    // The times moved: only kept bytes can show that nothing else did (a
    // file touched or saved unchanged).
    return stamp.bytes && holds_bytes(path, *stamp.bytes);
}

std::optional<std::string> replace_file_contents(const fs::path& path, std::string_view text) {
    ReplacementBatch batch;
    if (auto failure = batch.stage(path, std::string(text))) {
        return failure;
    }
    // Reached only once staging has succeeded; a failed stage returns its own message without a
    // commit.
    if (auto failure = batch.commit().failure) {
        return std::move(failure->message);
    }
    return std::nullopt;
}

} // namespace tovrin

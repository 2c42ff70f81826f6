#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tovrin {
namespace {

namespace fs = std::filesystem;

// Writes all of text to the descriptor, retrying short writes.
bool write_all(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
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

    const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temporary_name = ".";
    temporary_name.append(target.filename().string()).append(".tovrin-XXXXXX");
    std::string pattern = (directory / temporary_name).string();
    const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return system_error_text(errno);
    }
    const auto abandon = [&](int error_number) {
        ::close(descriptor);
        ::unlink(pattern.c_str());
        return system_error_text(error_number);
    };
    if (!write_all(descriptor, text)) {
        return abandon(errno);
    }
    if (::fchmod(descriptor, original.st_mode & 07777) != 0) {
        return abandon(errno);
    }
    // Keeping the owner only works with the rights to do so; a file we may
    // rewrite but not give away keeps our ownership, as an editor's save would.
    if (::fchown(descriptor, original.st_uid, original.st_gid) != 0) {
        errno = 0;
    }
    if (::close(descriptor) != 0) {
        const int close_error = errno;
        ::unlink(pattern.c_str());
        return system_error_text(close_error);
    }
    if (::rename(pattern.c_str(), target.c_str()) != 0) {
        const int rename_error = errno;
        ::unlink(pattern.c_str());
        return system_error_text(rename_error);
    }
    return std::nullopt;
}

} // namespace tovrin

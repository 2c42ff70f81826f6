// A missing file is an ordinary state for the attributes files (nothing
// written yet), so reads report it apart from real failures; writes create
// the file when it is missing and otherwise replace it safely.

#include "git_filter/text_file.h"

#include "core/utf8.h"
#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrin {
namespace {

constexpr std::string_view kLinkRefusal = "refusing to follow a symbolic link";

} // namespace

Expected<std::string, TextFileError> read_text_file(const std::filesystem::path& path) {
    // Git itself does not follow a linked attributes file, and a link may
    // lead anywhere; such a file is refused rather than read through.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        const int error = errno;
        return unexpected(TextFileError{error == ENOENT, system_error_text(error)});
    }
    if (S_ISLNK(info.st_mode)) {
        return unexpected(TextFileError{false, std::string(kLinkRefusal)});
    }
    auto bytes = read_file_bytes(path);
    if (!bytes) {
        return unexpected(TextFileError{false, std::move(bytes.error())});
    }
    if (const auto fault = validate_utf8(*bytes)) {
        return unexpected(TextFileError{false, "invalid UTF-8: " + describe_utf8_error(*fault)});
    }
    return std::move(*bytes);
}

std::optional<std::string> write_text_file(const std::filesystem::path& path,
                                           std::string_view text) {
    // O_EXCL creates only a new name (a link, even a dangling one, counts as
    // existing and is never written through); an existing file is replaced
    // the safe way below, unless it is a link.
    const int descriptor =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        if (errno != EEXIST) {
            return system_error_text(errno);
        }
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            return system_error_text(errno);
        }
        if (S_ISLNK(info.st_mode)) {
            return std::string(kLinkRefusal);
        }
        return replace_file_contents(path, text);
    }
    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t written = ::write(descriptor, rest.data(), rest.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(descriptor);
            return system_error_text(error);
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::close(descriptor) != 0) {
        return system_error_text(errno);
    }
    return std::nullopt;
}

std::optional<std::string> remove_text_file(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return system_error_text(errno);
    }
    return std::nullopt;
}

} // namespace tovrin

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

Expected<std::string, TextFileError> read_text_file(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        return unexpected(TextFileError{error == ENOENT, system_error_text(error)});
    }
    std::string bytes;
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
            return unexpected(TextFileError{false, system_error_text(error)});
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    if (const auto fault = validate_utf8(bytes)) {
        return unexpected(TextFileError{false, "invalid UTF-8: " + describe_utf8_error(*fault)});
    }
    return bytes;
}

std::optional<std::string> write_text_file(const std::filesystem::path& path, std::string_view text) {
    // O_EXCL: a file that appears meanwhile is replaced the safe way below.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        if (errno != EEXIST) {
            return system_error_text(errno);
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

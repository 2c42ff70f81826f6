#include "platform/files.h"

#include "platform/replacement_batch.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tovrin {

namespace fs = std::filesystem;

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
    ReplacementBatch batch;
    if (auto failure = batch.stage(path, std::string(text))) {
        return failure;
    }
    if (auto failure = batch.commit()) {
        return std::move(failure->message);
    }
    return std::nullopt;
}

} // namespace tovrin

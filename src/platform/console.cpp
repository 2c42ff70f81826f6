/*
 * Exchanges whole byte strings with the process's standard descriptors through raw read and write
 * calls, keeping no buffer between calls. Output goes through one loop that finishes partial
 * writes, and the printing function that returns no error is layered on it; input is gathered
 * until end of file. Interrupted calls are retried in both directions, and other read or write
 * errors become text.
 */
#include "platform/console.h"

#include "core/internal_error.h"
#include "platform/files.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrin {
namespace {

int descriptor_of(StdStream stream) {
    return stream == StdStream::Out ? STDOUT_FILENO : STDERR_FILENO;
}

} // namespace

std::optional<std::string> write_stream(StdStream stream, std::string_view text) {
    const int descriptor = descriptor_of(stream);
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return system_error_text(errno);
        }
        // A write may take only part of the text: if 4 of 10 bytes are accepted, the next pass
        // offers the remaining 6.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

void print_or_die(StdStream stream, std::string_view text) {
    if (const auto failure = write_stream(stream, text)) {
        internal_error(std::string("failed printing to ") +
                       (stream == StdStream::Out ? "stdout" : "stderr") + ": " + *failure);
    }
}

bool stream_is_terminal(StdStream stream) {
    return ::isatty(descriptor_of(stream)) == 1;
}

Expected<std::string, std::string> read_all_stdin() {
    std::string bytes;
    // Input redirected from a file is read into one allocation of its size
    // instead of a string grown by doubling.
    struct stat info {};
    if (::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const off_t position = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
        // An offset past the end would make the difference negative, and huge once cast. With size
        // 1000 and offset 200, 800 bytes are reserved.
        if (position >= 0 && position < info.st_size) {
            bytes.reserve(static_cast<std::size_t>(info.st_size - position));
        }
    }
    char buffer[65536];
    while (true) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count == 0) {
            return bytes;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return unexpected(system_error_text(errno));
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

} // namespace tovrin

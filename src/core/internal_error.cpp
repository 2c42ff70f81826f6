#include "core/internal_error.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace tovrin {

void internal_error(std::string_view message) {
    throw InternalError(std::string(message));
}

void exit_on_internal_error(const std::exception& error) {
    // Two threads failing at once must not interleave their messages, and
    // only the first one decides the process's end.
    static std::mutex exit_lock;
    exit_lock.lock();
    std::fprintf(stderr, "%s\n", error.what());
    std::fflush(stderr);
    std::_Exit(kInternalErrorExitStatus);
}

} // namespace tovrin

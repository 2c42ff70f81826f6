// Program entry: sets up the process and turns internal errors into status 101.
#include "core/internal_error.h"

#include <csignal>
#include <cstdio>

int main(int /*argc*/, char** /*argv*/) {
    // A closed output pipe must surface as a failed write, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    int status = 1;
    tovrin::run_guarded([&] {
        std::fputs("error: the command line is not available yet\n", stderr);
        status = 1;
    });
    return status;
}

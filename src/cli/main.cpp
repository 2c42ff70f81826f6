// Program entry: sets up the process and turns internal errors into status 101.
#include "cli/entry.h"
#include "core/internal_error.h"

#include <csignal>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // A closed output pipe must surface as a failed write, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    int status = 1;
    tovrin::run_guarded([&] {
        const std::vector<std::string> arguments(argv, argv + argc);
        status = tovrin::cli::cli_main(arguments);
    });
    return status;
}

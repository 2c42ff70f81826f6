// Program entry: sets up the process (signal handling) and turns internal
// errors into status 101.
#include "cli/entry.h"
#include "core/internal_error.h"
#include "platform/child_process.h"
#include "platform/interrupt_cleanup.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    // A closed output pipe (ours, or the input pipe of a formatter that ended
    // early) must surface as a failed write, not end the process.
    tovrin::ignore_broken_pipe_signal();
    // An interrupted run removes the temporary file of a write in progress.
    tovrin::install_interrupt_cleanup();
    int status = 1;
    tovrin::run_guarded([&] {
        const std::vector<std::string> arguments(argv, argv + argc);
        status = tovrin::cli::cli_main(arguments);
    });
    return status;
}

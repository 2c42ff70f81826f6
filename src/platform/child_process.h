// Running one program as a child process: found on the search path, given an
// argument list (no shell), with the working directory and environment of
// this process, its standard input fed from a writer thread while both of its
// output streams are drained to their ends. Used for outside formatters and
// for Git. No time limit: a child that never ends is waited for.
#pragma once

#include "core/expected.h"

#include <optional>
#include <string>
#include <vector>

namespace tovrin {

// How a child ended.
struct ChildExit {
    bool has_code = true; // false: ended by a signal, without an exit code
    int code = 0;         // the exit code, when has_code
    int signal = 0;       // the signal that ended it, when !has_code

    bool success() const { return has_code && code == 0; }
};

// Everything a finished child left.
struct ChildResult {
    ChildExit exit;
    std::string standard_output; // complete bytes
    std::string standard_error;  // complete bytes
    // The system's description of the first error writing standard input
    // (for a child that ended without reading all of it); none when every
    // byte was written.
    std::optional<std::string> stdin_error;
};

enum class ChildFailureKind {
    NotFound,       // no such program on the search path
    StartFailed,    // found but could not be started (not permitted, ...)
    ReadFailed,     // its outputs could not be read or its status not obtained
    WriterAbnormal, // the thread feeding standard input stopped abnormally
};

struct ChildFailure {
    ChildFailureKind kind = ChildFailureKind::StartFailed;
    std::string reason; // the system's description of the error; empty for WriterAbnormal
};

// Starts `program` (looked up on PATH unless it holds a slash) with
// `arguments` (argv[1..]), writes `input` to its standard input on a thread
// of its own, then closes it (an empty input closes it at once), reads
// standard output and standard error concurrently to their ends and waits for
// the child. The child starts with default signal dispositions (SIGPIPE
// included) and inherits no descriptor but its three pipes.
//
// Input the child has not taken when it ends is not written (a process it
// started may still hold its standard input open): `stdin_error` then holds
// the system's text for EPIPE. A program or argument holding a NUL byte
// cannot be passed and fails to start (EINVAL).
//
// On a failure after the start the child is ended and reaped and the writer
// thread joined before returning, so nothing outlives the call.
Expected<ChildResult, ChildFailure> run_child_process(const std::string& program,
                                                      const std::vector<std::string>& arguments,
                                                      std::string input);

// Makes writes to a pipe whose reader has gone fail with EPIPE instead of
// ending the process (the children themselves get the default action back),
// and gives SIGCHLD its default action, so that a SIGCHLD ignored by whoever
// started us cannot make the system reap our children before we read their
// status. Called once at program start (and by test mains that start
// children).
void prepare_child_process_signals();

} // namespace tovrin

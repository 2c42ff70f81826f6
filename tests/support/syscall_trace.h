// Runs part of a test in a forked child under ptrace and sees every system
// call it makes, in order; optionally sends the child a signal (SIGTERM, or
// SIGKILL for a crash) when it enters a chosen call. Lets a test check that
// data reaches the disk before a rename, and interrupt a write at an exact
// point instead of racing it.
#pragma once

#include <csignal>
#include <functional>
#include <string>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tovrin::testing {

struct SyscallTrace {
    bool traced = false; // false: ptrace is not allowed here; see `why_not`
    std::string why_not;
    std::vector<long> calls; // system call numbers, in order of entry
    int wait_status = 0;     // how the child ended
};

inline bool is_flush_call(long number) {
    return number == SYS_fsync || number == SYS_fdatasync;
}

// A flush of a whole file system.
inline bool is_syncfs_call(long number) {
    return number == SYS_syncfs;
}

inline bool is_write_call(long number) {
    return number == SYS_write || number == SYS_pwrite64;
}

inline bool is_truncate_call(long number) {
    return number == SYS_ftruncate;
}

inline bool is_unlink_call(long number) {
#ifdef SYS_unlink
    if (number == SYS_unlink) {
        return true;
    }
#endif
    return number == SYS_unlinkat;
}

inline bool is_rename_call(long number) {
#ifdef SYS_rename
    if (number == SYS_rename) {
        return true;
    }
#endif
#ifdef SYS_renameat2
    if (number == SYS_renameat2) {
        return true;
    }
#endif
    return number == SYS_renameat;
}

// Runs body in a traced child, which then exits with 0. When interrupt_at
// returns true for the call being entered, the child is sent the signal
// there: SIGTERM lets the call complete and arrives as it returns; SIGKILL
// ends the child before the call runs, as a crash would. The body must not
// use test assertions.
inline SyscallTrace trace_system_calls(const std::function<void()>& body,
                                       const std::function<bool(long)>& interrupt_at = {},
                                       int signal_number = SIGTERM) {
    constexpr int kCannotTrace = 77;
    SyscallTrace trace;
    const pid_t child = ::fork();
    if (child < 0) {
        trace.why_not = "fork failed";
        return trace;
    }
    if (child == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            ::_exit(kCannotTrace);
        }
        ::raise(SIGSTOP);
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFSTOPPED(status)) {
        trace.why_not = "ptrace is not permitted here";
        trace.wait_status = status;
        return trace;
    }
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    trace.traced = true;
    bool interrupted = false;
    int deliver = 0;
    while (true) {
        ::ptrace(PTRACE_SYSCALL, child, nullptr, deliver);
        deliver = 0;
        if (::waitpid(child, &status, 0) < 0 || WIFEXITED(status) || WIFSIGNALED(status)) {
            break;
        }
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            // A signal on its way to the child: let it through.
            deliver = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0 ||
            info.op != PTRACE_SYSCALL_INFO_ENTRY) {
            continue;
        }
        const long number = static_cast<long>(info.entry.nr);
        trace.calls.push_back(number);
        if (!interrupted && interrupt_at && interrupt_at(number)) {
            ::kill(child, signal_number);
            interrupted = true;
        }
    }
    trace.wait_status = status;
    return trace;
}

} // namespace tovrin::testing

// Runs a child process with three pipes. posix_spawnp starts it (so an exec
// failure comes back as a return value and "not found" can be told apart from
// other start failures), a writer thread feeds its standard input, and the
// calling thread drains standard output and standard error with poll() until
// both are closed, then reaps the child. Every descriptor is made close-on-exec
// from birth: worker threads start children at the same time, and a pipe end
// leaking into another child would keep our reads from ever seeing the end.
#include "platform/child_process.h"

#include "core/internal_error.h"
#include "platform/files.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace tovrin {

namespace {

// One owned descriptor, closed when dropped.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Descriptor() { reset(); }

    int get() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    void reset() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
};

struct Pipe {
    Descriptor read_end;
    Descriptor write_end;
};

// A descriptor at 3 or above. When our own standard streams are closed a new
// pipe can land on 0, 1 or 2, and the dup2 actions that put the child's pipes
// in place would then overwrite one pipe end with another.
Expected<Descriptor, std::string> above_standard_streams(Descriptor fd) {
    if (fd.get() > STDERR_FILENO) {
        return fd;
    }
    const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved < 0) {
        return unexpected(system_error_text(errno));
    }
    return Descriptor(moved);
}

Expected<Pipe, std::string> make_pipe() {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return unexpected(system_error_text(errno));
    }
    Descriptor read_end(ends[0]);
    Descriptor write_end(ends[1]);
    auto read_moved = above_standard_streams(std::move(read_end));
    if (!read_moved) {
        return unexpected(read_moved.error());
    }
    auto write_moved = above_standard_streams(std::move(write_end));
    if (!write_moved) {
        return unexpected(write_moved.error());
    }
    return Pipe{std::move(*read_moved), std::move(*write_moved)};
}

// The spawn attributes and file actions, destroyed with the scope.
class SpawnSetup {
public:
    SpawnSetup() {
        actions_ok_ = ::posix_spawn_file_actions_init(&actions_) == 0;
        attributes_ok_ = ::posix_spawnattr_init(&attributes_) == 0;
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        if (actions_ok_) {
            ::posix_spawn_file_actions_destroy(&actions_);
        }
        if (attributes_ok_) {
            ::posix_spawnattr_destroy(&attributes_);
        }
    }

    // Returns an error number, or 0.
    int prepare(int child_stdin, int child_stdout, int child_stderr) {
        if (!actions_ok_ || !attributes_ok_) {
            return ENOMEM;
        }
        int error = ::posix_spawn_file_actions_adddup2(&actions_, child_stdin, STDIN_FILENO);
        if (error == 0) {
            error = ::posix_spawn_file_actions_adddup2(&actions_, child_stdout, STDOUT_FILENO);
        }
        if (error == 0) {
            error = ::posix_spawn_file_actions_adddup2(&actions_, child_stderr, STDERR_FILENO);
        }
        if (error != 0) {
            return error;
        }
        // We ignore SIGPIPE ourselves; the child gets the default action back,
        // and no signal blocked on the spawning thread stays blocked in it.
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigset_t mask;
        sigemptyset(&mask);
        error = ::posix_spawnattr_setsigdefault(&attributes_, &defaults);
        if (error == 0) {
            error = ::posix_spawnattr_setsigmask(&attributes_, &mask);
        }
        if (error == 0) {
            error = ::posix_spawnattr_setflags(
                &attributes_, static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
        }
        return error;
    }

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
    bool actions_ok_ = false;
    bool attributes_ok_ = false;
};

// What the writer thread leaves for the calling thread, read after the join.
struct WriterOutcome {
    std::optional<std::string> error;
    bool abnormal = false;
};

// Writes every byte, continuing after partial writes and retrying
// interrupted ones; returns the first error's text. The descriptor and the
// input are released before returning, whatever happened: closing the pipe
// is what tells the child that its input has ended.
std::optional<std::string> write_child_stdin(Descriptor pipe, std::string input) {
    std::optional<std::string> error;
    std::size_t written = 0;
    while (written < input.size()) {
        const ssize_t count = ::write(pipe.get(), input.data() + written, input.size() - written);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = system_error_text(errno);
            break;
        }
        if (count == 0) {
            error = "the pipe accepted no bytes";
            break;
        }
        written += static_cast<std::size_t>(count);
    }
    pipe.reset();
    std::string().swap(input);
    return error;
}

void writer_body(Descriptor pipe, std::string input, WriterOutcome& outcome) {
    try {
        // A child that ends without reading all of its input makes the write
        // fail with EPIPE. The process normally ignores SIGPIPE; blocking it
        // here as well keeps a host that did not from being killed by it
        // (the signal is directed at this thread and dies with it).
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
        outcome.error = write_child_stdin(std::move(pipe), std::move(input));
    } catch (...) {
        outcome.abnormal = true;
    }
}

// Waits for the child, retrying interrupted waits; returns the status or the
// error number.
Expected<int, int> wait_for_child(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return unexpected(errno);
        }
    }
    return status;
}

// Ends a child we can no longer serve and reaps it, so that no zombie and no
// writer blocked on its pipe outlive the call.
void kill_and_reap(pid_t pid) {
    ::kill(pid, SIGKILL);
    (void)wait_for_child(pid);
}

// Reads standard output and standard error until both are closed. Returns the
// error number of a failed poll or read, or 0.
int drain_outputs(Descriptor& out, Descriptor& err, std::string& out_bytes,
                  std::string& err_bytes) {
    char buffer[65536];
    while (out.is_open() || err.is_open()) {
        pollfd watched[2];
        nfds_t count = 0;
        Descriptor* sources[2] = {nullptr, nullptr};
        std::string* sinks[2] = {nullptr, nullptr};
        if (out.is_open()) {
            watched[count] = pollfd{out.get(), POLLIN, 0};
            sources[count] = &out;
            sinks[count] = &out_bytes;
            ++count;
        }
        if (err.is_open()) {
            watched[count] = pollfd{err.get(), POLLIN, 0};
            sources[count] = &err;
            sinks[count] = &err_bytes;
            ++count;
        }
        if (::poll(watched, count, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        for (nfds_t index = 0; index < count; ++index) {
            const short events = watched[index].revents;
            if (events == 0) {
                continue;
            }
            if ((events & POLLNVAL) != 0) {
                return EBADF;
            }
            // POLLHUP and POLLERR also end in a read: it returns the last
            // bytes or the end, or the error.
            ssize_t got = 0;
            do {
                got = ::read(watched[index].fd, buffer, sizeof buffer);
            } while (got < 0 && errno == EINTR);
            if (got < 0) {
                return errno;
            }
            if (got == 0) {
                sources[index]->reset();
            } else {
                sinks[index]->append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
    return 0;
}

ChildExit exit_from_status(int status) {
    ChildExit exit;
    if (WIFEXITED(status)) {
        exit.has_code = true;
        exit.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        exit.has_code = false;
        exit.signal = WTERMSIG(status);
    } else {
        internal_error("a reaped child neither exited nor was killed");
    }
    return exit;
}

ChildFailure failure(ChildFailureKind kind, std::string reason) {
    return ChildFailure{kind, std::move(reason)};
}

} // namespace

Expected<ChildResult, ChildFailure> run_child_process(const std::string& program,
                                                      const std::vector<std::string>& arguments,
                                                      std::string input) {
    auto stdin_pipe = make_pipe();
    if (!stdin_pipe) {
        return unexpected(failure(ChildFailureKind::StartFailed, stdin_pipe.error()));
    }
    auto stdout_pipe = make_pipe();
    if (!stdout_pipe) {
        return unexpected(failure(ChildFailureKind::StartFailed, stdout_pipe.error()));
    }
    auto stderr_pipe = make_pipe();
    if (!stderr_pipe) {
        return unexpected(failure(ChildFailureKind::StartFailed, stderr_pipe.error()));
    }

    SpawnSetup setup;
    if (const int error = setup.prepare(stdin_pipe->read_end.get(), stdout_pipe->write_end.get(),
                                        stderr_pipe->write_end.get());
        error != 0) {
        return unexpected(failure(ChildFailureKind::StartFailed, system_error_text(error)));
    }

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawn_error =
        ::posix_spawnp(&pid, program.c_str(), setup.actions(), setup.attributes(), argv.data(), environ);
    if (spawn_error != 0) {
        const ChildFailureKind kind =
            spawn_error == ENOENT ? ChildFailureKind::NotFound : ChildFailureKind::StartFailed;
        return unexpected(failure(kind, system_error_text(spawn_error)));
    }

    // The child holds its own copies; ours would keep the pipes from ever
    // reporting their ends.
    stdin_pipe->read_end.reset();
    stdout_pipe->write_end.reset();
    stderr_pipe->write_end.reset();

    WriterOutcome writer_outcome;
    std::thread writer;
    if (input.empty()) {
        stdin_pipe->write_end.reset();
    } else {
        try {
            writer = std::thread(writer_body, std::move(stdin_pipe->write_end), std::move(input),
                                 std::ref(writer_outcome));
        } catch (const std::system_error& error) {
            stdin_pipe->write_end.reset();
            kill_and_reap(pid);
            internal_error(std::string("cannot start the thread feeding a child process: ") +
                           error.what());
        }
    }

    ChildResult result;
    int read_error = 0;
    try {
        read_error = drain_outputs(stdout_pipe->read_end, stderr_pipe->read_end,
                                   result.standard_output, result.standard_error);
    } catch (...) {
        // Out of memory for the outputs: still leave no child and no
        // joinable thread behind (destroying one would terminate).
        kill_and_reap(pid);
        if (writer.joinable()) {
            writer.join();
        }
        throw;
    }
    if (read_error != 0) {
        kill_and_reap(pid);
        if (writer.joinable()) {
            writer.join();
        }
        return unexpected(failure(ChildFailureKind::ReadFailed, system_error_text(read_error)));
    }
    auto status = wait_for_child(pid);
    if (!status) {
        // Without a status the child may still be running: end it so that
        // the writer's pipe closes and the join below returns. ECHILD means
        // it was reaped behind our back (SIGCHLD ignored): it has ended, and
        // its number may already belong to another process.
        if (status.error() != ECHILD) {
            kill_and_reap(pid);
        }
        if (writer.joinable()) {
            writer.join();
        }
        return unexpected(failure(ChildFailureKind::ReadFailed, system_error_text(status.error())));
    }
    if (writer.joinable()) {
        writer.join();
    }
    if (writer_outcome.abnormal) {
        return unexpected(failure(ChildFailureKind::WriterAbnormal, ""));
    }
    result.exit = exit_from_status(*status);
    result.stdin_error = std::move(writer_outcome.error);
    return result;
}

void ignore_broken_pipe_signal() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
}

} // namespace tovrin

// Internal errors: broken invariants of the program itself, as opposed to
// problems with the user's input (those are Diagnostic values). Raising one
// unwinds to the program entry or to the top of the thread that raised it,
// which prints the message and ends the process with status 101.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tovrin {

inline constexpr int kInternalErrorExitStatus = 101;

class InternalError : public std::runtime_error {
public:
    explicit InternalError(const std::string& message) : std::runtime_error(message) {}
};

// Raises an InternalError with the given message.
[[noreturn]] void internal_error(std::string_view message);

// Raises an InternalError when the condition does not hold.
inline void internal_check(bool condition, std::string_view message) {
    if (!condition) {
        internal_error(message);
    }
}

// Prints an internal error's message on standard error and ends the process
// with status 101. Used at the program entry and at the top of every thread.
[[noreturn]] void exit_on_internal_error(const std::exception& error);

// Runs body and turns any escaping exception into the internal-error exit.
// Every thread the program starts runs its work through this.
template <typename Body>
void run_guarded(Body&& body) {
    try {
        body();
    } catch (const std::exception& error) {
        exit_on_internal_error(error);
    } catch (...) {
        exit_on_internal_error(std::runtime_error("unknown internal error"));
    }
}

} // namespace tovrin

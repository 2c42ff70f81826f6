// Holding back SIGINT and SIGTERM while a command makes changes that it must
// undo as a whole. While a DeferredInterrupts lives, either signal only
// records its number; the command looks at the record between its steps,
// undoes what it did, and then ends the process by the recorded signal, as
// the signal would have ended it at once.
#pragma once

#include <string_view>

namespace tovrin {

class DeferredInterrupts {
public:
    // Installs the recording handlers. A signal that is ignored stays
    // ignored (a shell starts background jobs with SIGINT ignored).
    DeferredInterrupts();
    // Puts back the handlers that were in place before.
    ~DeferredInterrupts();
    DeferredInterrupts(const DeferredInterrupts&) = delete;
    DeferredInterrupts& operator=(const DeferredInterrupts&) = delete;

    // Ends the process by the recorded signal with its default action;
    // returns when no signal was recorded.
    void end_by_recorded_signal();
};

// The first SIGINT or SIGTERM recorded since a DeferredInterrupts was made,
// or 0. Safe on any thread.
int recorded_interrupt();

// "SIGINT" or "SIGTERM" for a recorded signal.
std::string_view interrupt_name(int signal_number);

} // namespace tovrin

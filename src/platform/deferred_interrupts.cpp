// The handler does nothing but store the signal number in a lock-free
// atomic, so it may run on any thread at any moment; all the real work (the
// rollback, the messages) happens in ordinary code that polls the record.
// SA_RESTART keeps the pipes and waits of running git children going: the
// step in progress finishes, and the command stops at its next check.

#include "platform/deferred_interrupts.h"

#include <atomic>
#include <csignal>

namespace tovrin {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

std::atomic<int> g_recorded{0};
static_assert(std::atomic<int>::is_always_lock_free,
              "the signal handler may only touch lock-free atomics");

// The handlers in place before, restored by the destructor.
struct sigaction g_previous[2];
bool g_installed[2] = {false, false};

extern "C" void record_interrupt(int signal_number) {
    int none = 0;
    g_recorded.compare_exchange_strong(none, signal_number);
}

} // namespace

DeferredInterrupts::DeferredInterrupts() {
    g_recorded.store(0);
    for (int i = 0; i < 2; ++i) {
        g_installed[i] = false;
        struct sigaction current {};
        if (::sigaction(kSignals[i], nullptr, &current) != 0) {
            continue;
        }
        if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = record_interrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (::sigaction(kSignals[i], &action, &g_previous[i]) == 0) {
            g_installed[i] = true;
        }
    }
}

DeferredInterrupts::~DeferredInterrupts() {
    for (int i = 0; i < 2; ++i) {
        if (g_installed[i]) {
            ::sigaction(kSignals[i], &g_previous[i], nullptr);
            g_installed[i] = false;
        }
    }
}

void DeferredInterrupts::end_by_recorded_signal() {
    const int signal_number = g_recorded.load();
    if (signal_number == 0) {
        return;
    }
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal_number, &default_action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal_number);
}

int recorded_interrupt() {
    return g_recorded.load();
}

std::string_view interrupt_name(int signal_number) {
    return signal_number == SIGINT ? "SIGINT" : "SIGTERM";
}

} // namespace tovrin

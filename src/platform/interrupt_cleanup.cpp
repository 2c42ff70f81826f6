#include "platform/interrupt_cleanup.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace tovrin {
namespace {

// Room for a full batch of write-backs (ReplacementBatch::kCapacity) twice
// over. The table is static and untouched pages cost nothing.
constexpr int kSlotCount = 512;
constexpr std::size_t kPathCapacity = PATH_MAX;

// A slot goes Free -> Filling -> Ready while a path is recorded, and back to
// Free when it is forgotten. The handler claims a Ready slot by moving it to
// Cleaning, so that no thread can refill the path while it is being unlinked;
// a slot that reached Cleaning is never reused, as the process is ending.
enum SlotState : int { Free = 0, Filling = 1, Ready = 2, Cleaning = 3 };

struct TemporarySlot {
    std::atomic<int> state{Free};
    char path[kPathCapacity] = {}; // zero, so that the table is constant-initialised
};

static_assert(std::atomic<int>::is_always_lock_free,
              "the signal handler may only touch lock-free atomics");

// Static storage: nothing is allocated when a path is recorded or removed.
// Constant-initialised to zero, the table lies in storage the system hands
// out zeroed on first touch; a dynamic initialiser would write all of its
// pages at every start.
constinit TemporarySlot g_slots[kSlotCount];

// Only async-signal-safe calls: atomics, unlink, sigaction and raise.
extern "C" void remove_temporaries_and_reraise(int signal_number) {
    for (TemporarySlot& slot : g_slots) {
        int expected = Ready;
        if (slot.state.compare_exchange_strong(expected, Cleaning, std::memory_order_acquire)) {
            ::unlink(slot.path);
        }
    }
    // End the way the signal would have ended the process without us. The
    // signal stays blocked until the handler returns, and is then delivered
    // with its default action.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal_number, &default_action, nullptr);
    ::raise(signal_number);
}

} // namespace

void install_interrupt_cleanup() {
    for (const int signal_number : {SIGINT, SIGTERM}) {
        struct sigaction current {};
        if (::sigaction(signal_number, nullptr, &current) != 0) {
            continue;
        }
        // A shell starts background jobs with SIGINT ignored; keep it so.
        if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = remove_temporaries_and_reraise;
        sigemptyset(&action.sa_mask);
        // One handler at a time on a thread: the second signal waits.
        sigaddset(&action.sa_mask, SIGINT);
        sigaddset(&action.sa_mask, SIGTERM);
        ::sigaction(signal_number, &action, nullptr);
    }
}

int register_temporary_file(std::string_view path) {
    if (path.size() >= kPathCapacity) {
        return kNoTemporarySlot;
    }
    for (int index = 0; index < kSlotCount; ++index) {
        TemporarySlot& slot = g_slots[index];
        int expected = Free;
        if (slot.state.compare_exchange_strong(expected, Filling, std::memory_order_acquire)) {
            std::memcpy(slot.path, path.data(), path.size());
            slot.path[path.size()] = '\0';
            slot.state.store(Ready, std::memory_order_release);
            return index;
        }
    }
    return kNoTemporarySlot;
}

void unregister_temporary_file(int slot) {
    if (slot < 0 || slot >= kSlotCount) {
        return;
    }
    // Fails only when the handler is cleaning the slot; it then stays claimed.
    int expected = Ready;
    g_slots[slot].state.compare_exchange_strong(expected, Free, std::memory_order_acq_rel);
}

} // namespace tovrin

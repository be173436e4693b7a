#include <signal.h>

#include "platform/interrupt.h"

namespace platform {
namespace {

// A lock-free atomic may be set from a signal handler.
std::atomic<bool>* g_stop = nullptr;
static_assert(std::atomic<bool>::is_always_lock_free);

void OnSignal(int) { g_stop->store(true); }

}  // namespace

void StopOnInterrupt(std::atomic<bool>& stop) {
    g_stop = &stop;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace platform

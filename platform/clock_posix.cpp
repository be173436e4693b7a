#include <cerrno>
#include <ctime>

#include "platform/clock.h"

namespace platform {

std::uint32_t MilliClock() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

void SleepMs(std::uint32_t ms) {
    timespec req{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // A signal must not shorten the pacing the controller expects.
    while (nanosleep(&req, &req) == -1 && errno == EINTR) {
    }
}

}  // namespace platform

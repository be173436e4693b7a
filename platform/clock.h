#pragma once
// Millisecond clock and sleep, the two timing services the serial link and the
// monitor rely on.
#include <cstdint>

namespace platform {

// Milliseconds from an arbitrary, monotonic origin. Wraps in unsigned 32-bit
// arithmetic, so callers compare unsigned differences only.
std::uint32_t MilliClock();

// Blocks the calling thread for at least `ms` milliseconds.
void SleepMs(std::uint32_t ms);

}  // namespace platform

/*
 * Maps MilliClock to timeGetTime and SleepMs to Sleep, both in milliseconds.
 */
#include <windows.h>

#include <mmsystem.h>

#include "platform/clock.h"

namespace platform {

std::uint32_t MilliClock() { return static_cast<std::uint32_t>(timeGetTime()); }

void SleepMs(std::uint32_t ms) { Sleep(ms); }

}  // namespace platform

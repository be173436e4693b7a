#pragma once
// Ctrl+C while a long command runs (monitor): instead of ending the process
// mid-row, it sets a flag the command's loop checks, so the command ends
// after its current step with its output whole and its usual exit status.
#include <atomic>

namespace platform {

// From now on Ctrl+C, Ctrl+Break and a request to end the program (SIGTERM;
// on Windows the console window being closed) set `stop`.
void StopOnInterrupt(std::atomic<bool>& stop);

}  // namespace platform

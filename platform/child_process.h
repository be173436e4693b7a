#pragma once
// Running this program again as a child, for work the single-port link
// cannot do twice in one process (a backup of each of several units at
// once).
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The running executable's full path.
std::string ExecutablePath();

// Starts `program` with `args` (without the program name), sharing the
// standard streams. Returns an id for WaitForChild, or -1 when it could
// not be started.
std::intptr_t StartChild(const std::string& program, const std::vector<std::string>& args);

// Waits for the child and returns its exit status (-1 when it did not end
// normally).
int WaitForChild(std::intptr_t child);

}  // namespace platform

#include <unistd.h>

#include <cstdlib>

#include "platform/user_environment.h"

namespace platform {

std::string UserStateFolder(const std::string& name) {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') {
        return std::string(state) + "/" + name;
    }
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/state/" + name;
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

}  // namespace platform

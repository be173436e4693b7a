/*
 * Answers each session question from POSIX calls and environment variables; the functions share no
 * state and need no order of calls.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/user_environment.h"

namespace platform {

std::string UserStateFolder(const std::string& name) {
    // Only an absolute XDG_STATE_HOME counts; a relative or empty one falls back to HOME.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') {
        return std::string(state) + "/" + name;
    }
    const char* home = std::getenv("HOME");
    // Without HOME the path is relative: ./.local/state/NAME.
    return std::string(home && *home ? home : ".") + "/.local/state/" + name;
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }
bool StandardOutputTakesColour() { return ::isatty(STDOUT_FILENO) == 1; }

std::string UserName() {
    // The account the process runs as; $USER only when it has no entry
    // (a container's bare uid).
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
        return entry->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

std::string HostName() {
    char name[256] = {};
    // The last byte is never passed, so the zeroed buffer keeps a NUL even when the name is cut
    // short.
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

}  // namespace platform

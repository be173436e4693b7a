#include <windows.h>

#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "platform/user_environment.h"

namespace platform {

std::string UserStateFolder(const std::string& name) {
    const char* local = std::getenv("LOCALAPPDATA");
    return std::string(local && *local ? local : ".") + "\\" + name;
}

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

bool StandardInputIsTerminal() { return _isatty(_fileno(stdin)) != 0; }

}  // namespace platform

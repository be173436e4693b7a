/*
 * Answers the session questions from Win32 and C runtime calls, passing wide results through
 * Narrow; only the colour check changes state, the console's mode.
 */
#include <windows.h>

#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "platform/user_environment.h"
#include "platform/widen_win32.h"

namespace platform {

std::string UserStateFolder(const std::string& name) {
    const char* local = std::getenv("LOCALAPPDATA");
    // Without LOCALAPPDATA the folder is relative to the working directory: .\NAME.
    return std::string(local && *local ? local : ".") + "\\" + name;
}

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }
bool StandardOutputTakesColour() {
    if (_isatty(_fileno(stdout)) == 0) return false;
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // A terminal handle with no console mode, such as a device that is not a console, gets no
    // colour.
    if (out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode)) return false;
    // Windows 10's console reads escape codes only in this mode.
    return SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::string UserName() {
    wchar_t name[257] = {};
    DWORD size = 257;
    // Any failure, a name past the 257-character buffer included, gives an empty name.
    return GetUserNameW(name, &size) ? Narrow(name) : std::string();
}

std::string HostName() {
    wchar_t name[256] = {};
    DWORD size = 256;
    return GetComputerNameExW(ComputerNameDnsHostname, name, &size) ? Narrow(name) : std::string();
}

unsigned long ProcessId() { return GetCurrentProcessId(); }

bool StandardInputIsTerminal() { return _isatty(_fileno(stdin)) != 0; }

}  // namespace platform

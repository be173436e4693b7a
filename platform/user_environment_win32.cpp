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
bool StandardOutputTakesColour() {
    if (_isatty(_fileno(stdout)) == 0) return false;
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode)) return false;
    // Windows 10's console reads escape codes only in this mode.
    return SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

namespace {

std::string Narrow(const wchar_t* wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string utf8(static_cast<std::size_t>(n - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

}  // namespace

std::string UserName() {
    wchar_t name[257] = {};
    DWORD size = 257;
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

/*
 * Starts and waits for child processes with CreateProcessW. The program and its arguments are
 * joined into one quoted command line. The child's process handle, cast to an integer, is the id
 * that WaitForChild takes and then closes, so each id can be waited on once.
 */
#include <windows.h>

#include <string>

#include "platform/child_process.h"
#include "platform/widen_win32.h"

namespace platform {
namespace {

// One argument quoted as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& arg) {
    // A non-empty argument with no space, tab or quote passes as it is; an empty one becomes "".
    // Backslashes stay literal except before a quote. Before an inner quote they are doubled plus
    // one to escape it, and before the closing quote they are doubled. For example, a\"b becomes
    // "a\\\"b".
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

}  // namespace

std::string ExecutablePath() {
    wchar_t path[MAX_PATH * 4] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    if (n == 0) return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(n), out.data(), size, nullptr, nullptr);
    return out;
}

std::intptr_t StartChild(const std::string& program, const std::vector<std::string>& args) {
    std::wstring line = Quoted(Widen(program));
    for (const std::string& a : args) line += L" " + Quoted(Widen(a));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Passing TRUE makes the child inherit the parent's inheritable handles, which is how it
    // shares the standard streams.
    if (!CreateProcessW(Widen(program).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &info)) {
        return -1;
    }
    // Only the process handle is needed for waiting, so the thread handle is closed at once.
    CloseHandle(info.hThread);
    return reinterpret_cast<std::intptr_t>(info.hProcess);
}

int WaitForChild(std::intptr_t child) {
    const HANDLE process = reinterpret_cast<HANDLE>(child);
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    const bool got = GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return got ? static_cast<int>(code) : -1;
}

}  // namespace platform

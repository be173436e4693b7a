/*
 * Carries out the raw data-log files with Win32 handles. CreateNewFile opens with CREATE_NEW and
 * no sharing, and keeps the last error per thread for LastFileErrorText. WriteAll, TruncateFile
 * and CloseFile act on the handle it gave.
 */
#include <string>

#include "platform/files.h"
#include "platform/system_error_win32.h"
#include "platform/widen_win32.h"

namespace platform {
namespace {

thread_local DWORD t_lastFileError = 0;

}  // namespace

std::string ExecutableFolder() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring full(path, n);
    // Cuts after the last separator of either kind, then converts UTF-16 to UTF-8 in two passes,
    // the first only measuring: "C:\Tools\app.exe" gives "C:\Tools\".
    full = full.substr(0, full.find_last_of(L"\\/") + 1);
    const int len = WideCharToMultiByte(CP_UTF8, 0, full.data(), static_cast<int>(full.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(len), '\0');
    WideCharToMultiByte(CP_UTF8, 0, full.data(), static_cast<int>(full.size()), utf8.data(), len,
                        nullptr, nullptr);
    return utf8;
}

CreateResult CreateNewFile(const std::string& path, FileHandle& handle) {
    // Share mode 0 keeps every other opener out for as long as this handle is open.
    handle = CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return CreateResult::kCreated;
    t_lastFileError = GetLastError();
    return t_lastFileError == ERROR_FILE_EXISTS ? CreateResult::kExists : CreateResult::kFailed;
}

std::string LastFileErrorText() { return SystemErrorText(t_lastFileError); }

std::size_t WriteAll(FileHandle file, const void* bytes, std::size_t count) {
    DWORD written = 0;
    // A single WriteFile call; `written` is what the system took, whether or not the call failed.
    if (!WriteFile(file, bytes, static_cast<DWORD>(count), &written, nullptr)) return written;
    return written;
}

void TruncateFile(FileHandle file, std::uint64_t size) {
    LARGE_INTEGER pos{};
    pos.QuadPart = static_cast<LONGLONG>(size);
    // SetEndOfFile cuts at the current position, so the pointer is moved first and stays at
    // `size`.
    if (SetFilePointerEx(file, pos, nullptr, FILE_BEGIN)) SetEndOfFile(file);
}

void CloseFile(FileHandle file) {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

}  // namespace platform

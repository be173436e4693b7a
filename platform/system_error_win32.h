#pragma once
// The system's own words for a Win32 error code, as one plain line for a
// message box.
#include <windows.h>

#include <string>

namespace platform {

inline std::string SystemErrorText(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string result;
    for (DWORD i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') continue;
        result.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    if (text) LocalFree(text);
    while (!result.empty() && (result.back() == ' ' || result.back() == '.')) result.pop_back();
    return result.empty() ? "error " + std::to_string(error) : result;
}

}  // namespace platform

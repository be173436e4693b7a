/*
 * Puts the core's texts into modal message boxes whose caption is the executable's name.
 * ShowMessage and AskOkCancel take the text as payload bytes, and ShowInformation takes it as
 * UTF-8.
 */
#include "win32/message_boxes_win32.h"

#include "win32/wide_text.h"

namespace zn84::win32 {

std::wstring AppTitle() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A return equal to the buffer size means the path was cut short, so the buffer doubles
        // and the call repeats: a full 260 becomes 520.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind(L'.');
    // Requiring dot > 0 leaves a name that only starts with a dot whole.
    if (dot != std::wstring::npos && dot > 0) name.resize(dot);
    return name;
}

// The core's texts are bytes; shown one byte to one character, like replies.
void ShowMessage(HWND owner, std::string_view text) {
    MessageBoxW(owner, BytesToText(text).c_str(), AppTitle().c_str(), MB_OK | MB_ICONEXCLAMATION);
}

bool AskOkCancel(HWND owner, std::string_view text) {
    return MessageBoxW(owner, BytesToText(text).c_str(), AppTitle().c_str(),
                       MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDOK;
}

void ShowInformation(HWND owner, std::string_view text) {
    MessageBoxW(owner, Widen(text).c_str(), AppTitle().c_str(), MB_OK | MB_ICONINFORMATION);
}

}  // namespace zn84::win32

#pragma once
// The application's message boxes on Windows: the text, the program's name as
// caption, the exclamation icon; OK, or OK and Cancel with Cancel the default.
#include <windows.h>

#include <string>
#include <string_view>

namespace zn84::win32 {

// The executable's file name without its folder and extension.
std::wstring AppTitle();

void ShowMessage(HWND owner, std::string_view text);
bool AskOkCancel(HWND owner, std::string_view text);

// What the program says about itself (--help, --version): the information
// icon instead of the exclamation. `text` is UTF-8.
void ShowInformation(HWND owner, std::string_view text);

}  // namespace zn84::win32

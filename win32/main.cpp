// zn84-duze for Windows: the dialog and nothing else. "--port NAME" (or
// --port=NAME) puts NAME in the port box at start, as on Linux.
#include <windows.h>
// commctrl.h and shellapi.h need windows.h first.
#include <commctrl.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <string_view>

#include "win32/wide_text.h"
#include "win32/win32_dialog_view.h"

namespace {

std::optional<std::string> PortArgument() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr) return std::nullopt;
    std::optional<std::string> port;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view arg = argv[i];
        if (arg == L"--port" && i + 1 < argc) {
            port = zn84::win32::Narrow(argv[++i]);
        } else if (arg.substr(0, 7) == L"--port=") {
            port = zn84::win32::Narrow(arg.substr(7));
        }
    }
    LocalFree(argv);
    return port;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    zn84::win32::Win32DialogView dialog(PortArgument());
    dialog.Run(instance);  // ends only through Exit; its result is not needed
    return 0;
}

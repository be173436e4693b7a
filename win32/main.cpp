// zn84-duze for Windows: the dialog and nothing else. The command line is
// the dialog's one parser (dialog/start_options.h): "--port NAME" (or
// --port=NAME) puts NAME in the port box at start, as on Linux; --help (or
// /?) and --version answer in a message box, as Windows programs without a
// console do, and the program ends.
#include <windows.h>
// commctrl.h and shellapi.h need windows.h first.
#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <string_view>
#include <vector>

#include "dialog/start_options.h"
#include "win32/message_boxes_win32.h"
#include "win32/wide_text.h"
#include "win32/win32_dialog_view.h"

namespace {

// The exit status of a command line the program cannot use, as on Linux.
constexpr int kBadUsage = 2;

std::vector<std::string> Arguments() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    if (argv == nullptr) return args;
    for (int i = 1; i < argc; ++i) args.push_back(zn84::win32::Narrow(argv[i]));
    LocalFree(argv);
    return args;
}

// One short line per option, so the message box does not wrap them.
std::string UsageText() {
    return zn84::VersionText() +
           "Sets up and watches a ZN84 engine controller over a serial port.\n"
           "\n"
           "Usage: zn84-duze [--port NAME] [--no-history]\n"
           "\n"
           "--port NAME\tstart with NAME in the port box\n"
           "--no-history\tkeep no snapshot of the units read\n"
           "--help, /?\tshow this text\n"
           "--version\tshow the version\n"
           "\n"
           "NAME is a COM port: COM1 ... COM20, or the one the Device Manager shows for the "
           "adapter under \"Ports (COM & LPT)\". Nothing is opened until you press Open. "
           "Without --port the box shows the port that opened last (under its new name "
           "when its USB adapter moved), or COM3.\n"
           "\n"
           "After each READ and Save the unit's settings are kept in "
           "%LOCALAPPDATA%\\zn84\\units\\SERIAL (or under ZN84_HISTORY).\n";
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using zn84::StartOptions;
    const std::vector<std::string> kept = Arguments();
    const std::vector<std::string_view> args(kept.begin(), kept.end());
    const StartOptions options = zn84::ParseStartOptions(args);
    switch (options.action) {
        case StartOptions::Action::kHelp:
            zn84::win32::ShowInformation(nullptr, UsageText());
            return 0;
        case StartOptions::Action::kVersion:
            zn84::win32::ShowInformation(nullptr, zn84::VersionText());
            return 0;
        case StartOptions::Action::kUsageError:
            zn84::win32::ShowMessage(nullptr, options.error + " (see zn84-duze --help)");
            return kBadUsage;
        case StartOptions::Action::kRun:
            break;
    }
    if (!options.unknown.empty()) {
        zn84::win32::ShowMessage(
            nullptr, "unknown argument \"" + options.unknown + "\" (see zn84-duze --help)");
        return kBadUsage;
    }

    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    zn84::win32::Win32DialogView dialog(
        options.hasPort ? std::optional(options.port) : std::nullopt,
        zn84::HistoryFolderFor(options));
    dialog.Run(instance);  // ends only through Exit; its result is not needed
    return 0;
}

/*
 * Answers the command line before any toolkit starts: ParseCommandLine feeds argv to the dialog's
 * shared option parser, UsageText and NoDisplayText build the printed texts, and
 * NoDisplayAvailable decides, on X11/Wayland builds only, whether Qt could find a screen. The
 * views handed to the parser point into argv, so they stay valid as long as argv does.
 */
#include "app/command_line.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "monitor/data_log.h"

namespace zn84 {
namespace {

// An empty value counts as unset, so a DISPLAY set to nothing still means no display.
bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

}  // namespace

StartOptions ParseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    // Index 0 is the program name, so only the arguments after it are parsed.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return ParseStartOptions(args);
}

std::string UsageText() {
    std::string text =
        "Usage: zn84-duze [--port NAME] [--no-history]\n"
        "Sets up and watches a ZN84 engine controller over a serial port.\n"
        "\n"
        "  --port NAME   start with NAME in the port box instead of COM3; nothing\n"
        "                is opened until you press Open. NAME is anything the box\n"
        "                takes: COM1 ... COM20, a device path (/dev/ttyUSB0), or a\n"
        "                name under /dev/ (ttyUSB0). Without it, the port that\n"
        "                opened last (under its new name if its USB adapter moved)\n"
        "  --no-history  keep no snapshot of the units read; without it, each READ\n"
        "                and Save keeps the unit's settings in\n"
        "                ~/.local/state/zn84/units/SERIAL (or under $ZN84_HISTORY)\n"
        "  --help        show this text and exit\n"
        "  --version     show the version and exit\n"
        "\n"
        "The tool needs a desktop session (X11 or Wayland). Without one, run it on\n"
        "a virtual screen: xvfb-run -a zn84-duze\n"
        "Exit status: 0 after Exit or Escape, 1 when there is no display to show\n"
        "the dialog on, 2 on bad usage.\n";
    // Only the character '1' selects the data-log line; any other switch value prints the no-log
    // line.
    text += g_cLogSwitch == '1'
                ? "This build writes the CSV data log beside the executable.\n"
                : "This build writes no data log (built with -DZN84_DATA_LOG=ON, it does).\n";
    return text;
}

std::string NoDisplayText(std::string_view program) {
    std::string text =
        "zn84-duze: no display to show the dialog on; run it inside a desktop session, "
        "or on a virtual screen with: xvfb-run -a ";
    // An empty program name falls back to the tool's own name, so the hint can still be pasted.
    text.append(program.empty() ? std::string_view("zn84-duze") : program);
    return text + "\n";
}

bool NoDisplayAvailable(int argc, const char* const* argv) {
#if defined(_WIN32) || defined(__APPLE__)
    (void)argc;
    (void)argv;
    return false;
#else
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM")) return false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Qt takes its options with one dash or two.
        for (std::string_view own : {"-platform", "--platform", "-display", "--display"}) {
            // When arg equals own, the first test ends the check, so the index is read only when
            // arg is longer: "-display=:0" matches, "-displayX" does not.
            if (arg == own || (arg.starts_with(own) && arg[own.size()] == '=')) return false;
        }
    }
    return true;
#endif
}

}  // namespace zn84

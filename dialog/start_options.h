#pragma once
// The dialog's command line, the same on every system: --port NAME (or
// --port=NAME) puts NAME in the port box at start, --no-history keeps no
// snapshots of the units read, --help and --version answer at once. Each front end shows the
// answers in its own way (standard output on Linux, a message box on Windows) and words its own
// usage text.
#include <span>
#include <string>
#include <string_view>

#include "link/port_messages.h"

namespace zn84 {

struct StartOptions {
    enum class Action { kRun, kHelp, kVersion, kUsageError };
    Action action = Action::kRun;
    bool hasPort = false;
    bool noHistory = false;
    std::string port;     // as given, for the port box
    std::string error;    // for kUsageError: what was wrong, one line
    std::string unknown;  // the first argument none of the above takes
};

// Reads `args` (without the program's name). --help (also -h, and /? on
// Windows) and --version answer at once, whatever else the line holds; an
// empty port name is a usage error, but a later --help still wins.
// Arguments it does not know are noted in `unknown` and left for the front
// end to judge (Qt takes options of its own).
StartOptions ParseStartOptions(std::span<const std::string_view> args,
                               PortSystem system = kThisPortSystem);

// Where the dialog keeps the units' snapshots: the default history store
// ($ZN84_HISTORY, else the user's own), or nothing (empty) with --no-history.
std::string HistoryFolderFor(const StartOptions& options);

// The one line --version shows, newline included: the product, its version
// and whether this build writes the data log.
std::string VersionText();

}  // namespace zn84

/*
 * Parses the command line into StartOptions, and derives the history folder and the version line
 * from them. ParseStartOptions walks the arguments once. Help and version return at once,
 * --no-history sets a flag, and --port takes its value from the next argument or from after "=".
 * Anything else is kept only if it is the first unknown argument.
 */
#include "dialog/start_options.h"

#include "history/unit_history.h"
#include "monitor/data_log.h"
#include "res/dialog_template.h"

namespace zn84 {

StartOptions ParseStartOptions(std::span<const std::string_view> args, PortSystem system) {
    StartOptions options;
    constexpr std::string_view kPortEq = "--port=";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h" || (system == PortSystem::kWindows && arg == "/?")) {
            options.action = StartOptions::Action::kHelp;
            return options;
        }
        if (arg == "--version") {
            options.action = StartOptions::Action::kVersion;
            return options;
        }
        if (arg == "--no-history") {
            options.noHistory = true;
            continue;
        }
        std::string_view port;
        if (arg == "--port") {
            // A trailing --port with nothing after it leaves port empty, which becomes a usage
            // error below. Otherwise the next argument is consumed as the name, even one that
            // starts with "--".
            if (i + 1 < args.size()) port = args[++i];
        } else if (arg.starts_with(kPortEq)) {
            port = arg.substr(kPortEq.size());
        } else {
            if (options.unknown.empty()) options.unknown = std::string(arg);
            continue;
        }
        if (port.empty()) {
            // Remember the error but keep looking: --help later on still wins.
            options.action = StartOptions::Action::kUsageError;
            options.error = system == PortSystem::kWindows
                                ? "--port needs a port name, e.g. --port COM4"
                                : "--port needs a port name, e.g. --port /dev/ttyUSB0";
            continue;
        }
        // A later --port replaces an earlier one. A valid --port after an empty one sets the port
        // but leaves the usage error and its message standing.
        options.hasPort = true;
        options.port = std::string(port);
    }
    return options;
}

std::string HistoryFolderFor(const StartOptions& options) {
    return options.noHistory ? std::string() : history::DefaultHistoryFolder();
}

std::string VersionText() {
    // The template's caption is the product and its one version.
    std::string text(MainDialogTemplate().caption);
    if (g_cLogSwitch == '1') text += " (with data log)";
    return text + "\n";
}

}  // namespace zn84

// zn84-sim: a ZN84 controller on a pseudo-terminal. Point the tool at the
// device path printed on the first line of stdout (or at the --link path).
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/clock.h"
#include "sim/live_switches.h"
#include "sim/pty_line.h"
#include "sim/server.h"
#include "zn84/version.h"

namespace {

// Printed to stderr after a parse error (exit 2) and to stdout for --help (exit 0).
constexpr const char* kUsage =
    "Usage: zn84-sim [options]\n"
    "Simulates a ZN84 engine controller on a pseudo-terminal. The first line on\n"
    "stdout names the device: \"zn84-sim: device /dev/pts/N\".\n"
    "\n"
    "  --link PATH           also make PATH a symlink to the device (removed on exit)\n"
    "  --mon-blanks          put a blank before every MON field\n"
    "  --serial TEXT         the unit's serial number (default 00412783)\n"
    "  --verbose             log every command and reply to stderr\n"
    "  --help                show this text\n"
    "  --version             show the version\n"
    "\n"
    "Faults (N = 0 switches a fault off; noise and padding stop at 65536 bytes):\n"
    "  --silent              never answer\n"
    "  --delay-ms N          wait N ms before each reply\n"
    "  --baud-pacing         keep to 38400-baud timing both ways (0.26 ms per byte)\n"
    "  --bad-bcc-every N     give every Nth reply a wrong check byte\n"
    "  --noise N             send N noise bytes (never STX) before each reply\n"
    "  --cut-frame           send only STX and half of each reply payload\n"
    "  --overlong N          pad each reply payload with blanks to N bytes\n"
    "  --hangup-after N      close the line after N replies, like an unplugged adapter\n"
    "  --silent-after N      answer nothing after N replies, the line left open (a unit\n"
    "                        that has stopped)\n"
    "  --forget-write CMD    answer OK to commands starting with CMD (e.g. \"is \") and\n"
    "                        change nothing: a unit that does not keep that setting\n"
    "  --ack TEXT            acknowledge with TEXT (e.g. 0) where OK is answered\n"
    "  --reply CMD=TEXT      answer TEXT to CMD, whatever the unit holds (e.g.\n"
    "                        \"tlr=-5\"); may be given more than once\n"
    "\n"
    "Live values, KEY being a monitor value's key (head_C, supply_V, rpm, run, ...;\n"
    "VALUE in its unit, seconds for a time; each may be given more than once):\n"
    "  --live KEY=VALUE      the value shows VALUE (battery low: --live supply_V=10.5)\n"
    "  --drift KEY=RATE      the value moves by RATE per second from the start, on top\n"
    "                        of what it would show (temperature rising: --drift head_C=2)\n"
    "  --freeze KEY          the value stays as it is at the start (heartbeat frozen:\n"
    "                        --freeze run)\n"
    "\n"
    "Options taking N also accept the form --option=N. SIGINT, SIGTERM or SIGHUP\n"
    "stops the simulator; exit status 0, 1 when the pty or link cannot be set up,\n"
    "2 on bad usage.\n";

// Collected in full before anything is opened, so a bad argument never leaves a pty or link
// behind.
struct Options {
    std::vector<zn84::sim::LiveValue> liveValues;  // in the order given
    zn84::sim::FaultOptions faults;
    std::string linkPath;
    bool monBlanks = false;
    std::string serial;
    bool verbose = false;
    bool help = false;
    bool version = false;
};

// Takes only plain decimal digits that fit 32 bits: "-1", "+5", "5ms", "" and any value above
// 4294967295 all give nothing.
std::optional<std::uint32_t> ParseCount(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Returns nothing (after a message) when the command line is unusable.
std::optional<Options> ParseArguments(int argc, char** argv) {
    Options options;
    auto& faults = options.faults;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::optional<std::string_view> inlineValue;
        // Only arguments starting with "--" are split at their first '='. "--reply=tlr=-5" becomes
        // "--reply" with the value "tlr=-5", while "-v=1" stays whole and is reported as an
        // unknown option.
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        // Without an inline value, this consumes the next argument whatever it is, advancing i.
        // "--delay-ms --silent" therefore reads "--silent" as the number and fails, rather than
        // setting the flag.
        auto value = [&]() -> std::optional<std::string_view> {
            if (inlineValue) return inlineValue;
            if (i + 1 < argc) return std::string_view(argv[++i]);
            return std::nullopt;
        };
        auto count = [&](std::uint32_t& out) {
            const auto text = value();
            const auto parsed = text ? ParseCount(*text) : std::nullopt;
            if (!parsed) {
                std::fprintf(stderr, "zn84-sim: %.*s needs a number\n",
                             static_cast<int>(arg.size()), arg.data());
                return false;
            }
            out = *parsed;
            return true;
        };
        // Flags reject an inline value, so "--silent=1" is an error, not a way of switching the
        // fault on.
        auto flag = [&](bool& out) {
            if (inlineValue) {
                std::fprintf(stderr, "zn84-sim: %.*s takes no value\n",
                             static_cast<int>(arg.size()), arg.data());
                return false;
            }
            out = true;
            return true;
        };

        // Starts false, so an option that matches no branch fails the whole command line.
        bool ok = false;
        if (arg == "--help" || arg == "-h") {
            ok = flag(options.help);
        } else if (arg == "--version") {
            ok = flag(options.version);
        } else if (arg == "--verbose" || arg == "-v") {
            ok = flag(options.verbose);
        } else if (arg == "--mon-blanks") {
            ok = flag(options.monBlanks);
        } else if (arg == "--silent") {
            ok = flag(faults.silent);
        } else if (arg == "--baud-pacing") {
            ok = flag(faults.baudPacing);
        } else if (arg == "--cut-frame") {
            ok = flag(faults.cutFrame);
        } else if (arg == "--delay-ms") {
            ok = count(faults.delayMs);
        } else if (arg == "--bad-bcc-every") {
            ok = count(faults.badBccEvery);
        } else if (arg == "--noise") {
            ok = count(faults.noiseBytes);
        } else if (arg == "--overlong") {
            ok = count(faults.overlongBytes);
        } else if (arg == "--hangup-after") {
            ok = count(faults.hangupAfter);
        } else if (arg == "--silent-after") {
            ok = count(faults.silentAfter);
        } else if (arg == "--forget-write") {
            const auto command = value();
            ok = command && !command->empty();
            if (ok)
                faults.forgetWrite = std::string(*command);
            else
                std::fprintf(stderr, "zn84-sim: --forget-write needs a command\n");
        } else if (arg == "--ack") {
            const auto text = value();
            ok = text && !text->empty();
            if (ok)
                faults.ack = std::string(*text);
            else
                std::fprintf(stderr, "zn84-sim: --ack needs a text\n");
        } else if (arg == "--reply") {
            const auto text = value();
            const auto eq = text ? text->find('=') : std::string_view::npos;
            // The command before the first '=' must not be empty, but the text after it may be:
            // "tlr=" answers an empty reply, and "a=b=c" answers "b=c" to "a".
            ok = eq != std::string_view::npos && eq > 0;
            if (ok)
                faults.replies.emplace_back(text->substr(0, eq), text->substr(eq + 1));
            else
                std::fprintf(stderr, "zn84-sim: --reply needs CMD=TEXT\n");
        } else if (arg == "--serial") {
            const auto serial = value();
            ok = serial && !serial->empty();
            if (ok)
                options.serial = std::string(*serial);
            else
                std::fprintf(stderr, "zn84-sim: --serial needs a serial number\n");
        } else if (arg == "--live" || arg == "--drift" || arg == "--freeze") {
            using zn84::sim::LiveSwitch;
            const auto text = value();
            // A switch given as the last argument, without a value, is parsed as an empty text.
            // For --freeze, that text reaches the key lookup and earns the list of keys.
            const auto parsed = zn84::sim::ParseLiveValue(arg == "--live"    ? LiveSwitch::kLive
                                                          : arg == "--drift" ? LiveSwitch::kDrift
                                                                             : LiveSwitch::kFreeze,
                                                          text.value_or(""));
            ok = std::holds_alternative<zn84::sim::LiveValue>(parsed);
            if (ok) {
                // Kept in command-line order and applied in that order later, so a later switch
                // for the same field acts after an earlier one.
                options.liveValues.push_back(std::get<zn84::sim::LiveValue>(parsed));
            } else {
                std::fprintf(stderr, "zn84-sim: %.*s: %s\n", static_cast<int>(arg.size()),
                             arg.data(), std::get<std::string>(parsed).c_str());
            }
        } else if (arg == "--link") {
            const auto path = value();
            ok = path && !path->empty();
            if (ok)
                options.linkPath = std::string(*path);
            else
                std::fprintf(stderr, "zn84-sim: --link needs a path\n");
        } else {
            // Prints the argument as typed, so any inline "=value" appears in the message.
            std::fprintf(stderr, "zn84-sim: unknown option %s\n", argv[i]);
        }
        // Parsing stops at the first bad argument; main then prints the usage text.
        if (!ok) return std::nullopt;
    }
    return options;
}

// Atomic because the signal handler reads it. It is set only while Serve runs, so a signal before
// or after that does nothing.
std::atomic<zn84::sim::Server*> g_server{nullptr};

void OnStopSignal(int) {
    if (auto* server = g_server.load()) server->Stop();
}

// Points `path` at the device. An old symlink (left by a simulator that was
// killed) is replaced; anything else at that path is not ours to remove.
bool PlaceLink(const std::string& path, const std::string& device) {
    // lstat, not stat, so a symlink whose target is gone is still recognised as a link and
    // replaced.
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::fprintf(stderr, "zn84-sim: %s exists and is not a symlink\n", path.c_str());
            return false;
        }
        // The result is not checked: if the old link stays, symlink below fails with EEXIST and
        // that error is reported.
        unlink(path.c_str());
    }
    if (symlink(device.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "zn84-sim: symlink %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// Removes the link only while it still points at our device: another
// simulator may have taken the name over since.
void RemoveLink(const std::string& path, const std::string& device) {
    // readlink does not add a terminator, so only the first n bytes are compared. A target longer
    // than 255 bytes is cut short, never equals the device, and its link is left in place.
    char target[256] = {};
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (n > 0 && device == std::string_view(target, static_cast<std::size_t>(n))) {
        unlink(path.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --version are answered before any pty is opened, so they work where no pty can be
    // had.
    const auto options = ParseArguments(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (options->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options->version) {
        std::puts("zn84-sim " ZN84_VERSION);
        return 0;
    }

    std::string error;
    auto line = zn84::sim::PtyLine::Open(&error);
    if (!line) {
        std::fprintf(stderr, "zn84-sim: cannot open a pty: %s\n", error.c_str());
        return 1;
    }
    zn84::sim::Server server(std::move(*line), options->faults);
    // Settings and live values reach the model before the first byte is served. Each live value is
    // applied at the current MilliClock reading, so a drift counts from the simulator's start.
    server.WithModel([&](zn84::sim::ControllerModel& model) {
        model.SetMonBlanks(options->monBlanks);
        if (!options->serial.empty()) model.SetSerialNumber(options->serial);
        for (const auto& v : options->liveValues)
            zn84::sim::ApplyLiveValue(model, v, platform::MilliClock());
    });
    if (options->verbose) {
        server.SetLogger(
            [](const std::string& text) { std::fprintf(stderr, "zn84-sim: %s\n", text.c_str()); });
    }

    g_server.store(&server);
    // sa_flags stays 0, so SA_RESTART is not set: a blocking system call interrupted by one of
    // these signals returns EINTR instead of restarting.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // With SIGPIPE ignored, a write to a pipe whose reader has gone, such as stdout piped into a
    // script that exited, fails with EPIPE instead of ending the process.
    signal(SIGPIPE, SIG_IGN);

    // A reference into the server, which lives until main returns, so it is still valid for
    // RemoveLink after Serve.
    const std::string& device = server.SlavePath();
    // The link is placed before the device line is printed, so a script that waits for that line
    // finds the link already there. A failure exits 1 before serving.
    if (!options->linkPath.empty() && !PlaceLink(options->linkPath, device)) return 1;
    // Scripts wait for this line, so it goes out at once.
    std::printf("zn84-sim: device %s\n", device.c_str());
    if (!options->linkPath.empty()) std::printf("zn84-sim: link %s\n", options->linkPath.c_str());
    std::fflush(stdout);

    // Blocks until Stop is called from a signal, the line is hung up after the configured reply
    // count, or the line fails.
    const auto end = server.Serve();
    // Cleared before the server goes out of scope, so a late signal cannot reach a destroyed
    // object.
    g_server.store(nullptr);
    // Runs for every end reason, the failure included, and removes only a link still pointing at
    // this device.
    if (!options->linkPath.empty()) RemoveLink(options->linkPath, device);

    switch (end) {
        case zn84::sim::Server::EndReason::kStopped:
            return 0;
        // A hang-up asked for by --hangup-after is an expected end, so it exits 0 like a stop,
        // reporting how many replies went out.
        case zn84::sim::Server::EndReason::kHungUp:
            std::fprintf(stderr, "zn84-sim: line closed after %u replies\n", server.RepliesSent());
            return 0;
        case zn84::sim::Server::EndReason::kFailed:
            // Falls out of the switch to the failure message and exit status 1.
            break;
    }
    std::fprintf(stderr, "zn84-sim: the line failed\n");
    return 1;
}

// The dialog's command line as both front ends read it: the same answer
// for the same words on either system, except the Windows way of asking for
// help (/?) and the example port name in the error.
#include "dialog/start_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zn84 {
namespace {

using Action = StartOptions::Action;

TEST(StartOptions, EverySystemReadsTheSameWordsTheSameWay) {
    struct Case {
        std::vector<std::string_view> args;
        Action action;
        const char* port;     // nullptr: no port given
        const char* unknown;  // the first argument nobody takes
    };
    const Case cases[] = {
        {{}, Action::kRun, nullptr, ""},
        {{"--port", "COM4"}, Action::kRun, "COM4", ""},
        {{"--port=/dev/ttyUSB0(FTDI)"}, Action::kRun, "/dev/ttyUSB0(FTDI)", ""},
        {{"--port", "COM4", "--port=COM5"}, Action::kRun, "COM5", ""},
        // An empty name is refused, however it is given.
        {{"--port="}, Action::kUsageError, nullptr, ""},
        {{"--port"}, Action::kUsageError, nullptr, ""},
        {{"--port", ""}, Action::kUsageError, nullptr, ""},
        // --help and --version answer whatever else the line holds.
        {{"--port=", "--help"}, Action::kHelp, nullptr, ""},
        {{"--bogus", "-h"}, Action::kHelp, nullptr, "--bogus"},
        {{"--version", "--port="}, Action::kVersion, nullptr, ""},
        // The value of --port is never an option of its own.
        {{"--port", "--help"}, Action::kRun, "--help", ""},
        {{"--bogus", "--port", "COM4", "-style"}, Action::kRun, "COM4", "--bogus"},
    };
    for (PortSystem system : {PortSystem::kUnix, PortSystem::kWindows}) {
        for (const Case& c : cases) {
            const StartOptions o = ParseStartOptions(c.args, system);
            const std::string what = c.args.empty() ? "(none)" : std::string(c.args[0]);
            EXPECT_EQ(o.action, c.action) << what;
            EXPECT_EQ(o.hasPort, c.port != nullptr) << what;
            if (c.port) {
                EXPECT_EQ(o.port, c.port) << what;
            }
            EXPECT_EQ(o.unknown, c.unknown) << what;
            if (c.action != Action::kHelp && c.action != Action::kVersion) {
                EXPECT_EQ(o.error.empty(), c.action == Action::kRun) << what;
            }
        }
    }

    // The Windows way of asking for help, which on Linux is a path.
    const std::vector<std::string_view> slash = {"/?"};
    EXPECT_EQ(ParseStartOptions(slash, PortSystem::kWindows).action, Action::kHelp);
    EXPECT_EQ(ParseStartOptions(slash, PortSystem::kUnix).unknown, "/?");
    // Each system's error names a port its user knows.
    const std::vector<std::string_view> empty = {"--port="};
    EXPECT_NE(ParseStartOptions(empty, PortSystem::kWindows).error.find("COM4"), std::string::npos);
    EXPECT_NE(ParseStartOptions(empty, PortSystem::kUnix).error.find("/dev/ttyUSB0"),
              std::string::npos);
}

// --no-history is taken anywhere on the line and leaves the dialog no
// store; without it the store is the default one ($ZN84_HISTORY here).
TEST(StartOptions, NoHistoryLeavesTheDialogNoStore) {
    ::setenv("ZN84_HISTORY", "/tmp/zn84-bench-history", 1);
    const std::vector<std::string_view> off = {"--port", "COM4", "--no-history"};
    const StartOptions o = ParseStartOptions(off);
    EXPECT_TRUE(o.noHistory);
    EXPECT_EQ(o.port, "COM4");
    EXPECT_EQ(o.unknown, "");
    EXPECT_EQ(HistoryFolderFor(o), "");
    EXPECT_EQ(HistoryFolderFor(ParseStartOptions({})), "/tmp/zn84-bench-history");
    ::unsetenv("ZN84_HISTORY");
}

TEST(StartOptions, VersionNamesTheProductAndItsVersion) {
    const std::string text = VersionText();
    EXPECT_EQ(text.rfind("ZN84-DUZE ", 0), 0u) << text;
    EXPECT_EQ(text.back(), '\n');
}

}  // namespace
}  // namespace zn84

// The tool's command line. --port goes through the real start-up in this
// process; --help, --version and the missing display run the built program
// with no display in its environment, as a user on a bare server would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QComboBox>
#include <QSettings>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "link/comm_port.h"
#include "tests/app/run_tool.h"
#include "tests/support/recorded_messages.h"
#include "tests/support/running_sim.h"

namespace {

using namespace std::chrono_literals;

struct Finished {
    bool exited = false;
    int status = -1;  // exit status, or the signal that ended it
    std::string out;
    std::string err;
};

// Runs the built tool with `args` and an environment without any display,
// plus `extraEnv`; kills it if it has not ended within 30 s.
Finished RunBuiltTool(const std::vector<std::string>& args,
                      const std::vector<std::pair<std::string, std::string>>& extraEnv) {
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(name);
        for (const auto& [name, value] : extraEnv) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(ZN84_TOOL_PATH)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(ZN84_TOOL_PATH, argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);

    Finished result;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        if (poll(fds, 2, 100) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    if (open > 0) kill(child, SIGKILL);
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0) close(fd.fd);
    }
    int status = 0;
    waitpid(child, &status, 0);
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return result;
}

struct CommandCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    int status;
    const char* stdoutHas;  // nullptr: nothing on stdout
    const char* stderrHas;  // nullptr: nothing on stderr
};

const std::string kHint = std::string("xvfb-run -a ") + ZN84_TOOL_PATH;

const CommandCase kCommandCases[] = {
    {"help", {"--help"}, {}, 0, "Usage: zn84-duze [--port NAME]", nullptr},
    {"help wins over a bad --port", {"--port=", "--help"}, {}, 0, "--version", nullptr},
    {"version", {"--version"}, {}, 0, "ZN84-DUZE 1.0", nullptr},
    {"no display", {}, {}, 1, nullptr, kHint.c_str()},
    {"no display, with a port", {"--port", "/dev/ttyUSB0"}, {}, 1, nullptr, kHint.c_str()},
    // DISPLAY names a server that is not there: Qt's own abort is replaced.
    {"display not there", {}, {{"DISPLAY", ":987"}}, 1, nullptr, kHint.c_str()},
    {"port without a name", {"--port"}, {}, 2, nullptr, "--port needs a port name"},
    {"unknown option",
     {"--bogus"},
     {{"QT_QPA_PLATFORM", "offscreen"}},
     2,
     nullptr,
     "unknown argument \"--bogus\""},
};

}  // namespace

TEST(CommandLine, AnswersWithoutADisplayAndExplainsWhenOneIsMissing) {
    for (const CommandCase& c : kCommandCases) {
        SCOPED_TRACE(c.name);
        const Finished run = RunBuiltTool(c.args, c.env);
        ASSERT_TRUE(run.exited) << "ended by signal " << run.status << "\n" << run.err;
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.stdoutHas) {
            EXPECT_NE(run.out.find(c.stdoutHas), std::string::npos) << run.out;
        } else {
            EXPECT_EQ(run.out, "");
        }
        if (!c.stderrHas) {
            EXPECT_EQ(run.err, "");
            continue;
        }
        // The tool's own word is the last line, whatever Qt said before it.
        ASSERT_FALSE(run.err.empty());
        ASSERT_EQ(run.err.back(), '\n');
        const std::string last = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
        EXPECT_NE(last.find(c.stderrHas), std::string::npos) << run.err;
        EXPECT_EQ(last.rfind("zn84-duze: ", 0), 0u) << last;
    }
}

// In this process, through InitInstance: the port box at start, and nothing
// opened until Open.
TEST(CommandLine, PortOptionFillsThePortBoxAndOpensNothing) {
    struct PortCase {
        std::vector<std::string> args;
        std::string text;
        int index;  // the list item chosen, -1 for typed text
    };
    const PortCase cases[] = {
        {{"zn84-duze"}, "COM3", 2},
        {{"zn84-duze", "--port", "/dev/ttyUSB7(FT232R USB UART)"},
         "/dev/ttyUSB7(FT232R USB UART)",
         -1},
        {{"zn84-duze", "--port=COM12"}, "COM12", 11},
        {{"zn84-duze", "--port", "ttyACM0", "-style", "fusion"}, "ttyACM0", -1},
    };
    for (const PortCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text;
        int index = -2;
        bool opened = true;
        const int status = zn84::test::RunTool(c.args, [&](zn84::QtDialogView& dlg) {
            auto* port = qobject_cast<QComboBox*>(dlg.GetDlgItem(zn84::idc::kPort));
            text = port->currentText().toStdString();
            index = port->currentIndex();
            opened = zn84::g_hComm != platform::kInvalidPort;
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(index, c.index);
        EXPECT_FALSE(opened);
    }
}

// Two starts of the real tool: the port that opened in the first is in the
// box at the second, kept in the user's settings; --port still wins, and a
// port that failed to open is not kept.
TEST(CommandLine, ThePortThatOpenedLastIsInTheBoxAtTheNextStart) {
    zn84::test::RunningSim sim;
    const std::string device = sim.Device() + "(simulator)";
    auto openWith = [](const std::string& port) {
        bool opened = false;
        zn84::test::RunTool({"zn84-duze", "--port", port}, [&](zn84::QtDialogView& dlg) {
            zn84::test::RecordedMessages messages;  // no real box for a failed Open
            dlg.OnCommand(zn84::idc::kOpen);
            opened = zn84::g_hComm != platform::kInvalidPort;
        });
        zn84::CloseCommPort();
        return opened;
    };
    auto shownAtStart = [](std::vector<std::string> args) {
        std::string text;
        zn84::test::RunTool(args, [&](zn84::QtDialogView& dlg) {
            text = qobject_cast<QComboBox*>(dlg.GetDlgItem(zn84::idc::kPort))
                       ->currentText()
                       .toStdString();
        });
        return text;
    };

    ASSERT_TRUE(openWith(device));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(zn84::test::SettingsFolder()) /
                                        "zn84" / "zn84-duze.conf"));
    EXPECT_EQ(shownAtStart({"zn84-duze"}), device);
    EXPECT_EQ(shownAtStart({"zn84-duze", "--port", "COM5"}), "COM5");

    EXPECT_FALSE(openWith("/dev/zn84-no-such-port"));
    EXPECT_EQ(shownAtStart({"zn84-duze"}), device);

    // Back to a first start for the tests after this one.
    QSettings(QStringLiteral("zn84"), QStringLiteral("zn84-duze")).remove(QStringLiteral("port"));
    EXPECT_EQ(shownAtStart({"zn84-duze"}), "COM3");
}

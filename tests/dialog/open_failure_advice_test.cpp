// What each front end says when a port will not open: the dialog's advice
// (pick the port, press Open) and zn84ctl's (--port, zn84ctl ports), both
// after the same short first line. Real failed opens first, then the
// wording of every kind of failure.
#include "dialog/open_failure_advice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ctl/open_failure_advice.h"
#include "link/app_message.h"
#include "link/comm_port.h"
#include "platform/serial_port.h"
#include "tests/support/pty_pair.h"

namespace zn84 {
namespace {

using platform::PortFault;
using test::PtyPair;

bool StartsWith(const std::string& text, std::string_view head) { return text.rfind(head, 0) == 0; }

bool Has(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// Opens as the dialog does and returns what it would show; empty when the
// port opened.
std::string DialogOpen(const std::string& box) {
    std::string shown;
    const OpenResult opened =
        OpenCommPort(box, [&](const OpenFailure& f) { shown = OpenFailureText(f); });
    EXPECT_EQ(static_cast<bool>(opened), shown.empty()) << box;
    return shown;
}

class OpenFailureTest : public ::testing::Test {
  protected:
    void TearDown() override { CloseCommPort(); }
};

TEST_F(OpenFailureTest, FailedOpensNameTheirStageAndTheirCause) {
    struct Case {
        const char* box;
        const char* firstLine;
        const char* cause;  // a phrase the explanation must hold
    };
    const Case cases[] = {
        {"/dev/zn84-no-such-device", "Open Err1\n/dev/zn84-no-such-device:", "no such device"},
        {"", "Open Err1\n", "no such device"},
        {"COM12 (USB)", "Open Err1\n/dev/COM12 :", "no such device"},
        {"/dev/null", "Open Err2\n/dev/null:", "not a serial port"},  // opens, but no line
    };
    for (const Case& c : cases) {
        const std::string text = DialogOpen(c.box);
        EXPECT_EQ(g_hComm, platform::kInvalidPort) << c.box;
        EXPECT_TRUE(StartsWith(text, c.firstLine)) << text;
        EXPECT_TRUE(Has(text, c.cause)) << text;
    }
}

TEST_F(OpenFailureTest, APortHeldElsewhereIsReportedInUse) {
    PtyPair pty;
    const platform::PortHandle other = platform::OpenDevice(pty.SlavePath());
    ASSERT_NE(other, platform::kInvalidPort);
    const std::string text = DialogOpen(pty.SlavePath());
    EXPECT_TRUE(StartsWith(text, "Open Err1\n" + pty.SlavePath() + ":")) << text;
    EXPECT_TRUE(Has(text, "in use by another program or by another copy")) << text;
    platform::ClosePort(other);
}

// Run in a child process that cannot open the port: as root, it gives up
// root first (root may open anything).
TEST(OpenFailurePermission, DeniedOpenTellsHowToJoinTheDialoutGroup) {
    PtyPair pty;
    ASSERT_EQ(::chmod(pty.SlavePath().c_str(), 0), 0);
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
            std::string shown;
            const bool opened = static_cast<bool>(OpenCommPort(
                pty.SlavePath(), [&](const OpenFailure& f) { shown = OpenFailureText(f); }));
            std::fprintf(stderr, "%s\n", shown.c_str());
            std::_Exit(opened ? 1 : 0);
        },
        ::testing::ExitedWithCode(0),
        "Open Err1\n.*Permission denied.*sudo usermod -a -G dialout \\$USER.*log in again");
}

// The failure is told while the device is still held, and let go after.
TEST_F(OpenFailureTest, TheDeviceIsHeldWhileTheFailureIsTold) {
    bool heldWhileTold = false;
    const OpenResult opened = OpenCommPort("/dev/null", [&](const OpenFailure&) {
        heldWhileTold = g_hComm != platform::kInvalidPort;
    });
    EXPECT_FALSE(opened);
    EXPECT_TRUE(heldWhileTold);
    EXPECT_EQ(g_hComm, platform::kInvalidPort);
}

// Every stage and fault, in both front ends' words: the same first line and
// device line, each with advice for its own user.
TEST(OpenFailureWording, EachFrontEndAdvisesItsOwnUser) {
    struct Case {
        OpenStage stage;
        PortFault fault;
        const char* firstLine;
        const char* dialogSays;
        const char* ctlSays;
    };
    const Case cases[] = {
        {OpenStage::kOpen, PortFault::kNoDevice, "Open Err1", "pick the port from the list",
         "zn84ctl ports"},
        {OpenStage::kOpen, PortFault::kNoPermission, "Open Err1", "dialout", "dialout"},
        {OpenStage::kOpen, PortFault::kInUse, "Open Err1", "press Open again", "run the command"},
        {OpenStage::kOpen, PortFault::kOther, "Open Err1", "press Open again", "--port"},
        {OpenStage::kLineSettings, PortFault::kNotSerial, "Open Err2",
         "Pick the adapter's port from the list", "zn84ctl ports"},
        {OpenStage::kLineSettings, PortFault::kOther, "Open Err2", "not a serial port",
         "not a serial port"},
        {OpenStage::kLineSettings, PortFault::kNoDevice, "Open Err2", "no such device",
         "no such device"},
        {OpenStage::kSetLine, PortFault::kOther, "Open Err3", "38400 baud", "38400 baud"},
    };
    for (const Case& c : cases) {
        const OpenFailure failure{c.stage, "/dev/ttyUSB0",       5,
                                  c.fault, "Input/output error", "/dev/ttyUSB0"};
        const std::string dialog = OpenFailureText(failure);
        const std::string line = cli::OpenFailureText(failure);
        const std::string head = std::string(c.firstLine) + "\n/dev/ttyUSB0: Input/output error\n";
        EXPECT_TRUE(StartsWith(dialog, head)) << dialog;
        EXPECT_TRUE(StartsWith(line, head)) << line;
        EXPECT_TRUE(Has(dialog, c.dialogSays)) << dialog;
        EXPECT_TRUE(Has(line, c.ctlSays)) << line;
        // The command line has no button to press.
        EXPECT_FALSE(Has(line, "press Open")) << line;
        EXPECT_FALSE(Has(dialog, "--port")) << dialog;
    }

    // No name given and no words from the system.
    const OpenFailure empty{OpenStage::kOpen, "", 0, PortFault::kNoDevice, "", ""};
    EXPECT_TRUE(StartsWith(OpenFailureText(empty), "Open Err1\n(no port name given)\n"));
    EXPECT_TRUE(StartsWith(cli::OpenFailureText(empty), "Open Err1\n(no port name given)\n"));
}

// A Windows user is told about COM names and the Device Manager, never
// about /dev/ or the dialout group; a Linux user the other way round.
TEST(OpenFailureWording, EachSystemNamesItsOwnPorts) {
    for (PortFault fault : {PortFault::kNoDevice, PortFault::kNoPermission, PortFault::kInUse,
                            PortFault::kNotSerial, PortFault::kOther}) {
        const OpenFailure failure{OpenStage::kOpen, "\\\\.\\COM4", 2, fault, "text", "COM4"};
        const std::string windows = OpenFailureText(failure, PortSystem::kWindows);
        const std::string posix = OpenFailureText(failure, PortSystem::kUnix);
        // The port as the user typed it, not its device path.
        EXPECT_TRUE(StartsWith(windows, "Open Err1\nCOM4: text\n")) << windows;
        for (const char* linuxOnly : {"/dev/", "dialout", "usermod"}) {
            EXPECT_FALSE(Has(windows, linuxOnly)) << windows;
        }
        if (fault == PortFault::kNoDevice) {
            EXPECT_TRUE(Has(windows, "Device Manager")) << windows;
            EXPECT_TRUE(Has(windows, "COM name")) << windows;
            EXPECT_TRUE(Has(posix, "/dev/ttyUSB")) << posix;
        }
        EXPECT_FALSE(Has(posix, "Device Manager")) << posix;
    }
}

}  // namespace
}  // namespace zn84

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "link/comm_port.h"
#include "platform/serial_port.h"
#include "tests/support/pty_pair.h"
#include "tests/support/recorded_messages.h"

namespace zn84 {
namespace {

using test::PtyPair;
using test::RecordedMessages;

class PortTest : public ::testing::Test {
protected:
    void TearDown() override { CloseCommPort(); }
    RecordedMessages messages;
};

TEST(PortName, CutAtTheFirstParenthesisUnlessItLeads) {
    struct Case {
        const char* box;
        const char* name;
    };
    const Case cases[] = {
        {"COM5", "COM5"},         {"COM12(USB)", "COM12"}, {"COM12 (USB)", "COM12 "},
        {"(COM5)", "(COM5)"},     {"", ""},                {"COM1(a)(b)", "COM1"},
    };
    for (const Case& c : cases) EXPECT_EQ(PortNameFromBoxText(c.box), c.name) << c.box;
}

TEST(PortName, MapsToLinuxDevices) {
    struct Case {
        const char* name;
        const char* device;
    };
    const Case cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"COM20", "/dev/ttyS19"},
        {"ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/serial/by-id/usb-x", "/dev/serial/by-id/usb-x"},
        {"COM12 ", "/dev/COM12 "},  // a blank keeps it from being a COM name
        {"COM0", "/dev/COM0"},
        {"(COM5)", "/dev/(COM5)"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::DeviceNameForPort(c.name), c.device) << c.name;
}

TEST_F(PortTest, OpensAPseudoTerminalAsTheControllerLine) {
    PtyPair pty;
    ASSERT_TRUE(OpenCommPort(pty.SlavePath()));
    EXPECT_NE(g_hComm, platform::kInvalidPort);
    EXPECT_TRUE(messages.texts.empty());

    termios t{};
    ASSERT_EQ(tcgetattr(g_hComm, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B38400);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_lflag & (ISIG | ICANON | ECHO), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);

    CloseCommPort();
    EXPECT_EQ(g_hComm, platform::kInvalidPort);
    // The port can be opened again after Close.
    ASSERT_TRUE(OpenCommPort(pty.SlavePath()));
}

bool StartsWith(const std::string& text, std::string_view head) { return text.rfind(head, 0) == 0; }

TEST_F(PortTest, FailedOpensNameTheirStageAndTheirCause) {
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
        messages.texts.clear();
        EXPECT_FALSE(OpenCommPort(c.box)) << c.box;
        EXPECT_EQ(g_hComm, platform::kInvalidPort) << c.box;
        ASSERT_EQ(messages.texts.size(), 1u) << c.box;
        EXPECT_TRUE(StartsWith(messages.texts[0], c.firstLine)) << messages.texts[0];
        EXPECT_NE(messages.texts[0].find(c.cause), std::string::npos) << messages.texts[0];
    }
}

TEST_F(PortTest, APortHeldElsewhereIsReportedInUse) {
    PtyPair pty;
    const platform::PortHandle other = platform::OpenDevice(pty.SlavePath());
    ASSERT_NE(other, platform::kInvalidPort);
    EXPECT_FALSE(OpenCommPort(pty.SlavePath()));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_TRUE(StartsWith(messages.texts[0], "Open Err1\n" + pty.SlavePath() + ":"));
    EXPECT_NE(messages.texts[0].find("in use by another program or by another copy"),
              std::string::npos)
        << messages.texts[0];
    platform::ClosePort(other);
}

// Run in a child process that cannot open the port: as root, it gives up
// root first (root may open anything).
TEST(PortPermission, DeniedOpenTellsHowToJoinTheDialoutGroup) {
    PtyPair pty;
    ASSERT_EQ(::chmod(pty.SlavePath().c_str(), 0), 0);
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
            RecordedMessages inChild;
            const bool opened = OpenCommPort(pty.SlavePath());
            std::fprintf(stderr, "%s\n", inChild.texts.empty() ? "" : inChild.texts[0].c_str());
            std::_Exit(opened ? 1 : 0);
        },
        ::testing::ExitedWithCode(0),
        "Open Err1\n.*Permission denied.*sudo usermod -a -G dialout \\$USER.*log in again");
}

// Open puts the device into raw 38400 baud; Close must give it back as it
// was, or a terminal opened by mistake is left unusable.
TEST_F(PortTest, CloseGivesTheDeviceBackItsLineSettings) {
    PtyPair pty;
    termios cooked{};
    ASSERT_EQ(tcgetattr(pty.Master(), &cooked), 0);
    cooked.c_iflag |= ICRNL | IXON;
    cooked.c_oflag |= OPOST | ONLCR;
    cooked.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    cfsetispeed(&cooked, B9600);
    cfsetospeed(&cooked, B9600);
    cooked.c_cc[VMIN] = 4;
    ASSERT_EQ(tcsetattr(pty.Master(), TCSANOW, &cooked), 0);
    termios before{};
    ASSERT_EQ(tcgetattr(pty.Master(), &before), 0);

    ASSERT_TRUE(OpenCommPort(pty.SlavePath()));
    termios during{};
    ASSERT_EQ(tcgetattr(pty.Master(), &during), 0);
    EXPECT_EQ(during.c_lflag & ICANON, 0u);
    CloseCommPort();

    termios after{};
    ASSERT_EQ(tcgetattr(pty.Master(), &after), 0);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(cfgetospeed(&after), B9600);
    EXPECT_EQ(after.c_cc[VMIN], 4);
}

TEST_F(PortTest, AFailedOpenClosesThePortThatWasOpen) {
    PtyPair pty;
    ASSERT_TRUE(OpenCommPort(pty.SlavePath()));
    EXPECT_FALSE(OpenCommPort("/dev/null"));
    EXPECT_EQ(g_hComm, platform::kInvalidPort);
}

TEST_F(PortTest, EveryByteValueCrossesUnchangedBothWays) {
    PtyPair pty;
    ASSERT_TRUE(OpenCommPort(pty.SlavePath()));
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));

    // Out: tool to controller.
    EXPECT_EQ(platform::WritePort(g_hComm, reinterpret_cast<const std::uint8_t*>(all.data()),
                                  all.size()),
              256);
    EXPECT_EQ(pty.ReadFor(100), all);

    // In: controller to tool.
    pty.Write(all);
    std::string got;
    std::uint8_t byte = 0;
    while (got.size() < all.size() && platform::ReadPortByte(g_hComm, byte, 500) == 1) {
        got.push_back(static_cast<char>(byte));
    }
    EXPECT_EQ(got, all);
}

TEST_F(PortTest, PurgeDropsBytesAlreadyReceived) {
    PtyPair pty;
    ASSERT_TRUE(OpenCommPort(pty.SlavePath()));
    pty.Write("stale");
    std::uint8_t byte = 0;
    // Make sure the bytes have reached the port's input queue first.
    ASSERT_EQ(platform::ReadPortByte(g_hComm, byte, 500), 1);
    platform::PurgePort(g_hComm);
    EXPECT_EQ(platform::ReadPortByte(g_hComm, byte, 50), 0);
}

}  // namespace
}  // namespace zn84

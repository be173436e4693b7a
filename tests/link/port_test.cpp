#include <gtest/gtest.h>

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

TEST_F(PortTest, FailedOpensNameTheirStageAndLeaveNoPortOpen) {
    struct Case {
        const char* box;
        const char* message;
    };
    const Case cases[] = {
        {"/dev/zn84-no-such-device", "Open Err1"},
        {"", "Open Err1"},
        {"COM12 (USB)", "Open Err1"},
        {"/dev/null", "Open Err2"},  // opens, but is not a serial line
    };
    for (const Case& c : cases) {
        messages.texts.clear();
        EXPECT_FALSE(OpenCommPort(c.box)) << c.box;
        EXPECT_EQ(g_hComm, platform::kInvalidPort) << c.box;
        EXPECT_EQ(messages.texts, std::vector<std::string>{c.message}) << c.box;
    }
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

/*
 * Tests the controller port over pseudo-terminal pairs: box text to port name to device, opening
 * with raw line settings, failures reported as data, line settings given back on close, byte
 * transparency both ways and purging. OpenCommPort and CloseCommPort share one global handle,
 * g_hComm, which every test reads after the call. The fixture closes it after each test, and
 * RecordedMessages captures whatever the port code shows so a test can demand silence.
 */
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

// TearDown runs even when an ASSERT ends a test early, so g_hComm never stays open into the next
// test.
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
    // The first parenthesis cuts the text, and a blank before it stays in the name ("COM12 "). A
    // leading parenthesis keeps the whole text, and with two groups the cut falls at the first.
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
    // COMn becomes /dev/ttyS(n-1), so COM20 gives ttyS19. A name that is not exactly COM and a
    // positive number (COM0, "COM12 ") only gains the /dev/ prefix. A path starting with / is
    // kept, and empty stays empty.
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

    // These are the raw settings an open must leave: 38400 out, 8 data bits, no signals, no
    // canonical input or echo, no flow control, CR translation or high-bit stripping.
    termios t{};
    ASSERT_EQ(tcgetattr(g_hComm, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B38400);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_lflag & (ISIG | ICANON | ECHO), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);

    // Close must reset g_hComm to kInvalidPort, which is what lets the open below succeed.
    CloseCommPort();
    EXPECT_EQ(g_hComm, platform::kInvalidPort);
    // The port can be opened again after Close.
    ASSERT_TRUE(OpenCommPort(pty.SlavePath()));
}

// A failed open says what failed, as data: the stage, the device, the
// system's error and its words. Nothing is shown; each front end words it
// (their texts are tested with them).
TEST_F(PortTest, FailedOpensReportTheirStageAndTheirCause) {
    struct Case {
        const char* box;
        OpenStage stage;
        const char* device;
        platform::PortFault fault;
    };
    // The box text goes through the same cut and mapping as above, so "COM12 (USB)" fails on
    // device "/dev/COM12 ". /dev/null opens but fails at line settings, as not serial.
    const Case cases[] = {
        {"/dev/zn84-no-such-device", OpenStage::kOpen, "/dev/zn84-no-such-device",
         platform::PortFault::kNoDevice},
        {"", OpenStage::kOpen, "", platform::PortFault::kNoDevice},
        {"COM12 (USB)", OpenStage::kOpen, "/dev/COM12 ", platform::PortFault::kNoDevice},
        {"/dev/null", OpenStage::kLineSettings, "/dev/null", platform::PortFault::kNotSerial},
    };
    for (const Case& c : cases) {
        // told counts calls of the failure callback; each failed open must call it exactly once
        // and show nothing itself.
        int told = 0;
        const OpenResult result = OpenCommPort(c.box, [&](const OpenFailure&) { ++told; });
        EXPECT_FALSE(result) << c.box;
        EXPECT_EQ(g_hComm, platform::kInvalidPort) << c.box;
        ASSERT_TRUE(result.failure) << c.box;
        EXPECT_EQ(result.failure->stage, c.stage) << c.box;
        EXPECT_EQ(result.failure->device, c.device) << c.box;
        EXPECT_EQ(result.failure->fault, c.fault) << c.box;
        EXPECT_NE(result.failure->error, 0) << c.box;
        EXPECT_FALSE(result.failure->systemText.empty()) << c.box;
        EXPECT_EQ(told, 1) << c.box;
        EXPECT_TRUE(messages.texts.empty()) << c.box;
    }
}

TEST_F(PortTest, APortHeldElsewhereIsReportedInUse) {
    PtyPair pty;
    // A second handle held open here on the same device must make OpenCommPort fail at the open
    // stage with kInUse.
    const platform::PortHandle other = platform::OpenDevice(pty.SlavePath());
    ASSERT_NE(other, platform::kInvalidPort);
    const OpenResult result = OpenCommPort(pty.SlavePath());
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->stage, OpenStage::kOpen);
    EXPECT_EQ(result.failure->fault, platform::PortFault::kInUse);
    EXPECT_EQ(result.failure->device, pty.SlavePath());
    platform::ClosePort(other);
}

// Run in a child process that cannot open the port: as root, it gives up
// root first (root may open anything).
TEST(PortPermission, DeniedOpenIsReportedAsNoPermission) {
    PtyPair pty;
    // Mode 0 leaves no access bits. The child drops root to uid and gid 65534 (exit 3 if it
    // cannot) and exits 0 only on kNoPermission, so the parent's privileges stay untouched.
    ASSERT_EQ(::chmod(pty.SlavePath().c_str(), 0), 0);
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
            const OpenResult result = OpenCommPort(pty.SlavePath());
            std::_Exit(result.failure && result.failure->fault == platform::PortFault::kNoPermission
                           ? 0
                           : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Open puts the device into raw 38400 baud; Close must give it back as it
// was, or a terminal opened by mistake is left unusable.
TEST_F(PortTest, CloseGivesTheDeviceBackItsLineSettings) {
    PtyPair pty;
    // The slave's settings are read and written through the master: the slave open shows up there
    // as ICANON cleared.
    termios cooked{};
    ASSERT_EQ(tcgetattr(pty.Master(), &cooked), 0);
    cooked.c_iflag |= ICRNL | IXON;
    cooked.c_oflag |= OPOST | ONLCR;
    cooked.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    cfsetispeed(&cooked, B9600);
    cfsetospeed(&cooked, B9600);
    cooked.c_cc[VMIN] = 4;
    ASSERT_EQ(tcsetattr(pty.Master(), TCSANOW, &cooked), 0);
    // Comparing with the read-back settings, not the requested ones, tests only what the device
    // actually held.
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
    // /dev/null fails at line settings, and the earlier open port must be closed, not kept.
    EXPECT_FALSE(OpenCommPort("/dev/null"));
    EXPECT_EQ(g_hComm, platform::kInvalidPort);
}

TEST_F(PortTest, EveryByteValueCrossesUnchangedBothWays) {
    PtyPair pty;
    ASSERT_TRUE(OpenCommPort(pty.SlavePath()));
    std::string all;
    // All 256 values, NUL and control bytes included, which raw mode must pass untouched.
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
    // One byte per read with a 500 ms wait. The loop ends at 256 bytes or at the first read that
    // does not return exactly one byte.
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
    // After the first read took 's', the four bytes "tale" are still queued; purging must drop
    // them so the 50 ms read finds nothing.
    platform::PurgePort(g_hComm);
    EXPECT_EQ(platform::ReadPortByte(g_hComm, byte, 50), 0);
}

}  // namespace
}  // namespace zn84

// The Win32 serial branch end to end: CreateFileW on \\.\COMn, the DCB and
// time-outs, PurgeComm, WriteFile and ReadFile, carrying the same exchanges
// as the termios branch's tests. scripts/wine_test.sh runs it under Wine,
// where each COM port is a link to a zn84-sim with one fault switched on, and
// names the ports in environment variables; on Windows, point the variables
// at real ports (a test whose port is not named skips itself).
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "link/comm_port.h"
#include "link/exchange.h"
#include "link/port_messages.h"
#include "platform/serial_port.h"
#include "tests/support/recorded_messages.h"

namespace zn84 {
namespace {

using test::RecordedMessages;

// The COM name of the simulator run for `role` (ZN84_PORT_GOOD, ...), or an
// empty text when this run has none.
std::string PortFor(const char* role) {
    const std::string variable = std::string("ZN84_PORT_") + role;
    const char* value = std::getenv(variable.c_str());
    return value != nullptr ? value : "";
}

#define PORT_OR_SKIP(var, role)            \
    const std::string var = PortFor(role); \
    if (var.empty()) GTEST_SKIP() << "ZN84_PORT_" role " names no port"

std::string Exchange(std::string_view command, int& result, std::uint16_t capacity = 150) {
    std::vector<std::uint8_t> store(capacity, 0);
    result = SendCommand(command);
    if (result != -1) result = ReceiveReply(store.data(), capacity);
    return reinterpret_cast<const char*>(store.data());
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

bool RunningUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class Win32LinkTest : public ::testing::Test {
  protected:
    void TearDown() override { CloseCommPort(); }
    RecordedMessages messages;
};

TEST_F(Win32LinkTest, OpenSetsTheControllerLineAndCloseRestoresTheDevice) {
    PORT_OR_SKIP(port, "GOOD");
    HANDLE probe = platform::OpenDevice(platform::DeviceNameForPort(port));
    ASSERT_NE(probe, INVALID_HANDLE_VALUE);
    DCB before{};
    before.DCBlength = sizeof before;
    ASSERT_TRUE(GetCommState(probe, &before));
    DCB slow = before;
    // Only the speed: Wine refuses parity on a pseudo-terminal.
    slow.BaudRate = CBR_9600;
    ASSERT_TRUE(SetCommState(probe, &slow));
    CloseHandle(probe);  // a plain close: leaves 9600 baud on the device

    ASSERT_TRUE(OpenCommPort(port + "(simulator)"));
    EXPECT_TRUE(messages.texts.empty());
    DCB line{};
    line.DCBlength = sizeof line;
    ASSERT_TRUE(GetCommState(g_hComm, &line));
    EXPECT_EQ(line.BaudRate, static_cast<DWORD>(CBR_38400));
    EXPECT_EQ(line.ByteSize, 8);
    EXPECT_EQ(line.Parity, NOPARITY);
    EXPECT_EQ(line.StopBits, ONESTOPBIT);
    COMMTIMEOUTS timeouts{};
    ASSERT_TRUE(GetCommTimeouts(g_hComm, &timeouts));
    // Reads return at once with what has arrived; ReadPortByte sets the
    // blocking wait each read needs.
    EXPECT_EQ(timeouts.ReadIntervalTimeout, MAXDWORD);
    EXPECT_EQ(timeouts.ReadTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 0u);
    CloseCommPort();

    probe = platform::OpenDevice(platform::DeviceNameForPort(port));
    ASSERT_NE(probe, INVALID_HANDLE_VALUE);
    DCB after{};
    after.DCBlength = sizeof after;
    ASSERT_TRUE(GetCommState(probe, &after));
    CloseHandle(probe);
    EXPECT_EQ(after.BaudRate, static_cast<DWORD>(CBR_9600));
}

// A port left with XON/XOFF flow control (another program's set-up) would
// swallow 0x11 and 0x13, ordinary check bytes on this line, and stop sending
// after the noise before a reply; NUL stripping would eat data as well.
TEST_F(Win32LinkTest, OpenTurnsOffWhatWouldEatBytes) {
    PORT_OR_SKIP(port, "NOISE");
    HANDLE probe = platform::OpenDevice(platform::DeviceNameForPort(port));
    ASSERT_NE(probe, INVALID_HANDLE_VALUE);
    DCB before{};
    before.DCBlength = sizeof before;
    ASSERT_TRUE(GetCommState(probe, &before));
    DCB eating = before;
    eating.fOutX = TRUE;
    eating.fInX = TRUE;
    eating.fNull = TRUE;
    ASSERT_TRUE(SetCommState(probe, &eating));
    CloseHandle(probe);

    ASSERT_TRUE(OpenCommPort(port));
    DCB line{};
    line.DCBlength = sizeof line;
    ASSERT_TRUE(GetCommState(g_hComm, &line));
    EXPECT_TRUE(line.fBinary);
    EXPECT_FALSE(line.fOutX);
    EXPECT_FALSE(line.fInX);
    EXPECT_FALSE(line.fNull);
    int result = 0;
    for (const char* command : {"vr", "tlr", "vr"}) {
        Exchange(command, result);
        EXPECT_NE(result, -1) << command;
    }
    EXPECT_TRUE(messages.texts.empty());

    CloseCommPort();  // gives the device back its eating set-up
    probe = platform::OpenDevice(platform::DeviceNameForPort(port));
    ASSERT_NE(probe, INVALID_HANDLE_VALUE);
    SetCommState(probe, &before);
    CloseHandle(probe);
}

TEST_F(Win32LinkTest, ExchangesWithTheSimulatorAndReopens) {
    PORT_OR_SKIP(port, "GOOD");
    ASSERT_TRUE(OpenCommPort(port));
    int result = 0;
    EXPECT_EQ(Exchange("vr", result), "V107");
    EXPECT_EQ(result, 3);
    EXPECT_EQ(Exchange("tl2 1234", result), "OK");
    CloseCommPort();

    ASSERT_TRUE(OpenCommPort(port));
    EXPECT_EQ(Exchange("tlr", result), "1234");
    EXPECT_EQ(result, 3);
    EXPECT_EQ(Exchange("tl2 1100", result), "OK");
    EXPECT_TRUE(messages.texts.empty());
}

// PurgeComm must throw away what has arrived, or a late reply is read as
// the answer to the next command.
TEST_F(Win32LinkTest, PurgeDropsAReplyAlreadyReceived) {
    PORT_OR_SKIP(port, "GOOD");
    ASSERT_TRUE(OpenCommPort(port));
    const std::uint8_t vr[] = {0x02, 'v', 'r', 0x03, 0x07};
    ASSERT_EQ(platform::WritePort(g_hComm, vr, sizeof vr), 5);
    std::uint8_t byte = 0;
    ASSERT_EQ(platform::ReadPortByte(g_hComm, byte, 1000), 1);  // the reply is arriving
    EXPECT_EQ(byte, 0x02);
    Sleep(100);  // and has arrived whole
    platform::PurgePort(g_hComm);
    EXPECT_EQ(platform::ReadPortByte(g_hComm, byte, 100), 0);
}

TEST_F(Win32LinkTest, LineFaultsGiveTheLinksOwnResults) {
    struct Case {
        const char* role;
        int result;
        std::string payload;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"BAD_BCC", 0, "1100", {}},
        {"NOISE", 3, "1100", {}},
        // Capacity 150: 149 payload bytes stored, then the NUL.
        {"OVERLONG", 148, "1100" + std::string(145, ' '), {}},
    };
    for (const Case& c : cases) {
        const std::string port = PortFor(c.role);
        if (port.empty()) continue;
        ASSERT_TRUE(OpenCommPort(port)) << c.role;
        messages.texts.clear();
        int result = 0;
        EXPECT_EQ(Exchange("tlr", result), c.payload) << c.role;
        EXPECT_EQ(result, c.result) << c.role;
        EXPECT_EQ(messages.texts, c.messages) << c.role;
        CloseCommPort();
    }
}

TEST_F(Win32LinkTest, SilentPeerTimesOutAfterOneSecond) {
    PORT_OR_SKIP(port, "SILENT");
    ASSERT_TRUE(OpenCommPort(port));
    int result = 0;
    ASSERT_EQ(SendCommand("vr"), 0);
    std::uint8_t store[12];
    const auto start = std::chrono::steady_clock::now();
    result = ReceiveReply(store, sizeof store);
    const double ms = MsSince(start);
    EXPECT_EQ(result, -1);
    EXPECT_GE(ms, 1000.0);
    // A window that started wrongly is a whole second off; less is the load
    // of the machine (and Wine's own scheduling).
    EXPECT_LT(ms, 2500.0);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"RES TO"});
}

// An adapter pulled mid-exchange: the link closes the port itself and says
// so once, instead of "RES TO" on every later command.
TEST_F(Win32LinkTest, UnpluggedLineClosesThePortOnce) {
    PORT_OR_SKIP(port, "HANGUP");
    // Windows fails ReadFile on a removed USB-serial device; Wine, on a
    // pseudo-terminal whose other side has closed, reports no such error and
    // the tool can only time out ("RES TO").
    if (RunningUnderWine()) GTEST_SKIP() << "Wine reports no error for a hung-up line";
    ASSERT_TRUE(OpenCommPort(port));
    int gone = 0;
    const PortGoneHandler previous = SetPortGoneHandler([&] { ++gone; });
    int result = 0;
    EXPECT_EQ(Exchange("vr", result), "V107");
    Exchange("vr", result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(g_hComm, platform::kInvalidPort);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("has gone"), std::string::npos) << messages.texts[0];
    SetPortGoneHandler(previous);
}

// What failed comes back as data; the dialog words it (dialog/open_failure_advice).
TEST_F(Win32LinkTest, FailedOpensNameTheirStageAndTheirCause) {
    struct Case {
        const char* role;
        OpenStage stage;
        platform::PortFault fault;
    };
    const Case cases[] = {
        {"MISSING", OpenStage::kOpen, platform::PortFault::kNoDevice},
        {"NOT_SERIAL", OpenStage::kLineSettings, platform::PortFault::kNotSerial},
    };
    for (const Case& c : cases) {
        const std::string port = PortFor(c.role);
        if (port.empty()) continue;
        int told = 0;
        const OpenResult result = OpenCommPort(port, [&](const OpenFailure&) { ++told; });
        EXPECT_FALSE(result) << c.role;
        EXPECT_EQ(g_hComm, platform::kInvalidPort) << c.role;
        ASSERT_TRUE(result.failure) << c.role;
        EXPECT_EQ(told, 1) << c.role;
        EXPECT_EQ(result.failure->stage, c.stage) << c.role;
        EXPECT_EQ(result.failure->device, "\\\\.\\" + port) << c.role;
        // Messages name the port as the user typed it.
        EXPECT_EQ(result.failure->port, port) << c.role;
        EXPECT_NE(result.failure->error, 0) << c.role;
        if (c.stage == OpenStage::kOpen) {
            EXPECT_EQ(result.failure->fault, c.fault) << c.role;
        }
    }
}

TEST_F(Win32LinkTest, APortHeldElsewhereIsReportedInUse) {
    PORT_OR_SKIP(port, "GOOD");
    // Windows opens a COM port for one handle at a time (CreateFileW's share
    // mode must be 0 for it) and refuses a second with ERROR_ACCESS_DENIED;
    // Wine 8 hands out a second handle to the same device.
    if (RunningUnderWine()) GTEST_SKIP() << "Wine lets a COM port be opened twice";
    const HANDLE other = platform::OpenDevice(platform::DeviceNameForPort(port));
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    const OpenResult result = OpenCommPort(port);
    platform::ClosePort(other);
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->stage, OpenStage::kOpen);
    EXPECT_EQ(result.failure->fault, platform::PortFault::kInUse);
}

}  // namespace
}  // namespace zn84

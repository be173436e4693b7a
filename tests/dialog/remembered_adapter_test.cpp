// The dialog follows the USB adapter that opened last, not only its name:
// with the port list faked, the adapter comes back under another name and
// the port box starts with that name.
#include "dialog/remembered_adapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/comm_port.h"
#include "link/port_items.h"
#include "res/dialog_template.h"
#include "tests/dialog/fake_host.h"
#include "tests/support/running_sim.h"

namespace zn84 {
namespace {

using test::DialogUnderTest;
using test::FakeHost;

platform::PresentPort Usb(std::string device, std::string serial) {
    platform::PresentPort port;
    port.device = std::move(device);
    port.description = "FT232R USB UART";
    port.maker = "FTDI";
    port.serialNumber = std::move(serial);
    port.hardwareId = "VID 0403 PID 6001";
    return port;
}

const std::string kAdapter = "VID 0403 PID 6001 A50285BI";

TEST(RememberedAdapter, TheBoxStartsWhereTheAdapterIsNow) {
    const platform::PresentPort mine = Usb("/dev/ttyUSB1", "A50285BI");
    const platform::PresentPort other = Usb("/dev/ttyUSB0", "B7000001");
    platform::PresentPort noSerial = Usb("/dev/ttyUSB2", "");
    platform::PresentPort onBoard;
    onBoard.device = "/dev/ttyS0";
    struct Case {
        const char* what;
        std::vector<platform::PresentPort> present;
        std::string remembered;
        std::string adapter;
        std::string shown;
    };
    const std::string before = "/dev/ttyUSB0(FT232R USB UART, FTDI, A50285BI)";
    const Case cases[] = {
        {"moved to ttyUSB1", {other, mine}, before, kAdapter, PortItemText(mine)},
        {"still there", {Usb("/dev/ttyUSB0", "A50285BI")}, before, kAdapter, before},
        {"typed short name, moved", {mine}, "ttyUSB0", kAdapter, PortItemText(mine)},
        {"absent", {other, noSerial, onBoard}, before, kAdapter, before},
        {"nothing present", {}, before, kAdapter, before},
        {"no adapter kept", {mine}, before, "", before},
        // A dual adapter: two ports, one serial number; no telling which.
        {"two ports carry it", {mine, Usb("/dev/ttyUSB3", "A50285BI")}, before, kAdapter, before},
    };
    for (const Case& c : cases) {
        FakeHost host;
        host.presentPorts = c.present;
        host.present = PortItems(PortsInOrder(c.present));
        host.remembered = c.remembered;
        host.rememberedAdapter = c.adapter;
        DialogUnderTest d(host);
        EXPECT_EQ(d.dlg.Text(idc::kPort), c.shown) << c.what;
    }

    // --port always wins.
    FakeHost host;
    host.presentPorts = {mine};
    host.remembered = before;
    host.rememberedAdapter = kAdapter;
    DialogUnderTest given(host, false, std::string("COM7"));
    EXPECT_EQ(given.dlg.Text(idc::kPort), "COM7");
}

TEST(RememberedAdapter, WindowsNamesComparedWithoutCase) {
    platform::PresentPort com4 = Usb("COM4", "A50285BI");
    platform::PresentPort com9 = Usb("COM9", "A50285BI");
    EXPECT_EQ(FollowAdapter("com4", kAdapter, {com4}, PortSystem::kWindows), "com4");
    EXPECT_EQ(FollowAdapter("COM4(USB Serial Port (COM4))", kAdapter, {com9}, PortSystem::kWindows),
              PortItemText(com9));
    // On Linux a name is its case.
    EXPECT_EQ(FollowAdapter("/dev/TTYUSB0", kAdapter, {Usb("/dev/ttyUSB0", "A50285BI")},
                            PortSystem::kUnix),
              PortItemText(Usb("/dev/ttyUSB0", "A50285BI")));
}

// Open keeps the adapter behind the port beside its name, and forgets it
// when the port that opened is no adapter with a serial number.
TEST(RememberedAdapter, OpenKeepsTheAdapterBesideThePort) {
    test::RunningSim sim;
    FakeHost host;
    host.rememberedAdapter = "VID 1111 PID 2222 OLD";
    host.presentPorts = {Usb(sim.Device(), "A50285BI")};
    {
        DialogUnderTest d(host);
        d.dlg.Text(idc::kPort) = sim.Device() + "(FT232R USB UART)";
        d.layer.OnCommand(idc::kOpen);
        ASSERT_NE(g_hComm, platform::kInvalidPort);
        EXPECT_EQ(host.rememberedAdapter, kAdapter);
        CloseCommPort();
    }
    host.presentPorts = {Usb(sim.Device(), "")};
    DialogUnderTest d(host);
    d.dlg.Text(idc::kPort) = sim.Device();
    d.layer.OnCommand(idc::kOpen);
    EXPECT_EQ(host.rememberedAdapter, "");
    CloseCommPort();
}

}  // namespace
}  // namespace zn84

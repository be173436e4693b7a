// The ports present as port-box items: what an item reads, and that the
// port box's "(" rule turns every item back into its device.
#include "link/port_items.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "link/comm_port.h"
#include "platform/port_list.h"
#include "platform/serial_port.h"

namespace zn84 {
namespace {

// What Open will use for the port box holding `item`.
std::string DeviceOf(const std::string& item) {
    return platform::DeviceNameForPort(PortNameFromBoxText(item));
}

platform::PresentPort Port(std::string device, std::string product = "", std::string maker = "",
                           std::string serial = "") {
    platform::PresentPort port;
    port.device = std::move(device);
    port.description = std::move(product);
    port.maker = std::move(maker);
    port.serialNumber = std::move(serial);
    return port;
}

TEST(PortItems, AnItemNamesTheDeviceAndDescribesIt) {
    struct Case {
        const char* what;
        platform::PresentPort port;
        std::string item;
    };
    const Case cases[] = {
        {"USB adapter, maker unknown", Port("/dev/ttyUSB0", "FT232R USB UART", "", "A50285BI"),
         "/dev/ttyUSB0(FT232R USB UART, A50285BI)"},
        {"everything known",
         Port("/dev/ttyUSB1", "CP2102 USB to UART Bridge Controller", "Silicon Labs", "0001"),
         "/dev/ttyUSB1(CP2102 USB to UART Bridge Controller, Silicon Labs, 0001)"},
        {"maker repeats the product", Port("/dev/ttyACM0", "Arduino Uno", "arduino uno"),
         "/dev/ttyACM0(Arduino Uno)"},
        {"line breaks and padding in descriptors",
         Port("/dev/ttyACM1", "  Pico\nboard\t", "", " E66 "), "/dev/ttyACM1(Pico board, E66)"},
        {"brackets in the description", Port("/dev/ttyUSB2", "USB-Serial (CH340)"),
         "/dev/ttyUSB2(USB-Serial (CH340))"},
        {"on-board port, nothing known", Port("/dev/ttyS4"), "/dev/ttyS4"},
        {"Windows friendly name", Port("COM4", "USB Serial Port (COM4)", "FTDI", "A50285BI"),
         "COM4(USB Serial Port (COM4), FTDI, A50285BI)"},
    };
    for (const Case& c : cases) {
        const std::string item = PortItemText(c.port);
        EXPECT_EQ(item, c.item) << c.what;
        EXPECT_EQ(PortNameFromBoxText(item), c.port.device) << c.what;
    }
}

TEST(PortItems, ItemsComeInDeviceOrderAndOnlyIfNameable) {
    const auto items = PortItems({
        Port("/dev/ttyUSB10"),
        Port("/dev/ttyS0"),
        Port("/dev/ttyUSB2", "FT232R USB UART"),
        Port("/dev/odd(port)", "cannot be named in the box"),
        Port("", "no device"),
        Port("/dev/ttyACM0"),
    });
    EXPECT_EQ(items, (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyS0",
                                               "/dev/ttyUSB2(FT232R USB UART)", "/dev/ttyUSB10"}));
    EXPECT_EQ(PortItems({Port("COM10"), Port("COM3"), Port("COM1")}),
              (std::vector<std::string>{"COM1", "COM3", "COM10"}));
}

// Windows' two lists: a port SetupAPI describes keeps its facts when the
// classic list names it too (in any case), and a name only the classic
// list has (Wine's only list, and some drivers') is a port of its own.
TEST(PortItems, TheClassicListAddsOnlyPortsTheRicherListLacks) {
    const auto merged = platform::WithPortNames({Port("COM4", "USB Serial Port (COM4)", "FTDI")},
                                                {"com4", "COM5", "", "COM5"});
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(PortItemText(merged[0]), "COM4(USB Serial Port (COM4), FTDI)");
    EXPECT_EQ(PortItemText(merged[1]), "COM5");
    EXPECT_EQ(platform::WithPortNames({}, {}).size(), 0u);
}

TEST(PortItems, APortNameExistsWhenTheSystemKnowsTheDevice) {
    EXPECT_TRUE(platform::PortNameExists("/dev/null"));  // not serial, but there
    EXPECT_TRUE(platform::PortNameExists("null"));       // a name under /dev/
    EXPECT_FALSE(platform::PortNameExists("/dev/zn84-no-such-port"));
    EXPECT_FALSE(platform::PortNameExists("/dev/null/below-a-file"));
    EXPECT_FALSE(platform::PortNameExists(""));
}

// What this machine has is unknown; whatever it is must be usable.
TEST(PortItems, PortsOfThisMachineAreItemsThePortBoxCanOpen) {
    const auto ports = platform::PresentSerialPorts();
    for (const std::string& item : PortItems(ports)) {
        EXPECT_EQ(item.find('\n'), std::string::npos) << item;
        const std::string device = DeviceOf(item);
        EXPECT_TRUE(std::any_of(ports.begin(), ports.end(), [&](const platform::PresentPort& p) {
            return p.device == device;
        })) << item;
    }
}

}  // namespace
}  // namespace zn84

#pragma once
// The ports present as the port box lists them: the device followed by a
// note in parentheses with no blank between, so that PortNameFromBoxText
// (its "(" rule) turns the item back into the device:
// "/dev/ttyUSB0(FT232R USB UART, FTDI, A50285BI)".
#include <string>
#include <vector>

#include "platform/port_list.h"

namespace zn84 {

// Description, maker and serial number in that order, each once (compared
// without case), line breaks and runs of blanks made single blanks; empty
// when none is known.
std::string PortNote(const platform::PresentPort& port);

// The list item for `port`: the device alone when there is no note.
std::string PortItemText(const platform::PresentPort& port);

// `ports` in device order with numbers compared as numbers (ttyUSB2
// before ttyUSB10, COM3 before COM10), leaving out a port without a device
// or whose device holds a "(": the port box could not name it.
std::vector<platform::PresentPort> PortsInOrder(std::vector<platform::PresentPort> ports);

// The items for `ports`, in that order.
std::vector<std::string> PortItems(const std::vector<platform::PresentPort>& ports);

}  // namespace zn84

#pragma once
// What the dialog says when the controller does not answer in time: the
// link's short message ("RES TO") first, as every box starts, then what it
// means and what to check, naming the port. Most often it is the first
// message a new user meets: the port opened, but the controller is not on
// it (another COM port, the controller off, the cable out).
#include <string>
#include <string_view>

#include "link/port_messages.h"

namespace zn84 {

// `portName` is the port as the box named it at Open ("COM6", "ttyUSB0"),
// `device` the device that was opened ("\\.\COM6", "/dev/ttyUSB0").
std::string ReplyTimeoutText(std::string_view portName, std::string_view device);

// In the words of either system, so both can be checked on one.
std::string ReplyTimeoutText(std::string_view portName, std::string_view device, PortSystem system);

}  // namespace zn84

#pragma once
// A USB serial adapter keeps its serial number wherever it is plugged in,
// but not its port name: Windows gives a new COM number per USB socket and
// Linux the next free ttyUSBn. The dialog remembers the adapter beside the
// port, so that tomorrow's start shows the port it is on now.
#include <string>
#include <string_view>
#include <vector>

#include "link/port_messages.h"
#include "platform/port_list.h"

namespace zn84 {

// "VID 0403 PID 6001 A50285BI": the adapter's USB ids and its own serial
// number. Empty for a port that is no USB device with a serial number:
// nothing would tell it from the next one of its kind.
std::string AdapterIdentity(const platform::PresentPort& port);

// The port in `ports` the port box's text names (its "(" rule; on Linux
// "ttyUSB0" names /dev/ttyUSB0, on Windows COM names are compared without
// case); null when none.
const platform::PresentPort* PortOfBoxText(const std::vector<platform::PresentPort>& ports,
                                           const std::string& boxText,
                                           PortSystem system = kThisPortSystem);

// The port box's text to start with: `remembered`, unless the adapter with
// identity `adapter` is no longer behind that name and exactly one port in
// `ports` has it now (a dual adapter gives two ports one serial number:
// then there is no telling which one was meant); that port's item then.
std::string FollowAdapter(const std::string& remembered, std::string_view adapter,
                          const std::vector<platform::PresentPort>& ports,
                          PortSystem system = kThisPortSystem);

}  // namespace zn84

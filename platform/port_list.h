#pragma once
// The serial ports present on this machine and what the system knows of
// each: one list for the dialog's port box and for zn84ctl, so both show
// the same ports with the same descriptions.
#include <string>
#include <vector>

namespace platform {

struct PresentPort {
    std::string device;        // what opens it: /dev/ttyUSB0, or COM4 on Windows
    std::string description;   // the USB product ("FT232R USB UART"), or on Windows the
                               // friendly name ("USB Serial Port (COM4)"); empty if none
    std::string maker;         // the USB manufacturer; empty if unknown
    std::string serialNumber;  // the adapter's serial number; empty if it has none
    std::string hardwareId;    // "VID 0403 PID 6001" for a USB adapter; empty otherwise
    std::string stableName;    // a name that survives replugging: /dev/serial/by-id/...
                               // on Linux, the device instance id on Windows
};

// Every port present now, in no particular order. On Linux the ttys under
// /sys/class/tty with a device behind them (on-board ports only when a
// UART answers); on Windows the Ports class from SetupAPI together with the
// COM names every serial driver enters under HKLM\HARDWARE\DEVICEMAP\SERIALCOMM
// (SetupAPI lists nothing with some drivers, and under Wine).
std::vector<PresentPort> PresentSerialPorts();

// `ports` with each of `names` it does not hold yet (compared without
// case, as Windows compares COM names) added as a port known by its name
// alone; a port already there keeps its facts.
std::vector<PresentPort> WithPortNames(std::vector<PresentPort> ports,
                                       const std::vector<std::string>& names);

// Whether the system knows a port by this name (as the port box takes it:
// /dev/ttyUSB0, ttyUSB0, COM5) at all, listed or not: a pseudo-terminal is
// never listed but exists. Only "no such device" counts as missing; a port
// the user may not open, or one in use, exists. Sends nothing to it.
bool PortNameExists(const std::string& name);

}  // namespace platform

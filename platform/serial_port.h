#pragma once
// Thin serial-port layer: one call per step of opening the controller's line,
// plus byte-level read, write and purge. The link layer decides what each
// failure means to the user; this layer only reports success or failure.
#include <cstddef>
#include <cstdint>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#endif

namespace platform {

#ifdef _WIN32
using PortHandle = HANDLE;
inline const PortHandle kInvalidPort = INVALID_HANDLE_VALUE;
using LineSettings = DCB;
#else
using PortHandle = int;
inline constexpr PortHandle kInvalidPort = -1;
using LineSettings = termios;
#endif

// Maps the port name the user typed (already cut at its "(") to the device
// path to open. Windows: "\\.\" + name. Elsewhere: "COMn" (n = 1, 2, ...) is
// the n-th on-board port /dev/ttyS(n-1), a name starting with "/" is a path
// used as it is, and anything else is a name under /dev/. An empty name stays
// empty, so opening it fails.
std::string DeviceNameForPort(const std::string& portName);

// The port as messages and files name it: on Windows the name as typed
// ("COM6", not the device path "\\.\COM6"), elsewhere its device path
// ("/dev/ttyS0" for COM1).
std::string ShownPortName(const std::string& portName);

// Opens the device for exclusive read/write use. kInvalidPort on failure;
// LastPortError() then tells why. The device's line settings as they were
// are kept, and ClosePort puts them back: a device opened by mistake (a
// terminal, another program's port) is not left changed.
PortHandle OpenDevice(const std::string& deviceName);

// Reads the device's current line settings. Fails when the device is not a
// serial line at all.
bool GetLineSettings(PortHandle port, LineSettings& settings);

// Puts 38400 baud, 8 data bits, no parity, one stop bit into `settings`, and
// whatever else the platform needs for a line that carries every byte value
// unchanged.
void SetControllerLine(LineSettings& settings);

// Applies the settings and confirms the driver took them.
bool SetLineSettings(PortHandle port, const LineSettings& settings);

// Short polling time-outs: a read returns at once with what has arrived.
// Failures are not reported: the link works without them.
void SetPollingTimeouts(PortHandle port);

// Raise the modem lines; failures (expected on virtual lines) are ignored.
void RaiseDtr(PortHandle port);
void RaiseRts(PortHandle port);

// Discards unsent output and everything received so far.
void PurgePort(PortHandle port);

// Writes up to `count` bytes, giving up after about count + 1 ms. Returns the
// number of bytes written, or -1 when the call failed.
long WritePort(PortHandle port, const std::uint8_t* bytes, std::size_t count);

// Waits up to `waitMs` for one byte. Returns 1 with the byte in `out`, 0
// when none arrived in time, or kPortGone at once when the device has gone
// away (adapter unplugged, line hung up): nothing can arrive on it any more.
inline constexpr int kPortGone = -1;
int ReadPortByte(PortHandle port, std::uint8_t& out, std::uint32_t waitMs);

// Puts back the line settings the device had before OpenDevice, then closes
// it.
void ClosePort(PortHandle port);

// The operating system's error code of the last failed call above, and its
// text, for diagnostics.
int LastPortError();
std::string PortErrorText(int error);

// What an error code from the calls above means to the person at the bench.
enum class PortFault {
    kNoDevice,      // nothing by that name: not plugged in, or renamed
    kNoPermission,  // the user may not open serial ports
    kInUse,         // another program, or another copy of the tool, has it
    kNotSerial,     // the name is not a serial port
    kOther,
};
PortFault ClassifyPortError(int error);

}  // namespace platform

#pragma once
// The one serial port of the process and the steps that open and close it.
#include <functional>
#include <optional>
#include <string>

#include "platform/serial_port.h"

namespace zn84 {

// The open port, or platform::kInvalidPort while none is open. Written only by
// OpenCommPort and CloseCommPort.
extern platform::PortHandle g_hComm;

// The port name in the port box's text: a text like "COM12(USB)" names COM12.
// The text is cut at its first "(" unless that is the first character;
// blanks before the "(" stay part of the name.
std::string PortNameFromBoxText(const std::string& boxText);

// The steps of opening a port; each front end words its own advice.
enum class OpenStage {
    kOpen,          // the device could not be opened ("Open Err1" in the dialog)
    kLineSettings,  // it has no line settings, so it is no serial port ("Open Err2")
    kSetLine,       // it refused 38400 baud 8N1 ("Open Err3")
};

// What failed when a port would not open.
struct OpenFailure {
    OpenStage stage = OpenStage::kOpen;
    std::string device;  // the device path asked for; empty when the box was empty
    int error = 0;       // errno, or the Win32 error code; 0 when none was given
    platform::PortFault fault = platform::PortFault::kOther;
    std::string systemText;  // the operating system's wording of `error`; may be empty
    std::string port;        // the port as messages name it (platform::ShownPortName)
};

// True when the port opened; otherwise `failure` says what failed.
struct OpenResult {
    std::optional<OpenFailure> failure;
    explicit operator bool() const { return !failure; }
};

// Called with the failure while the device that failed is still held, so
// that nothing else can grab it while the user reads about it.
using OpenFailureTeller = std::function<void(const OpenFailure&)>;

// The one sequence that readies a device for the controller's line:
// 38400 baud, 8N1, every byte carried unchanged, polling reads, DTR and RTS
// raised. `handle` holds the device from the moment it opens (so it is held
// while `tell`, when given, is told of a failure) and is kInvalidPort again
// after a failure. Keeps no state of its own, so several threads may open
// ports at once, each into its own handle (the identification probe does).
// `shownName` is the port as a failure names it (platform::ShownPortName).
std::optional<OpenFailure> OpenControllerLine(const std::string& device,
                                              platform::PortHandle& handle,
                                              const OpenFailureTeller& tell = {},
                                              const std::string& shownName = {});

// Opens the port named by the port box's text for the controller's line:
// 38400 baud, 8N1, every byte carried unchanged, DTR and RTS raised. A port
// that is already open is closed first. On failure no port is open, and
// `tell` (when given) has been called before the device was let go.
OpenResult OpenCommPort(const std::string& boxText, const OpenFailureTeller& tell = {});

// Closes the port if one is open. Sends nothing and leaves DTR/RTS alone;
// the device gets back the line settings it had before Open.
void CloseCommPort();

// The device path of the open port (or of the last one opened).
const std::string& CommPortDevice();
// The open port (or the last one opened) as messages and files name it:
// "COM6" on Windows, where its device path is "\\.\COM6".
const std::string& CommPortName();

// When the device goes away during an exchange, the link closes the port
// itself and calls this handler, so the front end can show that no port is
// open. Returns the previous handler; an empty one does nothing.
using PortGoneHandler = std::function<void()>;
PortGoneHandler SetPortGoneHandler(PortGoneHandler handler);

// Closes the port after its device has gone and calls the handler. Until
// the next Open or Close, exchanges then fail without a message of their
// own: the operation that was running stops with the one message already
// shown.
void CloseGoneCommPort();
bool CommPortHasGone();

}  // namespace zn84

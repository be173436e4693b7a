#pragma once
// The one serial port of the process and the steps that open and close it.
#include <functional>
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

// Opens the port named by the port box's text for the controller's line:
// 38400 baud, 8N1, every byte carried unchanged, DTR and RTS raised. A port
// that is already open is closed first. On failure the user has been shown
// "Open Err1" (cannot open), "Open Err2" (not a serial line) or "Open Err3"
// (line settings refused), each followed by the device, the reason and what
// to do, and no port is open.
bool OpenCommPort(const std::string& boxText);

// Closes the port if one is open. Sends nothing and leaves DTR/RTS alone;
// the device gets back the line settings it had before Open.
void CloseCommPort();

// The device path of the open port (or of the last one opened).
const std::string& CommPortDevice();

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

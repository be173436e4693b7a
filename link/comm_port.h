#pragma once
// The one serial port of the process and the steps that open and close it.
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
// (line settings refused), and no port is open.
bool OpenCommPort(const std::string& boxText);

// Closes the port if one is open. Sends nothing and leaves DTR/RTS alone.
void CloseCommPort();

}  // namespace zn84

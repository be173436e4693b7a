#pragma once
// The dialog's advice when the port will not open, below the short message
// and the device line every front end shows (link/port_messages.h): what to
// do in this dialog (pick the port from the list, press Open). Windows
// builds speak of COM names and the Device Manager.
#include <string>

#include "link/comm_port.h"
#include "link/port_messages.h"

namespace zn84 {

// In the words of the system this build runs on.
std::string OpenFailureText(const OpenFailure& failure);

// In the words of either system, so both can be checked on one.
std::string OpenFailureText(const OpenFailure& failure, PortSystem system);

}  // namespace zn84

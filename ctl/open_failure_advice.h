#pragma once
// zn84ctl's advice when its port will not open, below the short message and
// the device line every front end shows (link/port_messages.h): what to do
// on the command line (another --port, the list from "zn84ctl ports"),
// never a button to press.
#include <string>

#include "link/comm_port.h"

namespace zn84::cli {

std::string OpenFailureText(const OpenFailure& failure);

}  // namespace zn84::cli

#pragma once
// What the dialog says when the port will not open: the short message first
// ("Open Err1", "Open Err2", "Open Err3"), then the device with the system's
// own words, then what to do in this dialog (pick the port from the list,
// press Open). Windows builds speak of COM names and the Device Manager.
#include <string>

#include "link/comm_port.h"

namespace zn84 {

std::string OpenFailureText(const OpenFailure& failure);

}  // namespace zn84

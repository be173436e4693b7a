#pragma once
// What zn84ctl says when its port will not open: the short message the
// dialog also starts with ("Open Err1" ...), the device with the system's
// own words, then what to do on the command line (another --port, the list
// from "zn84ctl ports"), never a button to press.
#include <string>

#include "link/comm_port.h"

namespace zn84::cli {

std::string OpenFailureText(const OpenFailure& failure);

}  // namespace zn84::cli

#pragma once
// What the user is told when the port goes away in the middle of an
// exchange. The first line is the tool's short message ("RES TO"); the lines
// below name the device and what to do about it. Why a port would not open
// is data (OpenFailure in link/comm_port.h), worded by each front end.
#include <string>
#include <string_view>

#include "link/comm_port.h"

namespace zn84 {

// The exchange in progress failed because the device has gone.
std::string PortGoneMessage(std::string_view device);

// An open failure as every front end shows it: its short message ("Open
// Err1"), the device with the system's own words, and `reason`, the front
// end's advice for its user.
std::string OpenFailureLines(std::string_view shortMessage, const OpenFailure& failure,
                             std::string_view reason);

}  // namespace zn84

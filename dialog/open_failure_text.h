#pragma once
// What the dialog says when the port will not open: the short message first
// ("Open Err1", "Open Err2", "Open Err3"), then the device with the system's
// own words, then what to do in this dialog (pick the port from the list,
// press Open). Windows builds speak of COM names and the Device Manager.
#include <string>

#include "link/comm_port.h"

namespace zn84 {

// In the words of the system this build runs on.
std::string OpenFailureText(const OpenFailure& failure);

// In the words of either system, so both can be checked on one.
enum class PortSystem { kUnix, kWindows };
std::string OpenFailureText(const OpenFailure& failure, PortSystem system);

}  // namespace zn84

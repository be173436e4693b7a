#pragma once
// What the user is told when the port cannot be opened or goes away. The
// first line is the tool's short message ("Open Err1", "RES TO"); the lines
// below name the device, the reason and what to do about it.
#include <string>
#include <string_view>

#include "platform/serial_port.h"

namespace zn84 {

// The steps of opening a port, each with its own short message.
enum class OpenStage {
    kOpen,          // "Open Err1": the device could not be opened
    kLineSettings,  // "Open Err2": it has no line settings, so it is no serial port
    kSetLine,       // "Open Err3": it refused 38400 baud 8N1
};

// `systemText` is the operating system's own wording of the error.
std::string OpenFailureMessage(OpenStage stage, std::string_view device, platform::PortFault fault,
                               std::string_view systemText);

// The exchange in progress failed because the device has gone.
std::string PortGoneMessage(std::string_view device);

}  // namespace zn84

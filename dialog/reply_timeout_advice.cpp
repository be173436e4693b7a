#include "dialog/reply_timeout_advice.h"

#include "link/exchange.h"

namespace zn84 {
namespace {

// The port as the user knows it. On Windows that is the COM name; elsewhere
// the device path, with the name typed when it was another (COM3 is
// /dev/ttyS2 on Linux, an on-board port that opens whatever is plugged in).
std::string ShownPort(std::string_view portName, std::string_view device, PortSystem system) {
    if (portName.empty()) return std::string(device);
    if (system == PortSystem::kWindows || device.empty() || portName == device) {
        return std::string(portName);
    }
    return std::string(portName) + " (" + std::string(device) + ")";
}

}  // namespace

std::string ReplyTimeoutText(std::string_view portName, std::string_view device) {
    return ReplyTimeoutText(portName, device, kThisPortSystem);
}

std::string ReplyTimeoutText(std::string_view portName, std::string_view device,
                             PortSystem system) {
    const std::string port = ShownPort(portName, device, system);
    std::string text(kReplyTimeoutMessage);
    text += "\nNo answer from the controller on " + port + " within " +
            std::to_string(kReplyWindowMs / 1000) + " s: the port is open, but nothing answered.\n";
    text +=
        "Check that the controller is powered and its cable is plugged in at both ends, and "
        "that " +
        port + " is the port of the controller's adapter";
    if (system == PortSystem::kWindows) {
        text +=
            " (the Device Manager shows a USB adapter's COM name under \"Ports (COM & "
            "LPT)\")";
    } else {
        text += " (USB adapters appear as /dev/ttyUSB... or /dev/ttyACM...)";
    }
    text += ". If it is not, press Close, pick the adapter's port from the list and press Open.";
    return text;
}

}  // namespace zn84

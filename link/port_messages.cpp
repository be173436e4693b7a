#include "link/port_messages.h"

namespace zn84 {
namespace {

using platform::PortFault;

std::string ReasonForOpen(PortFault fault) {
    switch (fault) {
        case PortFault::kNoDevice:
            return "There is no such device. Check that the adapter is plugged in and its cable "
                   "is sound, then pick the port from the list (USB adapters appear as "
                   "/dev/ttyUSB... or /dev/ttyACM...).";
        case PortFault::kNoPermission:
            return "Permission denied: this user may not use serial ports. Add the user to the "
                   "dialout group with\n    sudo usermod -a -G dialout $USER\nthen log out and "
                   "log in again: the new group applies only from a new login.";
        case PortFault::kInUse:
            return "The port is in use by another program or by another copy of this tool. Close "
                   "it there, then press Open again.";
        case PortFault::kNotSerial:
            return "This is not a serial port. Pick the adapter's port from the list.";
        case PortFault::kOther:
            break;
    }
    return "Check the port name and the adapter, then press Open again.";
}

}  // namespace

std::string OpenFailureMessage(OpenStage stage, std::string_view device, PortFault fault,
                               std::string_view systemText) {
    std::string text;
    std::string reason;
    switch (stage) {
        case OpenStage::kOpen:
            text = "Open Err1";
            reason = ReasonForOpen(fault);
            break;
        case OpenStage::kLineSettings:
            text = "Open Err2";
            reason = fault == PortFault::kNoDevice || fault == PortFault::kInUse
                         ? ReasonForOpen(fault)
                         : ReasonForOpen(PortFault::kNotSerial);
            break;
        case OpenStage::kSetLine:
            text = "Open Err3";
            reason = "The port refused the line settings (38400 baud, 8 data bits, no parity, "
                     "1 stop bit). Its adapter or driver may not support them: try another "
                     "adapter.";
            break;
    }
    text += '\n';
    text += device.empty() ? std::string_view("(no port name given)") : device;
    if (!systemText.empty()) {
        text += ": ";
        text += systemText;
    }
    text += "\n";
    text += reason;
    return text;
}

std::string PortGoneMessage(std::string_view device) {
    std::string text = "RES TO\nThe port ";
    text += device;
    text += " has gone (adapter unplugged or cable pulled), so it has been closed. Plug the "
            "adapter back in and press Open.";
    return text;
}

}  // namespace zn84

#include "dialog/open_failure_text.h"

namespace zn84 {
namespace {

using platform::PortFault;

#ifdef _WIN32
constexpr const char* kNoDevice =
    "There is no such port. Check that the adapter is plugged in and its cable is sound, then "
    "pick the port from the list (the Device Manager shows a USB adapter's COM name under "
    "\"Ports (COM & LPT)\").";
constexpr const char* kNoPermission =
    "Access denied: Windows lets only one program use a COM port at a time. Close the other "
    "program, then press Open again.";
#else
constexpr const char* kNoDevice =
    "There is no such device. Check that the adapter is plugged in and its cable is sound, then "
    "pick the port from the list (USB adapters appear as /dev/ttyUSB... or /dev/ttyACM...).";
constexpr const char* kNoPermission =
    "Permission denied: this user may not use serial ports. Add the user to the dialout group "
    "with\n    sudo usermod -a -G dialout $USER\nthen log out and log in again: the new group "
    "applies only from a new login.";
#endif

std::string ReasonForOpen(PortFault fault) {
    switch (fault) {
        case PortFault::kNoDevice:
            return kNoDevice;
        case PortFault::kNoPermission:
            return kNoPermission;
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

std::string OpenFailureText(const OpenFailure& failure) {
    std::string text;
    std::string reason;
    switch (failure.stage) {
        case OpenStage::kOpen:
            text = "Open Err1";
            reason = ReasonForOpen(failure.fault);
            break;
        case OpenStage::kLineSettings:
            text = "Open Err2";
            reason = failure.fault == PortFault::kNoDevice || failure.fault == PortFault::kInUse
                         ? ReasonForOpen(failure.fault)
                         : ReasonForOpen(PortFault::kNotSerial);
            break;
        case OpenStage::kSetLine:
            text = "Open Err3";
            reason =
                "The port refused the line settings (38400 baud, 8 data bits, no parity, "
                "1 stop bit). Its adapter or driver may not support them: try another "
                "adapter.";
            break;
    }
    text += '\n';
    text += failure.device.empty() ? std::string("(no port name given)") : failure.device;
    if (!failure.systemText.empty()) {
        text += ": ";
        text += failure.systemText;
    }
    text += "\n";
    text += reason;
    return text;
}

}  // namespace zn84

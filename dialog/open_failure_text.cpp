/*
 * Builds the dialog's text for a port that would not open: a short code naming the failed stage,
 * then a reason in the words of the Windows or Unix build. The one-argument OpenFailureText fixes
 * the system when the file is compiled and calls the two-argument form. That form switches on the
 * stage, picks the code and a reason, and hands both with the failure to OpenFailureLines.
 * ReasonForOpen turns a fault into a sentence, with NoDevice and NoPermission supplying the parts
 * worded per system.
 */
#include "dialog/open_failure_text.h"

#include "link/port_messages.h"

namespace zn84 {
namespace {

using platform::PortFault;

// Where the user finds the port's name and who may use it differ between
// the systems; the rest of the advice is the same.
std::string NoDevice(PortSystem system) {
    if (system == PortSystem::kWindows) {
        return "There is no such device. Check that the adapter is plugged in and its cable is "
               "sound, then pick the port from the list (the Device Manager shows a USB "
               "adapter's COM name under \"Ports (COM & LPT)\").";
    }
    return "There is no such device. Check that the adapter is plugged in and its cable is sound, "
           "then pick the port from the list (USB adapters appear as /dev/ttyUSB... or "
           "/dev/ttyACM...).";
}

std::string NoPermission(PortSystem system) {
    if (system == PortSystem::kWindows) {
        return "Access denied: Windows lets one program at a time use a COM port. Close the "
               "other program, then press Open again.";
    }
    return "Permission denied: this user may not use serial ports. Add the user to the dialout "
           "group with\n    sudo usermod -a -G dialout $USER\nthen log out and log in again: the "
           "new group applies only from a new login.";
}

std::string ReasonForOpen(PortFault fault, PortSystem system) {
    switch (fault) {
        case PortFault::kNoDevice:
            return NoDevice(system);
        case PortFault::kNoPermission:
            return NoPermission(system);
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

// Builds that define _WIN32 speak of COM ports; every other build speaks of Unix device paths.
std::string OpenFailureText(const OpenFailure& failure) {
#ifdef _WIN32
    return OpenFailureText(failure, PortSystem::kWindows);
#else
    return OpenFailureText(failure, PortSystem::kUnix);
#endif
}

std::string OpenFailureText(const OpenFailure& failure, PortSystem system) {
    std::string text;
    std::string reason;
    switch (failure.stage) {
        case OpenStage::kOpen:
            text = "Open Err1";
            reason = ReasonForOpen(failure.fault, system);
            break;
        case OpenStage::kLineSettings:
            text = "Open Err2";
            // At the line-settings stage only kNoDevice and kInUse keep their own sentence. Any
            // other fault, kNoPermission and kOther included, is worded as kNotSerial, so the user
            // is told to pick another port.
            reason = failure.fault == PortFault::kNoDevice || failure.fault == PortFault::kInUse
                         ? ReasonForOpen(failure.fault, system)
                         : ReasonForOpen(PortFault::kNotSerial, system);
            break;
        case OpenStage::kSetLine:
            text = "Open Err3";
            reason =
                "The port refused the line settings (38400 baud, 8 data bits, no parity, "
                "1 stop bit). Its adapter or driver may not support them: try another "
                "adapter.";
            break;
    }
    return OpenFailureLines(text, failure, reason);
}

}  // namespace zn84

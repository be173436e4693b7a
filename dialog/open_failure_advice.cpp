/*
 * Turns a failed port open into the dialog's advice sentence, in the words of the build's own
 * system or of a given one. OpenFailureText gives one fixed sentence when the failure's stage is
 * kSetLine. For any other stage it asks ReasonForOpen about the fault that ExplainedFault picks
 * for the failure. ReasonForOpen maps that fault to a sentence, and leaves NoDevice and
 * NoPermission to word the two cases that differ between Windows and Unix. The chosen sentence
 * goes to OpenFailureLines together with the failure.
 */
#include "dialog/open_failure_advice.h"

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

// kOther breaks out of the switch, so it shares the closing general sentence with any value no
// case names.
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

std::string OpenFailureText(const OpenFailure& failure) {
    return OpenFailureText(failure, kThisPortSystem);
}

std::string OpenFailureText(const OpenFailure& failure, PortSystem system) {
    // At this stage neither the fault nor the system is consulted: one sentence about the refused
    // line settings serves every failure and both systems.
    if (failure.stage == OpenStage::kSetLine) {
        return OpenFailureLines(failure,
                                "The port refused the line settings (38400 baud, 8 data bits, no "
                                "parity, 1 stop bit). Its adapter or driver may not support them: "
                                "try another adapter.");
    }
    return OpenFailureLines(failure, ReasonForOpen(ExplainedFault(failure), system));
}

}  // namespace zn84

/*
 * Turns a failure to open the port into the text shown for it. A failure at the line-setting stage
 * gets one fixed sentence about the line settings; any other failure gets advice chosen from the
 * fault that ExplainedFault gives. Both kinds of advice are passed to OpenFailureLines, which
 * builds the final text.
 */
#include "ctl/open_failure_advice.h"

#include "link/port_messages.h"

namespace zn84::cli {
namespace {

using platform::PortFault;

// kOther breaks out of the switch, so it and any value not listed get the general advice at the
// end.
std::string ReasonForOpen(PortFault fault) {
    switch (fault) {
        case PortFault::kNoDevice:
            return "There is no such device. Check that the adapter is plugged in, then give its "
                   "port with --port (\"zn84ctl ports\" lists the ports present).";
        case PortFault::kNoPermission:
            return "Permission denied: this user may not use serial ports. Add the user to the "
                   "dialout group with \"sudo usermod -a -G dialout $USER\", then log in again.";
        case PortFault::kInUse:
            return "The port is in use by another program (or another zn84ctl or zn84-duze). "
                   "Close it there and run the command again.";
        case PortFault::kNotSerial:
            return "This is not a serial port. \"zn84ctl ports\" lists the ports present; give "
                   "one with --port.";
        case PortFault::kOther:
            break;
    }
    return "Check the name given with --port (\"zn84ctl ports\" lists the ports present) and the "
           "adapter.";
}

}  // namespace

std::string OpenFailureText(const OpenFailure& failure) {
    // This stage is checked before the fault, so a refused line setting never gets the advice
    // chosen by fault.
    if (failure.stage == OpenStage::kSetLine) {
        return OpenFailureLines(failure,
                                "The port refused 38400 baud, 8 data bits, no parity, 1 stop bit; "
                                "its adapter or driver may not support them.");
    }
    return OpenFailureLines(failure, ReasonForOpen(ExplainedFault(failure)));
}

}  // namespace zn84::cli

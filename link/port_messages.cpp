/*
 * Builds the link's texts for the user: a message headed "RES TO" for a port that has gone, the
 * fault a front end should explain for an open failure, and the open failure lines with each
 * stage's short headline.
 */
#include "link/port_messages.h"

namespace zn84 {
namespace {

std::string_view OpenFailureHeadline(OpenStage stage) {
    switch (stage) {
        case OpenStage::kOpen:
            return "Open Err1";
        case OpenStage::kLineSettings:
            return "Open Err2";
        case OpenStage::kSetLine:
            return "Open Err3";
    }
    // Reached only with a stage outside the three enumerators, for instance one cast from an
    // integer; it falls back to the kOpen headline.
    return "Open Err1";
}

}  // namespace

std::string PortGoneMessage(std::string_view device) {
    std::string text(kReplyTimeoutMessage);
    text += "\nThe port ";
    text += device;
    text +=
        " has gone (adapter unplugged or cable pulled), so it has been closed. Plug the "
        "adapter back in and press Open.";
    return text;
}

platform::PortFault ExplainedFault(const OpenFailure& failure) {
    using platform::PortFault;
    if (failure.stage != OpenStage::kLineSettings) return failure.fault;
    // At the line-settings stage, every fault other than a missing or busy device becomes
    // kNotSerial. Other stages pass the reported fault through unchanged.
    return failure.fault == PortFault::kNoDevice || failure.fault == PortFault::kInUse
               ? failure.fault
               : PortFault::kNotSerial;
}

std::string OpenFailureLines(const OpenFailure& failure, std::string_view advice) {
    std::string text(OpenFailureHeadline(failure.stage));
    text += '\n';
    text += failure.port.empty() ? std::string("(no port name given)") : failure.port;
    if (!failure.systemText.empty()) {
        text += ": ";
        text += failure.systemText;
    }
    text += '\n';
    text += advice;
    return text;
}

}  // namespace zn84

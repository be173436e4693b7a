#include "link/port_messages.h"

namespace zn84 {

std::string PortGoneMessage(std::string_view device) {
    std::string text = "RES TO\nThe port ";
    text += device;
    text +=
        " has gone (adapter unplugged or cable pulled), so it has been closed. Plug the "
        "adapter back in and press Open.";
    return text;
}

std::string OpenFailureLines(std::string_view shortMessage, const OpenFailure& failure,
                             std::string_view reason) {
    std::string text(shortMessage);
    text += '\n';
    text += failure.port.empty() ? std::string("(no port name given)") : failure.port;
    if (!failure.systemText.empty()) {
        text += ": ";
        text += failure.systemText;
    }
    text += '\n';
    text += reason;
    return text;
}

}  // namespace zn84

#include "link/port_messages.h"

namespace zn84 {

std::string PortGoneMessage(std::string_view device) {
    std::string text = "RES TO\nThe port ";
    text += device;
    text += " has gone (adapter unplugged or cable pulled), so it has been closed. Plug the "
            "adapter back in and press Open.";
    return text;
}

}  // namespace zn84

// ports: the serial ports present, from the same list the dialog's port box
// shows, with the same notes.
#include <cstdio>
#include <string>
#include <vector>

#include "ctl/commands.h"
#include "ctl/session.h"
#include "link/port_items.h"
#include "platform/port_list.h"
#include "settings/settings_file.h"

namespace zn84::cli {

int PortsCommand() {
    for (const platform::PresentPort& port : PortsInOrder(platform::PresentSerialPorts())) {
        std::printf("%s\t%s\t%s\n", EscapedText(port.device).c_str(),
                    EscapedText(PortNote(port)).c_str(), EscapedText(port.stableName).c_str());
    }
    return kOk;
}

}  // namespace zn84::cli

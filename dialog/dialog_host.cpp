#include "dialog/dialog_host.h"

#include "link/port_items.h"
#include "platform/port_list.h"

namespace zn84 {

// One list for every front end and for zn84ctl ports, so that both name the
// same ports with the same notes.
std::vector<std::string> DialogHost::PresentPortItems() {
    return PortItems(PortsInOrder(platform::PresentSerialPorts()));
}

}  // namespace zn84

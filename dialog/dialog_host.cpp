#include "dialog/dialog_host.h"

#include <cstdio>

#include "link/port_items.h"
#include "platform/port_list.h"

namespace zn84 {

// One list for every front end and for zn84ctl ports, so that both name the
// same ports with the same notes.
std::vector<std::string> DialogHost::PresentPortItems() {
    return PortItems(PortsInOrder(PresentPorts()));
}

std::vector<platform::PresentPort> DialogHost::PresentPorts() {
    return platform::PresentSerialPorts();
}

void DialogHost::NoteQuietly(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace zn84

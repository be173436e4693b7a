/*
 * Finds which present port a box text or a remembered adapter refers to. AdapterIdentity keys a
 * port by its hardware id and serial number. PortOfBoxText takes the name out of the box text and
 * tests it against each port's device with NamesDevice, comparing without case on Windows.
 * FollowAdapter uses both to keep the remembered text, or to move it to the single port that now
 * carries the remembered identity.
 */
#include "dialog/remembered_adapter.h"

#include <cctype>

#include "link/comm_port.h"
#include "link/port_items.h"

namespace zn84 {
namespace {

bool SameWithoutCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool NamesDevice(const std::string& name, const std::string& device, PortSystem system) {
    // An empty name matches nothing, so an empty box never picks a port, not even one whose device
    // is empty.
    if (name.empty()) return false;
    if (system == PortSystem::kWindows) return SameWithoutCase(name, device);
    return name == device || "/dev/" + name == device;
}

}  // namespace

std::string AdapterIdentity(const platform::PresentPort& port) {
    if (port.hardwareId.empty() || port.serialNumber.empty()) return {};
    return port.hardwareId + " " + port.serialNumber;
}

const platform::PresentPort* PortOfBoxText(const std::vector<platform::PresentPort>& ports,
                                           const std::string& boxText, PortSystem system) {
    const std::string name = PortNameFromBoxText(boxText);
    for (const platform::PresentPort& port : ports) {
        if (NamesDevice(name, port.device, system)) return &port;
    }
    return nullptr;
}

std::string FollowAdapter(const std::string& remembered, std::string_view adapter,
                          const std::vector<platform::PresentPort>& ports, PortSystem system) {
    if (adapter.empty()) return remembered;
    const platform::PresentPort* there = PortOfBoxText(ports, remembered, system);
    if (there && AdapterIdentity(*there) == adapter) return remembered;
    const platform::PresentPort* found = nullptr;
    for (const platform::PresentPort& port : ports) {
        if (AdapterIdentity(port) != adapter) continue;
        // A second port with the same identity makes the match ambiguous, so the loop stops at
        // once and the remembered text stands.
        if (found) return remembered;
        found = &port;
    }
    return found ? PortItemText(*found) : remembered;
}

}  // namespace zn84

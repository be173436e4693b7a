/*
 * Adds each given name that a port list lacks as a port known by name only, matching names with
 * ASCII letters folded to lower case, so COM4 and com4 count as one.
 */
#include "platform/port_list.h"

#include <algorithm>
#include <string>
#include <vector>

namespace platform {
namespace {

bool SameName(const std::string& a, const std::string& b) {
    // Only A to Z are folded; any other byte must match exactly, and names of different lengths
    // never match.
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::vector<PresentPort> WithPortNames(std::vector<PresentPort> ports,
                                       const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (name.empty()) continue;
        const bool known = std::any_of(ports.begin(), ports.end(), [&](const PresentPort& p) {
            return SameName(p.device, name);
        });
        if (known) continue;
        PresentPort port;
        port.device = name;
        ports.push_back(std::move(port));
    }
    return ports;
}

}  // namespace platform

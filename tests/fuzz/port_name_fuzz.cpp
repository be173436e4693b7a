// The port box's text to the device path the tool opens, on any text: the
// cut at "(" and the COMn, absolute-path and /dev/ rules, checked against a
// plain reading of the rules.
//
// Input: the port box's text.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "link/comm_port.h"
#include "platform/serial_port.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

std::string ReferencePortName(const std::string& box) {
    const char* paren = static_cast<const char*>(std::memchr(box.data(), '(', box.size()));
    if (paren == nullptr || paren == box.data()) return box;
    return std::string(box.data(), paren);
}

// Every path the rules allow for `name`. "COMn" is on-board port n - 1 for
// n from 1 up to at least 100000 (leading zeros allowed); what a larger n
// names is left open, as no machine has that many ports.
std::vector<std::string> ReferenceDevices(const std::string& name) {
    if (name.empty()) return {""};
    const std::string under = name.front() == '/' ? name : "/dev/" + name;
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0) return {under};
    const std::string digits = name.substr(3);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return {under};
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return {under};  // COM0
    const std::string significant = digits.substr(first);
    if (significant.size() > 6)
        return {under,
                "/dev/ttyS" + std::to_string(std::strtoull(significant.c_str(), nullptr, 10) - 1)};
    const unsigned long n = std::strtoul(significant.c_str(), nullptr, 10);
    const std::string port = "/dev/ttyS" + std::to_string(n - 1);
    return n <= 100000 ? std::vector<std::string>{port} : std::vector<std::string>{under, port};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string box(reinterpret_cast<const char*>(data), size);
    const std::string name = zn84::PortNameFromBoxText(box);
    FUZZ_CHECK(name == ReferencePortName(box), "PortNameFromBoxText(\"" + fuzzcheck::Show(box) +
                                                   "\") gave \"" + fuzzcheck::Show(name) + "\"");
    const std::string device = platform::DeviceNameForPort(name);
    bool allowed = false;
    for (const std::string& d : ReferenceDevices(name)) allowed = allowed || d == device;
    FUZZ_CHECK(allowed, "DeviceNameForPort(\"" + fuzzcheck::Show(name) + "\") gave \"" +
                            fuzzcheck::Show(device) + "\"");
    return 0;
}

#pragma once
// Which unit is on a port: the three read-only identification commands
// ("mr", "vr", "opidsnread1") with the usual reply windows, on a port of its
// own. Unlike the dialog's link (one port per process) it keeps no global
// state, so many ports can be asked at once, one thread each.
#include <string>
#include <vector>

namespace zn84 {

struct ProbeResult {
    std::string port;
    bool answered = false;
    std::string identification;  // "ZN84E  V107  00412783", as the dialog shows it
    std::string serialNumber;    // "00412783"
    std::string failure;         // why not answered: "no answer", "cannot open: ..."
};

// Asks the unit on `portName` (a port-box name: /dev/ttyUSB0, COM4) who it
// is. Sends nothing but the identification commands.
ProbeResult ProbeUnit(const std::string& portName);

// ProbeUnit on every port at once; results in the order of `portNames`.
std::vector<ProbeResult> ProbeUnits(const std::vector<std::string>& portNames);

}  // namespace zn84

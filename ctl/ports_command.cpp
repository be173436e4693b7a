// ports: the serial ports present, from the same list the dialog's port box
// shows, with the same notes; with --probe, which unit is on each. backup
// --all: a backup of every unit found, all at once.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ctl/commands.h"
#include "ctl/every_unit.h"
#include "ctl/history_record.h"
#include "ctl/session.h"
#include "link/port_items.h"
#include "link/port_probe.h"
#include "platform/child_process.h"
#include "platform/port_list.h"
#include "settings/settings_file.h"

namespace zn84::cli {
namespace {

// What to check when the system lists no serial port at all.
#ifdef _WIN32
constexpr const char* kNoPortFound =
    "no serial port found: check that the adapter is plugged in and that its driver is "
    "installed (Device Manager, under \"Ports (COM & LPT)\")";
#else
constexpr const char* kNoPortFound =
    "no serial port found: check that the adapter is plugged in, that dmesg shows it arrive "
    "(ttyUSB or ttyACM) and that you are in the dialout group";
#endif

struct PortsToLookAt {
    std::vector<platform::PresentPort> ports;
    int status = kOk;  // kNoPort when no port, or a port given, was found (said on stderr)
};

// The ports to look at: those given that exist, or every one present.
PortsToLookAt PortsToList(const std::vector<std::string>& only) {
    PortsToLookAt look;
    const auto present = PortsInOrder(platform::PresentSerialPorts());
    if (only.empty()) {
        look.ports = present;
        if (present.empty()) look.status = Fail(kNoPort, kNoPortFound);
        return look;
    }
    for (const std::string& name : only) {
        const auto it =
            std::find_if(present.begin(), present.end(),
                         [&](const platform::PresentPort& p) { return p.device == name; });
        if (it == present.end() && !platform::PortNameExists(name)) {
            look.status = Fail(kNoPort, EscapedText(name) + ": no such port on this machine");
            continue;
        }
        platform::PresentPort port = it != present.end() ? *it : platform::PresentPort{};
        port.device = name;
        look.ports.push_back(port);
    }
    return look;
}

std::vector<ProbeResult> Probe(const std::vector<platform::PresentPort>& ports) {
    std::vector<std::string> names;
    for (const auto& p : ports) names.push_back(p.device);
    return ProbeUnits(names);
}

}  // namespace

int PortsCommand(bool probe, const std::vector<std::string>& only) {
    const PortsToLookAt look = PortsToList(only);
    const auto& ports = look.ports;
    if (!probe) {
        for (const platform::PresentPort& port : ports) {
            std::printf("%s\t%s\t%s\n", EscapedText(port.device).c_str(),
                        EscapedText(PortNote(port)).c_str(), EscapedText(port.stableName).c_str());
        }
        return look.status;
    }
    const auto results = Probe(ports);
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const ProbeResult& r = results[i];
        const std::string unit =
            r.answered ? EscapedText(r.identification) + "\tserial " + EscapedText(r.serialNumber)
                       : r.failure;
        std::printf("%s\t%s\t%s\n", EscapedText(ports[i].device).c_str(),
                    EscapedText(PortNote(ports[i])).c_str(), unit.c_str());
    }
    return look.status;
}

EveryUnit RunOnEveryUnit(const std::vector<std::string>& only, const ChildArguments& childArgs,
                         const std::string& what) {
    EveryUnit every;
    const PortsToLookAt look = PortsToList(only);
    every.status = look.status;
    if (look.ports.empty()) return every;
    const auto results = Probe(look.ports);
    const std::string self = platform::ExecutablePath();
    std::vector<std::intptr_t> children;
    bool started = false;
    for (const ProbeResult& r : results) {
        if (!r.answered) {
            // A port named that cannot be opened is news (another run may
            // hold it); one found by looking may be anything.
            if (!only.empty() && r.failure.starts_with("cannot open")) {
                std::fprintf(stderr, "zn84ctl: %s: %s\n", EscapedText(r.port).c_str(),
                             r.failure.c_str());
                every.unopened.emplace_back(r.port, r.failure);
            }
            continue;
        }
        // The link serves one port per process: each unit gets a zn84ctl
        // of its own.
        std::vector<std::string> args = childArgs(r.port, r.serialNumber, every.runs.size());
        for (std::string& a : HistoryArguments()) args.push_back(std::move(a));
        const std::intptr_t child = platform::StartChild(self, args);
        every.runs.push_back({r.port, r.serialNumber, kNoAnswer});
        children.push_back(child);
        if (child < 0) {
            std::fprintf(stderr, "zn84ctl: %s: could not start %s\n", EscapedText(r.port).c_str(),
                         what.c_str());
            continue;
        }
        started = true;
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i] >= 0) every.runs[i].status = platform::WaitForChild(children[i]);
    }
    if (!started && every.unopened.empty()) {
        every.status = WorseStatus(every.status, Fail(kNoAnswer,
                                                      "no unit answered on any port (zn84ctl "
                                                      "ports --probe)"));
    }
    return every;
}

int BackupAllCommand(const std::string& folder, const std::vector<std::string>& only) {
    // Each child names its file from the serial number it reads and the
    // time, never over another file.
    const EveryUnit every = RunOnEveryUnit(
        only,
        [&](const std::string& port, const std::string&, std::size_t) {
            return std::vector<std::string>{"backup", "--into", folder, "--port", port, "--quiet"};
        },
        "a backup");
    int worst = every.status;
    for (const UnitRun& r : every.runs) worst = WorseStatus(worst, r.status);
    for (std::size_t i = 0; i < every.unopened.size(); ++i) worst = WorseStatus(worst, kNoPort);
    return worst;
}

}  // namespace zn84::cli

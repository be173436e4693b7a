#pragma once
// Work on every unit of the bench at once: the ports probed together, then
// one zn84ctl child per unit that answered (the link serves one port per
// process). What backup --all and test --all share.
#include <functional>
#include <string>
#include <vector>

namespace zn84::cli {

struct UnitRun {
    std::string port;
    std::string serial;  // as the probe read it
    int status = 0;      // the child's exit status
};

struct EveryUnit {
    std::vector<UnitRun> runs;  // in port order
    // Ports named with --only that could not be opened (busy, no right to
    // it): "PORT", "why", each said on standard error already.
    std::vector<std::pair<std::string, std::string>> unopened;
    int status = 0;  // kNoPort when a port named was missing; kNoAnswer when no unit answered
};

// The arguments of the child for the unit on `port` whose serial number
// the probe read as `serial`, `index` counting the children from 0.
using ChildArguments = std::function<std::vector<std::string>(
    const std::string& port, const std::string& serial, std::size_t index)>;

// Probes the ports (`only`, or every one present), starts a child for each
// unit found and waits for them all. `what` names the children's work in
// messages ("a backup").
EveryUnit RunOnEveryUnit(const std::vector<std::string>& only, const ChildArguments& args,
                         const std::string& what);

}  // namespace zn84::cli

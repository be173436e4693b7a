#pragma once
// zn84ctl test: a bench test plan run on the unit on one port, step by step
// with PASS or FAIL, and recorded in the unit's history; with --all on every
// unit at once, one zn84ctl per port.
#include <string>
#include <vector>

namespace zn84::cli {

// `resultFile`, when given (a run --all started), gets one line for the
// summary: "PASS" or "FAIL", a tab, the first failing step; and every line
// printed starts with the port.
int TestCommand(const std::string& port, const std::string& plan, const std::string& resultFile);

int TestAllCommand(const std::string& plan, const std::vector<std::string>& only);

}  // namespace zn84::cli

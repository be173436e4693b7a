#pragma once
// zn84ctl test: a bench test plan run on the unit on one port, step by step
// with PASS or FAIL, and recorded in the unit's history; with --all on every
// unit at once, one zn84ctl per port.
#include <string>
#include <vector>

namespace zn84::cli {

struct TestOptions {
    // When given (a run --all started): gets one line for the summary,
    // "PASS" or "FAIL", a tab, the first failing step; and every line
    // printed starts with the port.
    std::string resultFile;
    // The service record to write once the run is kept in the history
    // (passed or failed); with --all a folder with one record per unit and
    // index.html, the bench's summary page.
    std::string report;
    bool force = false;  // replace records (and the summary) already there
};

int TestCommand(const std::string& port, const std::string& plan, const TestOptions& options);

int TestAllCommand(const std::string& plan, const std::vector<std::string>& only,
                   const TestOptions& options);

}  // namespace zn84::cli

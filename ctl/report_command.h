#pragma once
// zn84ctl report: a unit's service record from its history (and, with
// --port, a READ of the unit first), and the bench's summary page. What
// `test --all --report DIR` calls too.
#include <span>
#include <string>
#include <vector>

#include "pages/service_record.h"
#include "plans/test_run.h"
#include "settings/memory_dialog.h"

namespace zn84::cli {

// What a READ just now adds to the history: the totals, which no snapshot
// keeps, and where the unit was.
struct ReadNow {
    std::vector<plans::Measured> totals;
    std::string port;
};
// What the READ in `dlg`, made on `port`, adds.
ReadNow ReadNowOf(const MemoryDialog& dlg, const std::string& port);

// Writes the service record of unit `serial` from the history in use into
// `path` (replacing a file there only with `force`). kOk when written;
// kBadInput for a unit without history or a file there without `force`;
// kFileError when the history or the page cannot be read or written. Every
// failure is said on standard error.
int WriteServiceRecord(const std::string& serial, const std::string& path, bool force,
                       const ReadNow* now = nullptr);

// Writes the bench's summary page (pages::BatchSummaryPage) into `path`;
// the same statuses.
int WriteBatchSummary(const std::string& path, std::span<const pages::BatchRow> rows, bool force);

// report SERIAL / report --port P / report --all DIR.
int ReportCommand(const std::string& serial, const std::string& out, bool force);
int ReportPortCommand(const std::string& port, const std::string& out, bool force);
// One record per unit in the history, DIR/FOLDER.html (FOLDER the unit's
// folder in the history), and DIR/index.html listing them; the worst status.
int ReportAllCommand(const std::string& folder, bool force);

}  // namespace zn84::cli

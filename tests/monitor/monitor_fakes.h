#pragma once
// Stand-ins for the dialog and its timer, so the monitor's sequences run
// without a window: the in-memory dialog, with every text written kept in
// order, so a test sees what the user would have seen and when.
// Also a scratch folder for log files and the reset of the shared state.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "monitor/data_log.h"
#include "monitor/monitor_poll.h"
#include "settings/memory_dialog.h"
#include "tests/support/temp_folder.h"

namespace zn84::test {

// The in-memory dialog that zn84ctl uses, plus the order in which texts
// were set: the monitor must fill the summary boxes before the monitor box.
class FakeMonitorDialog : public MemoryDialog {
  public:
    void SetControlBytes(int id, std::string_view bytes) override {
        MemoryDialog::SetControlBytes(id, bytes);
        writes.push_back(id);
    }

    std::map<int, std::string>& text = state.text;
    std::vector<int> writes;  // ids in the order their texts were set
};

// Exactly the controls in `ids` disabled (or checked); every other one
// enabled (or not checked).
inline void SetDisabled(MemoryDialog& dlg, const std::set<int>& ids) {
    for (const auto& [id, on] : dlg.state.enabled) dlg.EnableControl(id, !ids.contains(id));
}
inline void SetChecked(MemoryDialog& dlg, const std::set<int>& ids) {
    for (const auto& [id, on] : dlg.state.checked) dlg.SetControlChecked(id, ids.contains(id));
}
inline std::set<int> Disabled(const MemoryDialog& dlg) {
    std::set<int> ids;
    for (const auto& [id, on] : dlg.state.enabled) {
        if (!on) ids.insert(id);
    }
    return ids;
}

// Ticks are not timed: the test calls OnMonitorTick itself.
class FakeMonitorTimer : public MonitorTimer {
  public:
    std::uintptr_t SetTimer(unsigned id, unsigned intervalMs) override {
        requests.emplace_back(id, intervalMs);
        running = nextTimer;
        return nextTimer++;
    }
    void KillTimer(std::uintptr_t timer) override {
        killed.push_back(timer);
        if (timer == running) running = 0;
    }

    std::vector<std::pair<unsigned, unsigned>> requests;
    std::vector<std::uintptr_t> killed;
    std::uintptr_t running = 0;     // 0: no timer ticking
    std::uintptr_t nextTimer = 41;  // not 1, so a mix-up of id and handle shows
};

// The monitor's and the log's state is process-wide: every test starts from
// program start, with its log files going to `logFolder`. The heartbeat is
// left alone, as Stop and Start leave it.
inline void ResetMonitorState(const std::string& logFolder) {
    CloseDataLog();
    g_bMonitoring = false;
    g_bReplyPending = false;
    g_bTimerBusy = false;
    g_nTimerId = 0;
    g_nSampleCount = 0;
    g_nLogRow = 0;
    SetDataLogFolder(logFolder);
}

// A folder of its own for each test's log files, removed with its contents.
using MonitorTempDir = TempFolder;

}  // namespace zn84::test

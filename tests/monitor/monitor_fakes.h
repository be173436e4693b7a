#pragma once
// Stand-ins for the dialog and its timer, so the monitor's sequences run
// without a window: controls are maps by identifier, and every text written
// is kept in order, so a test sees what the user would have seen and when.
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
#include "settings/dialog_access.h"

namespace zn84::test {

class FakeMonitorDialog : public DialogAccess {
public:
    bool HasControl(int) const override { return true; }
    std::string ControlBytes(int id) const override {
        auto it = text.find(id);
        return it == text.end() ? std::string() : it->second;
    }
    void SetControlBytes(int id, std::string_view bytes) override {
        text[id] = std::string(bytes);
        writes.push_back(id);
    }
    void EnableControl(int id, bool enable) override {
        if (enable) {
            disabled.erase(id);
        } else {
            disabled.insert(id);
        }
    }
    bool IsControlChecked(int id) const override { return checked.count(id) != 0; }
    void SetControlChecked(int id, bool on) override {
        if (on) {
            checked.insert(id);
        } else {
            checked.erase(id);
        }
    }
    void SelectItem(int, int) override {}

    bool Enabled(int id) const { return disabled.count(id) == 0; }

    std::map<int, std::string> text;
    std::vector<int> writes;  // ids in the order their texts were set
    std::set<int> disabled;   // everything starts enabled
    std::set<int> checked;
};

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
    std::uintptr_t running = 0;  // 0: no timer ticking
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
class MonitorTempDir {
public:
    MonitorTempDir() {
        std::string pattern = "/tmp/zn84-monitor-XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~MonitorTempDir() {
        for (const std::string& name : Files()) ::unlink((path_ + "/" + name).c_str());
        ::rmdir(path_.c_str());
    }
    MonitorTempDir(const MonitorTempDir&) = delete;
    MonitorTempDir& operator=(const MonitorTempDir&) = delete;

    const std::string& Path() const { return path_; }

    // File names, sorted.
    std::vector<std::string> Files() const { return ListFiles(path_); }

    std::string Read(const std::string& name) const {
        std::ifstream in(path_ + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
    }

    static std::vector<std::string> ListFiles(const std::string& folder) {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            ::closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

}  // namespace zn84::test
